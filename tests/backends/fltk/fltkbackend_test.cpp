// The FLTK backend's arithmetic and name rules, without a display: the
// chooser's file patterns, the font names, the tab strip and the radio
// group's cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/fltk/fonts.h"
#include "backends/fltk/layoutmath.h"
#include "backends/fltk/opendialog.h"
#include "backends/fltk/scale.h"

// After the project's headers: X11 declares a global "Font".
#include <FL/filename.H>

namespace {

using namespace fltkbackend;

TEST(FileChooserPattern, MatchesTheNameWhateverItsCase) {
  const std::string pattern = CaseFreePattern("savedata.dat");
  struct Case {
    const char* name;
    bool listed;
  };
  const Case cases[] = {{"savedata.dat", true},  {"SAVEDATA.DAT", true},      {"SaveData.Dat", true},
                        {"savedata.bak", false}, {"savedata.dat.bak", false}, {"xsavedata.dat", false},
                        {"savedataXdat", false}, {"セーブ.dat", false}};
  for (const Case& c : cases) EXPECT_EQ(fl_filename_match(c.name, pattern.c_str()) != 0, c.listed) << c.name;
  EXPECT_NE(fl_filename_match("SAVE.BMP", CaseFreePattern("*.bmp").c_str()), 0);
}

TEST(Fonts, WindowsJapaneseFacesMapToTheIpaFacesWithFltksStyleLetter) {
  struct Case {
    const char* name;
    TFontStyles style;
    const char* xft;
  };
  const Case cases[] = {
      {"ＭＳ Ｐゴシック", 0, " IPAPGothic"},          {"ＭＳ Ｐゴシック", fsBold, "BIPAPGothic"},
      {"ＭＳ ゴシック", fsItalic, "IIPAGothic"},       {"ＭＳ ゴシック", fsBold | fsItalic, "PIPAGothic"},
      {"ＭＳ Ｐゴシック", fsUnderline, " IPAPGothic"}, {"DejaVu Sans", fsBold, "BDejaVu Sans"},
  };
  for (const Case& c : cases) {
    TFont font;
    font.SetName(c.name);
    font.SetStyle(c.style);
    EXPECT_EQ(XftFontName(font), c.xft) << c.name;
  }
  TFont font;
  font.SetHeight(-15);
  EXPECT_EQ(SizeOf(font), 15);  // FLTK sizes are pixels
}

TEST(TabStrip, WrapsIntoFullRowsWithTheChosenRowNextToTheClientArea) {
  const std::vector<int> widths = {60, 40, 50, 40, 50, 40, 40, 40};  // 8 tabs, 12 pixels of padding each
  for (int selected : {0, 3, 6}) {
    SCOPED_TRACE(selected);
    const TTabStrip strip = LayoutTabs(widths, 353, 16, true, selected);
    ASSERT_EQ(strip.Tabs.size(), widths.size());
    const TRect& chosen = strip.Tabs[static_cast<std::size_t>(selected)];
    EXPECT_EQ(chosen.Bottom, strip.Height) << "the chosen tab touches the client area";
    for (std::size_t i = 0; i < strip.Tabs.size(); ++i) {
      const TRect& t = strip.Tabs[i];
      EXPECT_GE(t.Left, 0);
      EXPECT_LE(t.Right, 353);
      EXPECT_GE(t.Width(), widths[i] + 12);
      for (std::size_t j = i + 1; j < strip.Tabs.size(); ++j) {
        if (static_cast<int>(i) == selected || static_cast<int>(j) == selected) continue;
        const TRect& u = strip.Tabs[j];
        EXPECT_TRUE(t.Right <= u.Left || u.Right <= t.Left || t.Bottom <= u.Top || u.Bottom <= t.Top)
            << "tabs " << i << " and " << j << " overlap";
      }
    }
    // Two rows, each stretched to the same right edge.
    EXPECT_EQ(strip.Height, 2 + 2 * 22);
    EXPECT_EQ(strip.Tabs[4].Right + (selected == 4 ? -2 : 0), strip.Tabs[7].Right + (selected == 7 ? -2 : 0));
  }
  // A single row keeps its natural widths.
  const TTabStrip one = LayoutTabs({30, 30}, 353, 16, true, 0);
  EXPECT_EQ(one.Height, 2 + 22);
  EXPECT_EQ(one.Tabs[1].Width(), 42);
}

TEST(RadioGroup, ItemsFillColumnsTopToBottom) {
  // Eight items in eight columns: one row under the caption.
  auto cells = RadioItemRects(353, 41, 18, 8, 8);
  ASSERT_EQ(cells.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(cells[static_cast<std::size_t>(i)].Left, 8 + 42 * i);
    EXPECT_EQ(cells[static_cast<std::size_t>(i)].Top, 19);
  }
  // Five items in two columns: three in the first, two in the second.
  cells = RadioItemRects(200, 100, 10, 5, 2);
  EXPECT_EQ(cells[2].Left, cells[0].Left);
  EXPECT_GT(cells[2].Top, cells[1].Top);
  EXPECT_EQ(cells[3].Top, cells[0].Top);
  EXPECT_GT(cells[3].Left, cells[0].Left);
}

// The screen's scale from the desktop's settings: SAVEEDIT_SCALE first,
// else the larger of Xft.dpi and GDK_SCALE, in quarter steps.
TEST(ScreenScale, ComesFromTheDesktopsSettings) {
  const struct { const char *override, *gdk, *xft; int ppi; } cases[] = {
      {nullptr, nullptr, nullptr, 96},     {nullptr, nullptr, "96", 96},      {nullptr, nullptr, "192", 192},
      {nullptr, nullptr, "144.0", 144},    {nullptr, nullptr, "130", 120},    {nullptr, "2", "96", 192},
      {nullptr, "2", "192", 192},          {nullptr, "1", "168", 168},        {"1.5", "2", "192", 144},
      {"1", nullptr, "192", 96},           {"x", nullptr, "192", 192},        {"-2", "2", nullptr, 192},
      {nullptr, "abc", "72", 96},          {nullptr, nullptr, "1000", 384},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScreenPPIFrom(c.override, c.gdk, c.xft), c.ppi)
        << (c.override ? c.override : "-") << " " << (c.gdk ? c.gdk : "-") << " " << (c.xft ? c.xft : "-");
}

}  // namespace

