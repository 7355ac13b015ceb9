#pragma once
// The help page laid out for the viewer's width: where each piece of text
// goes, the rules of the table grids and the shades behind header cells.
// A backend only measures text in its fonts (TMeasure) and draws what the
// layout placed.

#include <map>
#include <string>
#include <vector>

#include "forms/graphics.h"
#include "helppage/document.h"
#include "helppage/linebreak.h"

namespace helppage {

struct TPlacedText {
  int x = 0, y = 0;  // the top left of its line box
  int lineHeight = 0;
  TFace face = TFace::Text;
  std::string text;
};

struct TLayout {
  std::vector<TPlacedText> texts;
  std::vector<TRect> rules;   // one-pixel lines of the table grids
  std::vector<TRect> shades;  // behind header cells
  std::map<std::string, int> anchors;  // name -> top of its block
  int width = 0, height = 0;
  int lineStep = 0;  // a line of body text, for scrolling
};

// Lays the page out for a view Width pixels wide.
TLayout Lay(const TDocument& doc, int width, TMeasure& measure);

}  // namespace helppage
