#pragma once
// The help page as the parser makes it and the layout reads it: blocks of
// runs of text, each run in one face. Nothing here knows HTML or fonts.

#include <string>
#include <vector>

namespace helppage {

// The faces a page uses; each backend maps them to its fonts (viewer.h).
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

}  // namespace helppage
