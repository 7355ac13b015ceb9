#pragma once
// The help file as the program's own viewer shows it, the same on every
// backend: a page of simple HTML (headings, paragraphs, line breaks, bold
// and typewriter text, numbered and bulleted lists, tables, named anchors)
// is parsed once, then laid out for the viewer's width. Japanese text has no
// spaces, so a line may break between any two characters, except before
// closing punctuation and small kana or after an opening bracket. A backend
// only measures text in its fonts and draws what the layout placed.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "forms/graphics.h"

namespace helppage {

// The faces a page uses; each backend maps them to its fonts.
enum class TFace { Text, Bold, Mono, Title, Heading };

struct TRun {
  std::string text;  // UTF-8, white space collapsed; "\n" is a forced line break
  TFace face = TFace::Text;
};

struct TCell {
  std::vector<TRun> runs;
  bool header = false;
};

enum class TBlockKind { Paragraph, Title, Heading, ListItem, Table };

struct TBlock {
  TBlockKind kind = TBlockKind::Paragraph;
  std::vector<TRun> runs;
  std::string marker;                   // a list item's "1." or "・"
  int depth = 0;                        // list nesting, 1 for a top-level item
  std::vector<std::vector<TCell>> rows;  // a table's cells, row by row
  std::vector<std::string> anchors;     // names of the anchors just before it
};

struct TDocument {
  std::string title;
  std::vector<TBlock> blocks;
};

// Never fails: unknown tags are left out, unclosed ones end with the page.
TDocument Parse(std::string_view html);

// Why the help file Path, of these bytes, is no page the viewer shows: a
// help file of the classic help system, or any other file that is not
// HTML text. The message, naming the file, is for the user; "" when the
// bytes are a page.
std::string NotAPage(std::string_view bytes, const std::string& path);

// Text measured in the backend's fonts, in pixels.
class TMeasure {
public:
  virtual ~TMeasure() = default;
  virtual int Width(std::string_view utf8, TFace face) = 0;
  // The height of a line of this face.
  virtual int LineHeight(TFace face) = 0;
};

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

// The font of each face: the windows' Japanese faces, "ＭＳ ゴシック"
// (fixed pitch) for typewriter text.
TFont FontFor(TFace face);

// The colours the viewer draws with.
constexpr TColor kPageColor = clWhite;
constexpr TColor kTextColor = clBlack;
constexpr TColor kRuleColor = RGB(160, 160, 160);
constexpr TColor kShadeColor = RGB(236, 233, 226);

// The viewer window: its client size, the close button along its bottom
// and how far one wheel notch scrolls.
constexpr int kWindowWidth = 560, kWindowHeight = 440;
constexpr int kButtonWidth = 88, kButtonHeight = 25, kButtonBarHeight = 37;
constexpr const char* kCloseCaption = "閉じる";
constexpr int kWheelLines = 3;

// Where a window of Width x Height goes: centred over Owner (when it has a
// size), else over Screen, and kept inside Screen.
TRect CentredOver(const TRect& owner, int width, int height, const TRect& screen);

}  // namespace helppage
