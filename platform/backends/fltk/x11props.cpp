/*
 * Sets window properties through Xlib on windows that FLTK created. The functions that take a
 * window return at once unless it is shown, because an unshown one has no X window id to address.
 * ProgramPropertyName builds a name in the form that SetTextProperty turns into an atom.
 */
#include "backends/fltk/x11props.h"

#include "rtl/programname.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xutil.h>

namespace fltkbackend {

void FixTitleEncoding(Fl_Window& window) {
  if (!window.shown() || window.parent()) return;
  char* title = const_cast<char*>(window.label() ? window.label() : "");
  XTextProperty property;
  if (Xutf8TextListToTextProperty(fl_display, &title, 1, XStdICCTextStyle, &property) != Success) return;
  XSetWMName(fl_display, fl_xid(&window), &property);
  XSetWMIconName(fl_display, fl_xid(&window), &property);
  XFree(property.value);
}

void RequestActivation(Fl_Window& window) {
  if (!window.shown() || window.parent()) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = fl_xid(&window);
  event.xclient.message_type = XInternAtom(fl_display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // from an application
  event.xclient.data.l[1] = CurrentTime;
  // The request goes to the root window with these masks because that is where a window manager
  // listens for it.
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(fl_display);
}

std::string ProgramPropertyName(const char* what) {
  std::string name = "_" + ProgramName().str() + "_" + what;
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

void SetTextProperty(Fl_Window& window, const char* name, const std::string& value) {
  if (!window.shown()) return;
  const Atom property = XInternAtom(fl_display, name, False);
  const Atom utf8 = XInternAtom(fl_display, "UTF8_STRING", False);
  // Format 8 makes the length a count of bytes, so a three-byte UTF-8 character adds 3 to it.
  XChangeProperty(fl_display, fl_xid(&window), property, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
}

}  // namespace fltkbackend
