/*
 * Turns a parsed page into placed text, grid rules and header shades for one view width. Lay walks
 * down the blocks with a running y and hands the runs of each block or cell to a TLayouter, which
 * fills lines with measured pieces and writes them to the shared TLayout. Table cells pass through
 * the same Flow twice, first unplaced to find the row's height and then at their final position,
 * so both passes wrap alike.
 */
#include "helppage/layout.h"

#include <algorithm>
#include <utility>

namespace helppage {

namespace {

class TLayouter {
public:
  TLayouter(TLayout& out, TMeasure& measure) : FOut(out), FMeasure(measure) {}

  // Lays Runs out in Width pixels from (X, Y); returns the height used and
  // the widest line.
  struct TExtent {
    int height = 0, width = 0;
  };
  TExtent Flow(const std::vector<TRun>& runs, int x, int y, int width, bool place) {
    std::vector<TPiece> pieces;
    for (TPiece& p : Pieces(runs, FMeasure)) {
      if (!p.space && !p.forced && p.width > width) {
        for (TPiece& cut : CutToFit(p, width, FMeasure)) pieces.push_back(std::move(cut));
      } else {
        pieces.push_back(std::move(p));
      }
    }
    TExtent extent;
    // These point into pieces, which must not grow once lines are being built.
    std::vector<const TPiece*> line;
    int lineWidth = 0;
    // Spaces at the end are dropped before the width is taken. The tallest face sets the line's
    // height; a line left empty takes emptyFace's height, so two forced breaks in a row show a
    // blank line.
    const auto endLine = [&](TFace emptyFace) {
      while (!line.empty() && line.back()->space) {
        lineWidth -= line.back()->width;
        line.pop_back();
      }
      int height = 0;
      for (const TPiece* p : line)
        for (const TRun& r : p->parts) height = std::max(height, FMeasure.LineHeight(r.face));
      if (height == 0) height = FMeasure.LineHeight(emptyFace);
      if (place) Place(line, x, y + extent.height, height);
      extent.height += height;
      extent.width = std::max(extent.width, lineWidth);
      line.clear();
      lineWidth = 0;
    };
    for (const TPiece& p : pieces) {
      if (p.forced) {
        endLine(p.parts.front().face);
        continue;
      }
      if (p.space && line.empty()) continue;
      // A space does not wrap; it may run past the width and endLine trims it. With width 100, a
      // line of 80 and a space of 5, a word of 20 would make 105, so it starts the next line.
      if (!p.space && !line.empty() && lineWidth + p.width > width) {
        endLine(TFace::Text);
      }
      line.push_back(&p);
      lineWidth += p.width;
    }
    if (!line.empty()) endLine(TFace::Text);
    return extent;
  }

  // The widest line Runs make when nothing has to wrap, and their widest
  // unbreakable piece.
  std::pair<int, int> Widths(const std::vector<TRun>& runs) {
    int widest = 0, longest = 0, line = 0;
    for (const TPiece& p : Pieces(runs, FMeasure)) {
      if (p.forced) {
        line = 0;
        continue;
      }
      line += p.width;
      widest = std::max(widest, line);
      if (!p.space) longest = std::max(longest, p.width);
    }
    return {widest, longest};
  }

private:
  // Neighbouring text of one face is merged into one TPlacedText; flush measures it whole to find
  // where the next face starts.
  void Place(const std::vector<const TPiece*>& line, int x, int y, int height) {
    TPlacedText text;
    const auto flush = [&] {
      if (text.text.empty()) return;
      const int w = FMeasure.Width(text.text, text.face);
      FOut.texts.push_back(text);
      x += w;
      text.text.clear();
    };
    for (const TPiece* p : line)
      for (const TRun& r : p->parts) {
        if (r.face != text.face) flush();
        if (text.text.empty()) text = TPlacedText{x, y, height, r.face, ""};
        text.text += r.text;
      }
    flush();
  }

  TLayout& FOut;
  TMeasure& FMeasure;
};

}  // namespace

TLayout Lay(const TDocument& doc, int width, TMeasure& measure) {
  TLayout out;
  TLayouter flow(out, measure);
  const int line = measure.LineHeight(TFace::Text);
  const int margin = std::max(8, line * 4 / 5), top = std::max(6, line * 2 / 3);
  const int room = std::max(1, width - 2 * margin);
  const int em = std::max(1, measure.Width("あ", TFace::Text));
  out.lineStep = line;
  out.width = width;

  int y = top;
  int gap = 0;  // the space owed before the next block
  bool first = true;
  for (const TBlock& block : doc.blocks) {
    int before = line / 2, after = line / 2;
    switch (block.kind) {
      case TBlockKind::Title: before = line; after = line / 2; break;
      case TBlockKind::Heading: before = line; after = line / 3; break;
      case TBlockKind::ListItem: before = after = line / 4; break;
      default: break;
    }
    // Gaps do not add up, the larger one wins: with a line of 20, a paragraph owes 10 and a title
    // asks for 20, so 20 is left between them.
    if (!first) y += std::max(gap, before);
    first = false;
    // Taken after the gap, so an anchor is the block's own top; emplace keeps the first of two
    // equal names.
    for (const std::string& name : block.anchors) out.anchors.emplace(name, y);

    if (block.kind == TBlockKind::Table) {
      const int padX = std::max(4, line * 2 / 5), padY = std::max(2, line / 5);
      std::size_t columns = 0;
      for (const auto& row : block.rows) columns = std::max(columns, row.size());
      std::vector<int> natural(columns, 0), least(columns, 0);
      for (const auto& row : block.rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
          const auto [widest, longest] = flow.Widths(row[c].runs);
          natural[c] = std::max(natural[c], widest);
          least[c] = std::max(least[c], longest);
        }
      // Every column as wide as its longest line where the view allows;
      // else the room left above the narrowest is shared out by need.
      const int frame = static_cast<int>(columns) * (2 * padX + 1) + 1;
      int sumNatural = 0, sumLeast = 0;
      for (std::size_t c = 0; c < columns; ++c) {
        sumNatural += natural[c];
        sumLeast += least[c];
      }
      std::vector<int> widths = natural;
      if (sumNatural + frame > room) {
        // Room 400, frame 35, natural widths 300 and 200, least 50 and 40: extra is 275 and need
        // 410, so the columns get 50 + 167 and 40 + 107. When even the least widths do not fit,
        // extra is 0 and the table comes out wider than room.
        const int extra = std::max(0, room - frame - sumLeast);
        const int need = sumNatural - sumLeast;
        for (std::size_t c = 0; c < columns; ++c)
          widths[c] = least[c] + (need > 0 ? static_cast<int>(static_cast<long long>(extra) * (natural[c] - least[c]) / need) : 0);
      }
      int tableWidth = 1;
      for (int w : widths) tableWidth += w + 2 * padX + 1;
      const int tableTop = y;
      for (const auto& row : block.rows) {
        int height = line;
        for (std::size_t c = 0; c < row.size(); ++c)
          height = std::max(height, flow.Flow(row[c].runs, 0, 0, widths[c], false).height);
        height += 2 * padY;
        out.rules.push_back(TRect{margin, y, margin + tableWidth, y + 1});
        int x = margin + 1;
        // Runs over all columns, so a row with fewer cells leaves the rest of its grid blank.
        for (std::size_t c = 0; c < columns; ++c) {
          if (c < row.size()) {
            if (row[c].header) out.shades.push_back(TRect{x, y + 1, x + widths[c] + 2 * padX, y + 1 + height});
            flow.Flow(row[c].runs, x + padX, y + 1 + padY, widths[c], true);
          }
          x += widths[c] + 2 * padX + 1;
        }
        y += height + 1;
      }
      out.rules.push_back(TRect{margin, y, margin + tableWidth, y + 1});
      // The vertical rules come last because the table's bottom is known only now.
      int x = margin;
      for (std::size_t c = 0; c <= columns; ++c) {
        out.rules.push_back(TRect{x, tableTop, x + 1, y + 1});
        if (c < columns) x += widths[c] + 2 * padX + 1;
      }
      y += 1;
    } else {
      int indent = 0;
      if (block.kind == TBlockKind::ListItem) {
        indent = block.depth * 2 * em;
        const int markerWidth = measure.Width(block.marker, TFace::Text);
        out.texts.push_back(TPlacedText{margin + indent - markerWidth - em / 3, y, line, TFace::Text, block.marker});
      }
      // The cap keeps half the room for text in deep lists: with room 368 and em 15, depth 7 asks
      // for 210 and gets 184.
      const int x = margin + std::min(indent, room / 2);
      y += flow.Flow(block.runs, x, y, room - (x - margin), true).height;
    }
    gap = after;
  }
  out.height = y + top;
  return out;
}

}  // namespace helppage
