/*
 * Maps each page face to a Japanese font: only Mono is fixed pitch, and faces other than Text and
 * Mono are bold.
 */
#include "helppage/viewer.h"

namespace helppage {

TFont FontFor(TFace face) {
  TFont font;
  font.SetCharset(SHIFTJIS_CHARSET);
  font.SetName(face == TFace::Mono ? "ＭＳ ゴシック" : "ＭＳ Ｐゴシック");
  font.SetHeight(face == TFace::Title ? -20 : face == TFace::Heading ? -16 : -14);
  font.SetStyle(face == TFace::Text || face == TFace::Mono ? TFontStyles{0} : TFontStyles{fsBold});
  return font;
}

}  // namespace helppage
