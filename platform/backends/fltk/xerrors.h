#pragma once
// What the program does when the X server refuses a request or goes away.
//
// Xlib's own handlers end the process at the first error: a window another
// client destroyed (xdotool windowclose) makes the next request on it fail,
// and the editor would end with the player's edits. Here a refused request
// is reported on the standard error, once for each kind (error, request),
// and the program goes on. A lost connection (the server ended) cannot be
// gone on from: the event loops end, and the program ends through its usual
// way out (its single-instance socket removed), as a failure.

typedef struct _XDisplay Display;

namespace fltkbackend {

// Installs both on Display, the connection FLTK draws through.
void HandleXErrors(Display* display);

// True once the connection to the display has been lost.
bool DisplayLost() noexcept;

}  // namespace fltkbackend
