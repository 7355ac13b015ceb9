/*
 * Writes window properties, and one client message, straight to the X server through FLTK's
 * display connection. The functions that take a window do nothing until it is shown, because it
 * has no X window before then; those meant for the window manager also skip a window nested in
 * another. The icon's value is unpacked once and shared by later windows, and the others keep no
 * state.
 */
#include "backends/fltk/x11props.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "forms/forms.h"
#include "rtl/programname.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace fltkbackend {

void FixTitleEncoding(Fl_Window& window) {
  if (!window.shown() || window.parent()) return;
  char* title = const_cast<char*>(window.label() ? window.label() : "");
  XTextProperty property;
  // This style gives STRING for a title that fits Latin-1 and COMPOUND_TEXT for one that doesn't,
  // such as a Japanese title.
  if (Xutf8TextListToTextProperty(fl_display, &title, 1, XStdICCTextStyle, &property) != Success) return;
  XSetWMName(fl_display, fl_xid(&window), &property);
  XSetWMIconName(fl_display, fl_xid(&window), &property);
  XFree(property.value);
}

namespace {

// _NET_WM_ICON's value: for each picture its width, its height and its
// pixels as ARGB, one CARDINAL each (a long in Xlib's hands), as the
// application's icon holds them packed (TApplication::Icon); none when it
// holds none, or not whole.
const std::vector<unsigned long>& IconProperty() {
  // Built at the first call and kept from then on, an empty result too, so the application must
  // hold its icon before the first SetWindowIcon.
  static const std::vector<unsigned long> value = [] {
    std::vector<unsigned long> v;
    const std::string_view packed = Application ? Application->Icon() : std::string_view();
    if (packed.size() < 4) return v;
    const auto* p = reinterpret_cast<const unsigned char*>(packed.data());
    // The unpacked size in bytes, lowest byte first: 08 10 00 00 gives 0x1008 = 4104, which is one
    // 32 x 32 picture (2 + 1024 values of 4 bytes).
    const uint32_t length = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    // More than four pictures of 1024 x 1024 is no icon.
    if (length % 4 || length > (uint32_t{16} << 20)) return v;
    std::vector<unsigned char> bytes(length);
    uLongf unpacked = length;
    // The buffer has exactly the promised size: a stream that holds more fails here, and one that
    // holds less shows in unpacked.
    if (uncompress(bytes.data(), &unpacked, p + 4, static_cast<uLong>(packed.size() - 4)) != Z_OK || unpacked != length)
      return v;
    v.reserve(length / 4);
    // Shifts make the result independent of the host's byte order. Each 32-bit value fills a whole
    // long, even where a long has 64 bits, as Xlib wants for format 32.
    for (std::size_t i = 0; i < length; i += 4)
      v.push_back(static_cast<unsigned long>(bytes[i]) | static_cast<unsigned long>(bytes[i + 1]) << 8 |
                  static_cast<unsigned long>(bytes[i + 2]) << 16 | static_cast<unsigned long>(bytes[i + 3]) << 24);
    return v;
  }();
  return value;
}

}  // namespace

void SetWindowIcon(Fl_Window& window) {
  const std::vector<unsigned long>& icon = IconProperty();
  if (!window.shown() || window.parent() || icon.empty()) return;
  XChangeProperty(fl_display, fl_xid(&window), XInternAtom(fl_display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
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
  // Sent to the root window with these masks, the message reaches the window manager and not the
  // window it names.
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // Xlib buffers requests; without the flush this one could wait until the program next talks to
  // the server.
  XFlush(fl_display);
}

std::string ProgramPropertyName(const char* what) {
  std::string name = "_" + ProgramName().str() + "_" + what;
  // Changes ASCII letters only, whatever the locale; digits and other bytes stay as they are.
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

void SetTextProperty(Fl_Window& window, const char* name, const std::string& value) {
  if (!window.shown()) return;
  const Atom property = XInternAtom(fl_display, name, False);
  const Atom utf8 = XInternAtom(fl_display, "UTF8_STRING", False);
  XChangeProperty(fl_display, fl_xid(&window), property, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
}

}  // namespace fltkbackend
