/*
 * Cuts runs into the pieces that lines are built from and measures them. Pieces walks the text by
 * UTF-8 characters, remembers the previous code point and closes the current piece where
 * BreakBetween allows it. The walk carries on across run ends, so a word that changes face midway
 * stays one piece with several parts. CutToFit serves afterwards for a piece too wide for its
 * line.
 */
#include "helppage/linebreak.h"

#include <cstdint>
#include <string>

#include "rtl/unicode.h"

namespace helppage {

namespace {

uint32_t CodePoint(std::string_view ch) {
  const std::u16string u = Utf8ToUtf16(ch);
  if (u.empty()) return 0;
  if (u.size() == 2 && u[0] >= 0xD800 && u[0] <= 0xDBFF) return 0x10000 + ((u[0] - 0xD800u) << 10) + (u[1] - 0xDC00u);
  return u[0];
}

bool IsWide(uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

bool OneOf(uint32_t cp, std::u16string_view set) { return cp < 0x10000 && set.find(static_cast<char16_t>(cp)) != set.npos; }

// Characters that do not begin a line, and those that do not end one.
bool NoBreakBefore(uint32_t cp) {
  return OneOf(cp, u"、。，．・：；？！ー）」』】〕｝〉》’”ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ～〜ゝゞヽヾ々)]},.;:!?%");
}
bool NoBreakAfter(uint32_t cp) { return OneOf(cp, u"（「『【〔｛〈《‘“([{"); }

// The prohibitions come first, so "す。" holds together although both are wide; "aあ" may break, "ab"
// may not.
bool BreakBetween(uint32_t a, uint32_t b) {
  if (NoBreakAfter(a) || NoBreakBefore(b)) return false;
  return IsWide(a) || IsWide(b);
}

// The result is at least 1, so loops that step by it get on even over malformed bytes.
std::size_t CharLength(std::string_view s, std::size_t at) {
  std::size_t n = 1;
  while (at + n < s.size() && (static_cast<unsigned char>(s[at + n]) & 0xC0) == 0x80) ++n;
  return n;
}

void AddTo(TPiece& piece, TFace face, std::string_view ch) {
  if (piece.parts.empty() || piece.parts.back().face != face) piece.parts.push_back(TRun{"", face});
  piece.parts.back().text += ch;
}

int Measure(const TPiece& piece, TMeasure& measure) {
  int w = 0;
  for (const TRun& r : piece.parts) w += measure.Width(r.text, r.face);
  return w;
}

}  // namespace

std::vector<TPiece> Pieces(const std::vector<TRun>& runs, TMeasure& measure) {
  std::vector<TPiece> pieces;
  TPiece current;
  uint32_t previous = 0;
  const auto finish = [&] {
    if (current.parts.empty()) return;
    current.width = Measure(current, measure);
    pieces.push_back(std::move(current));
    current = TPiece{};
  };
  for (const TRun& run : runs) {
    // Only a run that is exactly "\n" is a forced break. Its part has no text but keeps the face,
    // which the layout reads for the height of an empty line.
    if (run.text == "\n") {
      finish();
      TPiece forced;
      forced.forced = true;
      forced.parts.push_back(TRun{"", run.face});
      pieces.push_back(std::move(forced));
      previous = 0;
      continue;
    }
    for (std::size_t i = 0; i < run.text.size();) {
      const std::size_t n = CharLength(run.text, i);
      const std::string_view ch = std::string_view(run.text).substr(i, n);
      i += n;
      if (ch == " ") {
        finish();
        TPiece space;
        space.space = true;
        AddTo(space, run.face, ch);
        space.width = Measure(space, measure);
        pieces.push_back(std::move(space));
        previous = ' ';
        continue;
      }
      const uint32_t cp = CodePoint(ch);
      if (!current.parts.empty() && BreakBetween(previous, cp)) finish();
      AddTo(current, run.face, ch);
      previous = cp;
    }
  }
  finish();
  return pieces;
}

std::vector<TPiece> CutToFit(const TPiece& piece, int width, TMeasure& measure) {
  // The empty first piece takes the first character whatever its width, so no piece comes out
  // empty. With width 25 and characters of 10, "abcde" becomes "ab", "cd" and "e".
  std::vector<TPiece> out(1);
  for (const TRun& part : piece.parts) {
    for (std::size_t i = 0; i < part.text.size();) {
      const std::size_t n = CharLength(part.text, i);
      TPiece trial = out.back();
      AddTo(trial, part.face, std::string_view(part.text).substr(i, n));
      trial.width = Measure(trial, measure);
      if (trial.width > width && !out.back().parts.empty()) {
        out.emplace_back();
        AddTo(out.back(), part.face, std::string_view(part.text).substr(i, n));
        out.back().width = Measure(out.back(), measure);
      } else {
        out.back() = std::move(trial);
      }
      i += n;
    }
  }
  return out;
}

}  // namespace helppage
