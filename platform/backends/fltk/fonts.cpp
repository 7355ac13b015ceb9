#include "backends/fltk/fonts.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl.H>

#include <deque>
#include <map>

namespace fltkbackend {

namespace {

struct FamilyMapping {
  const char* windowsName;
  const char* family;
};

// The full-width spellings are those of the layouts; the ASCII ones are the
// same faces under their English names.
constexpr FamilyMapping kFamilies[] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},    {"MS Gothic", "IPAGothic"},
    {"ＭＳ ＵＩ Ｇｏｔｈｉｃ", "IPAPGothic"}, {"MS UI Gothic", "IPAPGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"MS PMincho", "IPAPMincho"},
    {"ＭＳ 明朝", "IPAMincho"},        {"MS Mincho", "IPAMincho"},
};

}  // namespace

std::string FamilyFor(const AnsiString& fontName) {
  for (const auto& m : kFamilies)
    if (fontName == m.windowsName) return m.family;
  return fontName.IsEmpty() ? std::string("IPAPGothic") : fontName.str();
}

std::string XftFontName(const TFont& font) {
  const bool bold = font.Style() & fsBold;
  const bool italic = font.Style() & fsItalic;
  const char style = bold && italic ? 'P' : bold ? 'B' : italic ? 'I' : ' ';
  return style + FamilyFor(font.Name());
}

Fl_Font FontOf(const TFont& font) {
  // FLTK keeps the name's pointer, so the names live as long as the program.
  static std::deque<std::string> names;
  static std::map<std::string, Fl_Font> registered;
  static Fl_Font next = FL_FREE_FONT;
  const std::string name = XftFontName(font);
  const auto it = registered.find(name);
  if (it != registered.end()) return it->second;
  names.push_back(name);
  Fl::set_font(next, names.back().c_str());
  registered[name] = next;
  return next++;
}

int SizeOf(const TFont& font) {
  const int px = font.PixelHeight();
  return px > 0 ? px : 12;
}

Fl_Color ColorOf(TColor color) {
  switch (color) {
    case clBtnFace: return FL_BACKGROUND_COLOR;
    case clWindow: return FL_BACKGROUND2_COLOR;
    case clWindowText: return FL_FOREGROUND_COLOR;
    default: break;
  }
  if (color & 0xFF000000u) return FL_BACKGROUND_COLOR;  // another system colour
  return fl_rgb_color(GetRValue(color), GetGValue(color), GetBValue(color));
}

void SetUpDefaults() {
  // Sans, mono and serif families all get a Japanese face: FLTK's file
  // chooser and help viewer show file names and text in these.
  Fl::set_font(FL_HELVETICA, " IPAPGothic");
  Fl::set_font(FL_HELVETICA_BOLD, "BIPAPGothic");
  Fl::set_font(FL_HELVETICA_ITALIC, "IIPAPGothic");
  Fl::set_font(FL_HELVETICA_BOLD_ITALIC, "PIPAPGothic");
  Fl::set_font(FL_COURIER, " IPAGothic");
  Fl::set_font(FL_COURIER_BOLD, "BIPAGothic");
  Fl::set_font(FL_COURIER_ITALIC, "IIPAGothic");
  Fl::set_font(FL_COURIER_BOLD_ITALIC, "PIPAGothic");
  Fl::set_font(FL_TIMES, " IPAPGothic");
  Fl::set_font(FL_TIMES_BOLD, "BIPAPGothic");
  Fl::set_font(FL_TIMES_ITALIC, "IIPAPGothic");
  Fl::set_font(FL_TIMES_BOLD_ITALIC, "PIPAPGothic");
  // The classic face, window and text colours.
  Fl::background(212, 208, 200);
  Fl::background2(255, 255, 255);
  Fl::foreground(0, 0, 0);
  Fl::set_color(FL_SELECTION_COLOR, 10, 36, 106);
  Fl::set_color(FL_INACTIVE_COLOR, 128, 128, 128);
}

}  // namespace fltkbackend
