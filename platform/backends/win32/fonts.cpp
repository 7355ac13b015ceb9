#include "backends/win32/fonts.h"

#include <algorithm>
#include <map>
#include <vector>

#include "backends/win32/backend.h"
#include "rtl/unicode.h"

namespace win32 {

namespace {

struct TFace {
  std::wstring name;
  bool fixedPitch = false;
};

// Being called at all means that a face matched; returning 0 ends the enumeration at the first
// one.
int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

int CALLBACK NoteFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM faces) {
  auto& list = *reinterpret_cast<std::vector<TFace>*>(faces);
  // "@" faces are the same fonts turned for vertical text; raster fonts
  // come in a few sizes only.
  if (lf->lfFaceName[0] == L'@' || !(type & TRUETYPE_FONTTYPE)) return 1;
  const std::wstring name = lf->lfFaceName;
  // The system can report a family several times, once per style, so a name is kept only the first
  // time. The low two bits of lfPitchAndFamily hold the pitch.
  if (std::none_of(list.begin(), list.end(), [&](const TFace& f) { return f.name == name; }))
    list.push_back(TFace{name, (lf->lfPitchAndFamily & 0x3) == FIXED_PITCH});
  return 1;
}

// Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator.
LOGFONTW Query(const std::wstring& face, BYTE charset) {
  LOGFONTW lf{};
  lf.lfCharSet = charset;
  face.copy(lf.lfFaceName, LF_FACESIZE - 1);
  return lf;
}

bool Installed(HDC dc, const std::wstring& face) {
  // DEFAULT_CHARSET matches the face whatever character sets it covers.
  LOGFONTW lf = Query(face, DEFAULT_CHARSET);
  bool found = false;
  ::EnumFontFamiliesExW(dc, &lf, &NoteFound, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// Whether Face draws the letters the layouts and the status bar show: kana,
// kanji, full-width and plain Latin letters, digits and the path's marks. A
// face made for Japanese alone (Droid Sans Fallback, which common packages
// install) claims Shift-JIS but has no Latin letters: a path would be empty
// boxes.
bool DrawsJapaneseAndLatin(HDC dc, const std::wstring& face) {
  LOGFONTW lf = Query(face, DEFAULT_CHARSET);
  lf.lfHeight = -12;
  HFONT font = ::CreateFontIndirectW(&lf);
  if (!font) return false;
  const HGDIOBJ old = ::SelectObject(dc, font);
  const std::wstring sample = L"Aa0:/\\ファイル読込Ｖｉｔａｌｉｔｙ";
  std::vector<WORD> glyphs(sample.size());
  const DWORD got = ::GetGlyphIndicesW(dc, sample.c_str(), static_cast<int>(sample.size()), glyphs.data(),
                                       GGI_MARK_NONEXISTING_GLYPHS);
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  return got == sample.size() && std::none_of(glyphs.begin(), glyphs.end(), [](WORD g) { return g == 0xFFFF; });
}

// The installed faces that cover Shift-JIS, in name order so that the
// choice does not depend on the order the system lists them in.
std::vector<TFace> JapaneseFaces(HDC dc) {
  std::vector<TFace> faces;
  LOGFONTW all = Query(L"", SHIFTJIS_CHARSET);
  ::EnumFontFamiliesExW(dc, &all, &NoteFace, reinterpret_cast<LPARAM>(&faces), 0);
  std::sort(faces.begin(), faces.end(), [](const TFace& a, const TFace& b) { return a.name < b.name; });
  return faces;
}

// The classic faces of fixed pitch; the others a layout names are
// proportional ("Ｐ" for proportional, "ＭＳ ＵＩ Ｇｏｔｈｉｃ").
bool FixedPitchName(const std::wstring& face) {
  for (const wchar_t* fixed : {L"ＭＳ ゴシック", L"MS Gothic", L"ＭＳ 明朝", L"MS Mincho"})
    if (face == fixed) return true;
  return false;
}

class TFaceChooser {
public:
  std::wstring For(const std::wstring& face) {
    HDC dc = ::GetDC(nullptr);
    const std::wstring chosen = Choose(dc, face);
    ::ReleaseDC(nullptr, dc);
    return chosen;
  }

private:
  // The face itself where it is installed; else the first Japanese face of
  // its pitch that draws Latin letters too, else of the other pitch. A face
  // is looked at only when needed: loading one takes a while.
  std::wstring Choose(HDC dc, const std::wstring& face) {
    auto known = FInstalled.find(face);
    if (known == FInstalled.end()) known = FInstalled.emplace(face, Installed(dc, face)).first;
    if (known->second || face.empty()) return face;
    if (!FListed) {
      FJapanese = JapaneseFaces(dc);
      FListed = true;
    }
    const bool fixed = FixedPitchName(face);
    for (const bool samePitch : {true, false})
      for (const TFace& f : FJapanese)
        if ((f.fixedPitch == fixed) == samePitch && Draws(dc, f.name)) return f.name;
    return face;
  }
  bool Draws(HDC dc, const std::wstring& face) {
    auto known = FDraws.find(face);
    if (known == FDraws.end()) known = FDraws.emplace(face, DrawsJapaneseAndLatin(dc, face)).first;
    return known->second;
  }

  std::map<std::wstring, bool> FInstalled, FDraws;
  std::vector<TFace> FJapanese;
  bool FListed = false;
};

}  // namespace

TFont DialogFont() {
  TFont font;
  font.SetName("ＭＳ Ｐゴシック");
  font.SetCharset(SHIFTJIS_CHARSET);
  font.SetHeight(-12);
  return font;
}

std::wstring FaceFor(const TFont& font) {
  static TFaceChooser chooser;
  return chooser.For(Utf8ToWide(font.Name()));
}

// The cache owns the handles, so a control must not delete a font it got from Get.
TFontCache::~TFontCache() {
  for (auto& [key, font] : FFonts) ::DeleteObject(font);
}

HFONT TFontCache::Get(const TFont& f, int ppi) {
  auto key = std::make_tuple(f.Name().str(), f.Height(), f.Style(), f.Charset(), ppi);
  auto it = FFonts.find(key);
  if (it != FFonts.end()) return it->second;
  const std::wstring face = FaceFor(f);
  HFONT font = ::CreateFontW(ScaleToPPI(f.Height(), ppi), 0, 0, 0, (f.Style() & fsBold) ? FW_BOLD : FW_NORMAL,
                             (f.Style() & fsItalic) ? TRUE : FALSE, (f.Style() & fsUnderline) ? TRUE : FALSE,
                             (f.Style() & fsStrikeOut) ? TRUE : FALSE, static_cast<DWORD>(f.Charset()),
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             face.c_str());
  FFonts.emplace(key, font);
  return font;
}

void* FontHandle(const TFont& font, int ppi) { return Backend() ? Backend()->Fonts.Get(font, ppi) : nullptr; }

}  // namespace win32
