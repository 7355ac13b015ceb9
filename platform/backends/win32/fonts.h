#pragma once
// The faces the layouts' fonts are drawn with on Windows. A layout names
// the classic Japanese faces ("ＭＳ Ｐゴシック"); where such a face is not
// installed (a Wine prefix, a Windows without Japanese fonts), asking GDI for
// it gives whatever it finds, often a fixed-pitch face or one without
// Japanese glyphs. Then an installed face that covers the Shift-JIS
// character set is taken instead, of the same pitch.

#include <map>
#include <string>
#include <tuple>

#include "backends/win32/winapi.h"
#include "forms/graphics.h"

namespace win32 {

// The font of the backend's own dialogs' texts and buttons (the help
// viewer's, the questions'): ＭＳ Ｐゴシック, 12 pixels at 96 dots per inch.
TFont DialogFont();

// The face name to create Font with.
std::wstring FaceFor(const TFont& font);

// The backend's shared font handle (an HFONT) for Font drawn at PPI dots
// per inch; valid while the widget set lives.
void* FontHandle(const TFont& font, int ppi = ScreenPixelsPerInch);

// Fonts are shared by every control that uses the same attributes.
class TFontCache {
public:
  TFontCache() = default;
  ~TFontCache();
  TFontCache(const TFontCache&) = delete;
  TFontCache& operator=(const TFontCache&) = delete;
  // Font at PPI dots per inch: its Height in pixels of that screen.
  HFONT Get(const TFont& f, int ppi = ScreenPixelsPerInch);

private:
  std::map<std::tuple<std::string, int, unsigned, int, int>, HFONT> FFonts;
};

}  // namespace win32
