#pragma once
// The classic frames the drawn widgets share, as thick as the screen's
// lines (scale.h).

namespace fltkbackend {

// The raised or sunken frame: light above and left, dark below and right,
// or the other way round.
void DrawRaised(int x, int y, int w, int h);
void DrawSunken(int x, int y, int w, int h);
// The dotted frame of the control holding the keyboard focus.
void DrawFocusFrame(int x, int y, int w, int h);

}  // namespace fltkbackend
