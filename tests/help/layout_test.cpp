// The help page laid out: how the layout flows Japanese text and tables to
// the viewer's width.
#include "helppage/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "helppage/parser.h"

namespace {

using namespace helppage;

// Japanese characters are 10 pixels wide, others 6; lines 20 high, the
// title 28 and headings 24.
class TFixedMeasure : public TMeasure {
public:
  int Width(std::string_view s, TFace) override {
    int w = 0;
    for (unsigned char c : s)
      if (c < 0x80) w += 6;
      else if ((c & 0xC0) != 0x80) w += 10;
    return w;
  }
  int LineHeight(TFace face) override { return face == TFace::Title ? 28 : face == TFace::Heading ? 24 : 20; }
};

// The lines of a laid-out page, top to bottom: the texts of each line joined.
std::vector<std::string> Lines(const TLayout& layout) {
  std::vector<TPlacedText> texts = layout.texts;
  std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
  std::vector<std::string> lines;
  int y = -1;
  for (const TPlacedText& t : texts) {
    if (t.y != y) lines.emplace_back();
    lines.back() += t.text;
    y = t.y;
  }
  return lines;
}

const char* const kParagraph =
    "<p>このプログラムは、ゲームのセーブファイル「savedata.dat」のキャラクターの能力値を書き換えます。"
    "書き換えられるのは、8つのセーブデータそれぞれの8人のキャラクターの、次の7つの値です。</p>";

TEST(HelpPageLayout, JapaneseTextFlowsToTheWidthAndKeepsEveryCharacter) {
  TFixedMeasure m;
  const TDocument doc = Parse(kParagraph);
  const std::string whole = doc.blocks.at(0).runs.at(0).text;
  std::size_t previousCount = 0;
  for (const int width : {600, 330, 200, 97}) {
    const TLayout layout = Lay(doc, width, m);
    const auto lines = Lines(layout);
    std::string joined;
    for (const auto& l : lines) joined += l;
    EXPECT_EQ(joined, whole) << width;
    EXPECT_GT(lines.size(), previousCount) << "a narrower view has more lines: " << width;
    previousCount = lines.size();
    int margin = width;
    for (const TPlacedText& t : layout.texts) margin = std::min(margin, t.x);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int used = m.Width(lines[i], TFace::Text);
      EXPECT_LE(margin + used, width - margin) << width << ": " << lines[i];
      // Full lines: the next line's first piece would not have fitted (the
      // widest that cannot be broken is 「savedata.dat」, 92 pixels).
      if (i + 1 < lines.size()) {
        EXPECT_GT(margin + used + 92, width - margin) << width << ": line " << i << " ends early: " << lines[i];
      }
      // No line begins with closing punctuation or ends with an opening one.
      for (const char* closing : {"、", "。", "」", "）"}) EXPECT_NE(lines[i].rfind(closing, 0), 0u) << lines[i];
      EXPECT_FALSE(lines[i].size() >= 3 && lines[i].compare(lines[i].size() - 3, 3, "「") == 0) << lines[i];
    }
  }
}

TEST(HelpPageLayout, WordsBreakAtSpacesAndOnlyAnOverlongOneIsCut) {
  TFixedMeasure m;
  // 16 + 2 * 6 of margins: 60 pixels, ten narrow characters, per line.
  const TDocument doc = Parse("<p>abcd efgh ijk ~/.local/state/saveedit</p>");
  const auto lines = Lines(Lay(doc, 60 + 2 * 16, m));
  EXPECT_EQ(lines, (std::vector<std::string>{"abcd efgh", "ijk", "~/.local/s", "tate/savee", "dit"}));
}

TEST(HelpPageLayout, TableColumnsAreAlignedPaddedAndRuled) {
  TFixedMeasure m;
  const TDocument doc = Parse(
      "<table><tr><th>項目</th><th>意味</th><th>値</th></tr>"
      "<tr><td>Ｌｅｖｅｌ</td><td>レベル</td><td>0～3</td></tr>"
      "<tr><td>Ｖｉｔａｌｉｔｙ</td><td>体力（左：現在値、右：最大値）</td><td>0～99</td></tr></table>");
  for (const int width : {600, 200}) {
    const TLayout layout = Lay(doc, width, m);
    std::set<int> columnStarts, rowTops;
    for (const TPlacedText& t : layout.texts) {
      columnStarts.insert(t.x);
      rowTops.insert(t.y);
    }
    // Vertical rules run the whole table; horizontal ones its whole width.
    std::vector<TRect> verticals, horizontals;
    for (const TRect& r : layout.rules) (r.Width() == 1 ? verticals : horizontals).push_back(r);
    ASSERT_EQ(verticals.size(), 4u) << width;
    ASSERT_EQ(horizontals.size(), 4u) << width;
    for (const TRect& v : verticals) {
      EXPECT_EQ(v.Top, horizontals.front().Top);
      EXPECT_EQ(v.Bottom, horizontals.back().Bottom);
    }
    EXPECT_EQ(horizontals.front().Left, verticals.front().Left);
    EXPECT_EQ(horizontals.front().Right, verticals.back().Right);
    EXPECT_LE(verticals.back().Right, width) << "the table fits the view";
    // Every text starts a padding's width right of a column's rule and a
    // padding below a row's rule, in as many columns as the table has.
    EXPECT_EQ(columnStarts.size(), 3u) << width;
    for (const TPlacedText& t : layout.texts) {
      const auto rule = std::find_if(verticals.rbegin(), verticals.rend(), [&](const TRect& v) { return v.Left < t.x; });
      ASSERT_NE(rule, verticals.rend());
      EXPECT_EQ(t.x - rule->Right, 8) << t.text;
      const auto above = std::find_if(horizontals.rbegin(), horizontals.rend(), [&](const TRect& h) { return h.Top < t.y; });
      ASSERT_NE(above, horizontals.rend());
      EXPECT_GE(t.y - above->Bottom, 4) << t.text;
      const auto next = std::find_if(verticals.begin(), verticals.end(), [&](const TRect& v) { return v.Left > t.x; });
      ASSERT_NE(next, verticals.end());
      EXPECT_LE(t.x + m.Width(t.text, t.face) + 8, next->Left) << t.text << " runs into the next column";
    }
    // Shades lie behind the three header cells only.
    ASSERT_EQ(layout.shades.size(), 3u);
    for (const TRect& s : layout.shades) EXPECT_LT(s.Bottom, horizontals[1].Bottom);
  }
  // Narrow, the long meaning wraps inside its cell: its row grows.
  EXPECT_GT(Lay(doc, 200, m).height, Lay(doc, 600, m).height);
}

TEST(HelpPageLayout, AnchorsMarkTheirBlockAndListItemsAreIndented) {
  TFixedMeasure m;
  const TLayout layout = Lay(Parse("<h2>頭</h2><p>前</p><a name=\"2\"></a><h3>使い方</h3><ol><li>一</li><li>二</li></ol>"), 400, m);
  ASSERT_EQ(layout.anchors.count("2"), 1u);
  const auto heading = std::find_if(layout.texts.begin(), layout.texts.end(), [](const auto& t) { return t.text == "使い方"; });
  ASSERT_NE(heading, layout.texts.end());
  EXPECT_EQ(layout.anchors.at("2"), heading->y);
  EXPECT_EQ(heading->face, TFace::Heading);
  const auto at = [&](const std::string& text) {
    return *std::find_if(layout.texts.begin(), layout.texts.end(), [&](const auto& t) { return t.text == text; });
  };
  EXPECT_EQ(at("一").x, at("二").x);
  EXPECT_GT(at("一").x, at("前").x);
  EXPECT_LT(at("1.").x + m.Width("1.", TFace::Text), at("一").x);
  EXPECT_EQ(at("1.").y, at("一").y);
  EXPECT_GT(at("二").y, at("一").y);
  EXPECT_GE(layout.height, at("二").y + 20);
}

}  // namespace
