// The layouts' Japanese fonts where their faces are not installed (this
// test's Wine prefix has none of them): the backend draws with an installed
// face that covers Shift-JIS and has the layout face's pitch, so no caption
// comes out in a fixed-pitch fallback wider than its control.
#include <gtest/gtest.h>

#include <string>

#include "backends/win32/fonts.h"
#include "rtl/unicode.h"

#include <windows.h>

namespace {

struct TFound {
  bool found = false;
  bool fixedPitch = false;
};

int CALLBACK Note(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM data) {
  auto* f = reinterpret_cast<TFound*>(data);
  f->found = true;
  f->fixedPitch = (lf->lfPitchAndFamily & 0x3) == FIXED_PITCH;
  return 0;
}

TFound Lookup(const std::wstring& face, BYTE charset) {
  LOGFONTW lf{};
  lf.lfCharSet = charset;
  face.copy(lf.lfFaceName, LF_FACESIZE - 1);
  TFound f;
  HDC dc = ::GetDC(nullptr);
  ::EnumFontFamiliesExW(dc, &lf, &Note, reinterpret_cast<LPARAM>(&f), 0);
  ::ReleaseDC(nullptr, dc);
  return f;
}

int TextWidth(const std::wstring& face, int height, bool bold, const std::wstring& text) {
  HFONT font = ::CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             face.c_str());
  HDC dc = ::GetDC(nullptr);
  const HGDIOBJ old = ::SelectObject(dc, font);
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  ::DeleteObject(font);
  return size.cx;
}

TEST(Win32Fonts, AMissingLayoutFaceIsDrawnWithAnInstalledJapaneseFaceOfItsPitch) {
  if (!Lookup(L"", SHIFTJIS_CHARSET).found) GTEST_SKIP() << "no font with Japanese glyphs is installed";
  struct Case {
    const char* layoutFace;
    TFontStyles style;
    bool fixedPitch;
  };
  const Case cases[] = {
      {"ＭＳ Ｐゴシック", fsBold, false},  // the editor's captions
      {"ＭＳ Ｐゴシック", 0, false},
      {"ＭＳ ゴシック", fsItalic, true},  // the about box's credits
  };
  for (const Case& c : cases) {
    TFont font;
    font.SetName(c.layoutFace);
    font.SetStyle(c.style);
    font.SetCharset(SHIFTJIS_CHARSET);
    const std::wstring face = win32::FaceFor(font);
    const TFound found = Lookup(face, SHIFTJIS_CHARSET);
    EXPECT_TRUE(found.found) << c.layoutFace << " is drawn with " << WideToUtf8(face).str()
                             << ", which does not cover Shift-JIS";
    if (Lookup(Utf8ToWide(c.layoutFace), DEFAULT_CHARSET).found) {
      EXPECT_EQ(face, Utf8ToWide(c.layoutFace)) << "an installed face is used as it is";
    } else {
      EXPECT_EQ(found.fixedPitch, c.fixedPitch) << WideToUtf8(face).str();
    }
  }
  // Ｖｉｔａｌｉｔｙ, 15 pixels bold, fits in the 80 pixels between its label's
  // left edge and the edit box beside it.
  TFont caption;
  caption.SetName("ＭＳ Ｐゴシック");
  caption.SetStyle(fsBold);
  EXPECT_LE(TextWidth(win32::FaceFor(caption), 15, true, L"Ｖｉｔａｌｉｔｙ"), 80);
}

}  // namespace
