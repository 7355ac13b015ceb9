#pragma once
// The faces the layouts' fonts are drawn with on Windows. A layout names
// the classic Japanese faces ("ＭＳ Ｐゴシック"); where such a face is not
// installed (a Wine prefix, a Windows without Japanese fonts), asking GDI for
// it gives whatever it finds, often a fixed-pitch face or one without
// Japanese glyphs. Then an installed face that covers the Shift-JIS
// character set is taken instead, of the same pitch.

#include <string>

#include "forms/graphics.h"

namespace win32 {

// The face name to create Font with.
std::wstring FaceFor(const TFont& font);

// The backend's shared font handle (an HFONT) for Font; valid while the
// widget set lives.
void* FontHandle(const TFont& font);

}  // namespace win32
