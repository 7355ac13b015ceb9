#include "backends/fltk/x11props.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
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
  if (Xutf8TextListToTextProperty(fl_display, &title, 1, XStdICCTextStyle, &property) != Success) return;
  XSetWMName(fl_display, fl_xid(&window), &property);
  XSetWMIconName(fl_display, fl_xid(&window), &property);
  XFree(property.value);
}

namespace {

uint32_t BigEndian(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The pixels of a PNG file of 8-bit RGBA rows without interlacing, as the
// icon's files are, row by row; false for any other PNG or a damaged one.
// (zlib is loaded with the fonts already; a general image library would be
// one more to load at every start.)
bool DecodeRgbaPng(std::string_view file, int& width, int& height, std::vector<unsigned char>& rgba) {
  const auto* p = reinterpret_cast<const unsigned char*>(file.data());
  const std::size_t size = file.size();
  if (size < 8 || file.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8)) return false;
  std::string packed;
  width = height = 0;
  for (std::size_t at = 8; at + 12 <= size;) {
    const uint32_t length = BigEndian(p + at);
    if (length > size - at - 12) return false;
    const std::string_view kind(file.data() + at + 4, 4);
    const unsigned char* body = p + at + 8;
    if (kind == "IHDR" && length >= 13) {
      width = static_cast<int>(BigEndian(body));
      height = static_cast<int>(BigEndian(body + 4));
      if (body[8] != 8 || body[9] != 6 || body[12] != 0 || width <= 0 || height <= 0 || width > 1024 || height > 1024)
        return false;
    } else if (kind == "IDAT") {
      packed.append(reinterpret_cast<const char*>(body), length);
    } else if (kind == "IEND") {
      break;
    }
    at += 12 + length;
  }
  if (width <= 0) return false;
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  std::vector<unsigned char> raw((stride + 1) * static_cast<std::size_t>(height));
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size())) != Z_OK ||
      rawSize != raw.size())
    return false;
  rgba.assign(stride * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    const unsigned char filter = raw[static_cast<std::size_t>(y) * (stride + 1)];
    const unsigned char* in = raw.data() + static_cast<std::size_t>(y) * (stride + 1) + 1;
    unsigned char* out = rgba.data() + static_cast<std::size_t>(y) * stride;
    const unsigned char* up = y > 0 ? out - stride : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      const int a = i >= 4 ? out[i - 4] : 0, b = up ? up[i] : 0, c = up && i >= 4 ? up[i - 4] : 0;
      int predicted = 0;
      switch (filter) {
        case 0: break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: {
          const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: return false;
      }
      out[i] = static_cast<unsigned char>(in[i] + predicted);
    }
  }
  return true;
}

// _NET_WM_ICON's value: for each picture its width, its height and its
// pixels as ARGB, one CARDINAL each (a long in Xlib's hands).
const std::vector<unsigned long>& IconProperty() {
  static const std::vector<unsigned long> value = [] {
    std::vector<unsigned long> v;
    if (!Application) return v;
    for (std::string_view png : Application->IconPictures()) {
      int w = 0, h = 0;
      std::vector<unsigned char> rgba;
      if (!DecodeRgbaPng(png, w, h, rgba)) continue;
      v.push_back(static_cast<unsigned long>(w));
      v.push_back(static_cast<unsigned long>(h));
      for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        v.push_back(static_cast<unsigned long>(rgba[i + 3]) << 24 | static_cast<unsigned long>(rgba[i]) << 16 |
                    static_cast<unsigned long>(rgba[i + 1]) << 8 | rgba[i + 2]);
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
