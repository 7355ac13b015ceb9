/*
 * Computes rectangles for radio items and tabs from sizes alone, keeping no state between calls.
 * Incoming widths and heights are already in screen pixels; only the built-in margins are scaled
 * by ppi. Tabs are first split into rows, then placed row by row, and the selected one is enlarged
 * last.
 */
#include "backends/fltk/layoutmath.h"

namespace fltkbackend {

std::vector<TRect> RadioItemRects(int width, int height, int captionHeight, int count, int columns, int ppi) {
  std::vector<TRect> cells;
  if (count <= 0) return cells;
  if (columns < 1) columns = 1;
  if (columns > count) columns = count;
  const auto px = [ppi](int v) { return ScaleToPPI(v, ppi); };
  // Rounded up, so 7 items in 3 columns stand 3, 3 and 1. Rounding can leave a column empty: 4
  // items in 3 columns fill two.
  const int perColumn = (count + columns - 1) / columns;
  const int top = captionHeight + px(1);
  const int cellWidth = (width - px(10)) / columns;
  int cellHeight = (height - top - px(5)) / perColumn;
  // A control too low for its items still gets cells one pixel high, which then run past its
  // bottom.
  if (cellHeight < 1) cellHeight = 1;
  for (int i = 0; i < count; ++i) {
    const int left = px(8) + (i / perColumn) * cellWidth;
    const int y = top + (i % perColumn) * cellHeight;
    cells.push_back(TRect{left, y, left + cellWidth, y + cellHeight});
  }
  return cells;
}

TTabStrip LayoutTabs(const std::vector<int>& textWidths, int width, int textHeight, bool multiLine, int selected,
                     int ppi) {
  TTabStrip strip;
  const int count = static_cast<int>(textWidths.size());
  if (count == 0) return strip;
  const int kPadding = ScaleToPPI(6, ppi);  // either side of a tab's text
  const int kMargin = ScaleToPPI(2, ppi);   // left of the first tab, above the top row
  const int raise = ScaleToPPI(2, ppi);     // the selected tab stands out by so much
  const int tabHeight = textHeight + ScaleToPPI(6, ppi);
  const int room = width - 2 * kMargin;

  // Rows of tab indices, filled left to right.
  std::vector<std::vector<int>> rows(1);
  int used = 0;
  for (int i = 0; i < count; ++i) {
    const int w = textWidths[static_cast<std::size_t>(i)] + 2 * kPadding;
    // A row's first tab never wraps, so a tab wider than the room gets a row to itself and no row
    // is empty.
    if (multiLine && !rows.back().empty() && used + w > room) {
      rows.emplace_back();
      used = 0;
    }
    rows.back().push_back(i);
    used += w;
  }
  const int rowCount = static_cast<int>(rows.size());
  // If no tab matches the selection, the first row goes to the bottom.
  int selectedRow = 0;
  for (int r = 0; r < rowCount; ++r)
    for (int i : rows[static_cast<std::size_t>(r)])
      if (i == selected) selectedRow = r;

  strip.Tabs.resize(static_cast<std::size_t>(count));
  for (int r = 0; r < rowCount; ++r) {
    const auto& row = rows[static_cast<std::size_t>(r)];
    // The selected row goes to the bottom; the others keep their cyclic order above it.
    const int line = (r - selectedRow - 1 + rowCount) % rowCount;
    const int y = kMargin + line * tabHeight;
    int natural = 0;
    for (int i : row) natural += textWidths[static_cast<std::size_t>(i)] + 2 * kPadding;
    const int extra = rowCount > 1 && natural < room ? room - natural : 0;
    int x = kMargin;
    const int n = static_cast<int>(row.size());
    for (int k = 0; k < n; ++k) {
      const int i = row[static_cast<std::size_t>(k)];
      // Leftover pixels go to the first tabs, so the row fills exactly: 11 extra over 3 tabs adds
      // 4, 4 and 3.
      int w = textWidths[static_cast<std::size_t>(i)] + 2 * kPadding + extra / n + (k < extra % n ? 1 : 0);
      strip.Tabs[static_cast<std::size_t>(i)] = TRect{x, y, x + w, y + tabHeight};
      x += w;
    }
  }
  strip.Height = kMargin + rowCount * tabHeight;
  if (selected >= 0 && selected < count) {
    TRect& s = strip.Tabs[static_cast<std::size_t>(selected)];
    // Growing it last leaves its neighbours in place, so it overlaps them. The margin equals the
    // raise, so the top left tab reaches 0 and not below.
    s = TRect{s.Left - raise, s.Top - raise, s.Right + raise, s.Bottom};
  }
  return strip;
}

}  // namespace fltkbackend
