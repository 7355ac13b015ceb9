#include "backends/fltk/x11props.h"

#include <string_view>
#include <vector>

#include "forms/forms.h"
#include "rtl/programname.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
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

namespace {

// _NET_WM_ICON's value: for each picture its width, its height and its
// pixels as ARGB, one CARDINAL each (a long in Xlib's hands).
const std::vector<unsigned long>& IconProperty() {
  static const std::vector<unsigned long> value = [] {
    std::vector<unsigned long> v;
    if (!Application) return v;
    for (std::string_view png : Application->IconPictures()) {
      Fl_PNG_Image image(nullptr, reinterpret_cast<const unsigned char*>(png.data()), static_cast<int>(png.size()));
      const int w = image.w(), h = image.h(), d = image.d();
      if (w <= 0 || h <= 0 || (d != 3 && d != 4) || !image.data() || !image.data()[0]) continue;
      const auto* p = reinterpret_cast<const unsigned char*>(image.data()[0]);
      const int stride = image.ld() ? image.ld() : w * d;
      v.push_back(static_cast<unsigned long>(w));
      v.push_back(static_cast<unsigned long>(h));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const unsigned char* q = p + y * stride + x * d;
          const unsigned long a = d == 4 ? q[3] : 255;
          v.push_back(a << 24 | static_cast<unsigned long>(q[0]) << 16 | static_cast<unsigned long>(q[1]) << 8 | q[2]);
        }
    }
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
  XChangeProperty(fl_display, fl_xid(&window), property, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
}

}  // namespace fltkbackend
