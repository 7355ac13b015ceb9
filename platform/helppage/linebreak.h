#pragma once
// Japanese line breaking. Japanese text has no spaces, so a line may break
// between any two characters, except before closing punctuation and small
// kana or after an opening bracket; other text breaks at its spaces. Runs
// of text are cut into the pieces a line is never broken inside, each
// measured in the backend's fonts.

#include <string_view>
#include <vector>

#include "helppage/document.h"

namespace helppage {

// Text measured in the backend's fonts, in pixels.
class TMeasure {
public:
  virtual ~TMeasure() = default;
  virtual int Width(std::string_view utf8, TFace face) = 0;
  // The height of a line of this face.
  virtual int LineHeight(TFace face) = 0;
};

// The smallest unit a line is not broken in: a word, one Japanese
// character with the punctuation that clings to it, a space, or a forced
// break. It may hold text of several faces.
struct TPiece {
  std::vector<TRun> parts;
  int width = 0;
  bool space = false, forced = false;
};

// Runs cut into pieces, in order, each with its width.
std::vector<TPiece> Pieces(const std::vector<TRun>& runs, TMeasure& measure);

// A piece wider than the line is cut between any two characters.
std::vector<TPiece> CutToFit(const TPiece& piece, int width, TMeasure& measure);

}  // namespace helppage
