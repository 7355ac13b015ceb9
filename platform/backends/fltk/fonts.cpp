#include "backends/fltk/fonts.h"

#include "backends/fltk/scale.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl.H>

#include <fontconfig/fontconfig.h>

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

// Japanese families with a real bold face, for each kind of family the
// layouts map to. IPA Gothic has none: Xft draws its bold by thickening
// every stroke, which fills in dense kanji at 15 pixels.
struct BoldFamilies {
  const char* family;
  const char* withBold[2];
};
constexpr BoldFamilies kBoldFamilies[] = {
    {"IPAPGothic", {"Noto Sans CJK JP", "Source Han Sans JP"}},
    {"IPAGothic", {"Noto Sans Mono CJK JP", "Source Han Sans HW JP"}},
};

bool HasRealBold(const char* family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  const bool found = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

std::string BoldFamilyFor(const std::string& family) {
  static std::map<std::string, std::string> chosen;
  const auto it = chosen.find(family);
  if (it != chosen.end()) return it->second;
  std::string bold = family;
  for (const auto& b : kBoldFamilies)
    if (family == b.family)
      for (const char* candidate : b.withBold)
        if (bold == family && HasRealBold(candidate)) bold = candidate;
  chosen.emplace(family, bold);
  return bold;
}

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

namespace {

// The FLTK font number of an Xft name, registered on first use.
Fl_Font Registered(const std::string& name) {
  // FLTK keeps the name's pointer, so the names live as long as the program.
  static std::deque<std::string> names;
  static std::map<std::string, Fl_Font> registered;
  static Fl_Font next = FL_FREE_FONT;
  const auto it = registered.find(name);
  if (it != registered.end()) return it->second;
  names.push_back(name);
  Fl::set_font(next, names.back().c_str());
  registered[name] = next;
  return next++;
}

}  // namespace

Fl_Font FontOf(const TFont& font) { return Registered(XftFontName(font)); }

Fl_Font ReadingFontOf(const TFont& font) {
  if (!(font.Style() & fsBold)) return FontOf(font);
  const std::string name = XftFontName(font);
  return Registered(name.front() + BoldFamilyFor(name.substr(1)));
}

int SizeOf(const TFont& font) {
  const int height = font.PixelHeight();
  return Px(height > 0 ? height : 12);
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
