// The screen's resolution and the faces: a clean prefix's face draws Latin
// letters too, a form follows its window to another DPI, and at 96 and 192
// dots per inch everything lies at the layout's places times the scale.
#include "wine/window_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using namespace winetest;

// While it lives, the programs run in a prefix made by wineboot alone, with
// its own server: no fonts linked in and no substitutes, as a player's new
// prefix. The program then finds its Japanese face among the system's.
class CleanPrefix {
public:
  CleanPrefix() : FShared(std::getenv("WINEPREFIX")) {
    const std::string prefix = kWork + "/cleanprefix", ready = prefix + "/.saveedit-clean-ready";
    setenv("WINEPREFIX", prefix.c_str(), 1);
    if (!fs::exists(ready)) {
      std::printf("--- new clean Wine prefix %s\n", prefix.c_str());
      std::fflush(stdout);
      fs::remove_all(prefix);
      Sh("exec env -u DISPLAY wineboot -i </dev/null >/dev/null 2>&1", 10min);
      Sh("exec wineserver -w", 5min);
      std::ofstream{ready};
    }
    Sh("exec wineserver -p30");
  }
  ~CleanPrefix() {
    Sh("exec wineserver -k 2>/dev/null");
    setenv("WINEPREFIX", FShared.c_str(), 1);
  }
  CleanPrefix(const CleanPrefix&) = delete;
  CleanPrefix& operator=(const CleanPrefix&) = delete;

private:
  std::string FShared;
};

// In a clean prefix, where a face with Japanese glyphs and no Latin ones is
// installed (Droid Sans Fallback, which common packages bring), the window's
// face still draws both: the status bar's path is letters, not empty boxes,
// and no caption is cut.
TEST_F(WineWindow, InACleanPrefixTheWindowsFaceDrawsLatinLettersToo) {
  if (Sh("fc-list | grep -q 'Droid Sans Fallback'").exitCode != 0)
    GTEST_SKIP() << "Droid Sans Fallback is not installed (scripts/setup-deps.sh wine)";
  CleanPrefix clean;
  Process p = Start({ZPath(data + "/savedata.dat")});
  const Window editor = Editor(data + "/savedata.dat");
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);
  ExpectScaled(editor, 1, "clean-prefix");
  Settled(editor, 0, 331, 500, 19);
  const xtest::Screenshot shot(*gX, editor, kWork + "/screens/" + name + "-status.xwd");
  // Empty boxes are one stroke a character, each the same hollow box; a
  // path's letters and digits are strokes of many heights, few of them
  // boxes.
  const auto strokes = shot.Strokes(4, 333, 495, 349);
  const auto boxes = std::count_if(strokes.begin(), strokes.end(), [](const auto& s) { return s.hollowBox; });
  std::set<int> heights;
  for (const auto& s : strokes) heights.insert(s.bottom - s.top);
  EXPECT_GE(strokes.size(), 30u) << "the status bar draws no path";
  EXPECT_LT(boxes * 4, static_cast<long>(strokes.size())) << boxes << " of " << strokes.size() << " strokes are empty boxes";
  EXPECT_GE(heights.size(), 4u) << "the status bar's strokes are all of " << heights.size() << " heights";
  // Ｖｉｔａｌｉｔｙ, its label sized to its text, ends before its edit box
  // begins (at 152), not under it.
  bool found = false;
  for (const auto& line : Lines(Wine({kReadWidgets, "ヴェルノア", "--bounds"}).out)) {
    std::istringstream words(line);
    std::string kind;
    int x = 0, y = 0, w = 0, h = 0;
    if (!(words >> kind >> x >> y >> w >> h) || kind != "label" || x != 72 || y != 64 + 88) continue;
    found = true;
    EXPECT_LE(x + w, 150) << "Ｖｉｔａｌｉｔｙ runs under its edit box";
  }
  EXPECT_TRUE(found) << "no label of Ｖｉｔａｌｉｔｙ";
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

// A form moved to a monitor of another DPI places and sizes everything
// anew (WM_DPICHANGED).
TEST_F(WineWindow, AFormFollowsItsWindowToAnotherDpi) {
  const auto r = Sh("exec wine " + Shell(kDpiChange) + " </dev/null 2>&1", 5min);
  EXPECT_EQ(r.exitCode, 0) << r.out;
}

// At 96 and at 192 dots per inch the window and its controls have the
// layout's places times the scale, and no caption is cut; at 192 the about
// box is twice as large too.
TEST_F(WineWindow, At96DotsPerInchTheLayoutsPlaces) {
  Process p = Start({ZPath(data + "/savedata.dat")});
  const Window editor = Editor(data + "/savedata.dat");
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);
  ExpectScaled(editor, 1, "96dpi");
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

// A window closed at 192 dots per inch comes back at 96 in its size, not
// twice it.
TEST_F(WineWindow, APlacementStoredAt192KeepsItsSizeAt96) {
  ImportRegistry({"[HKEY_CURRENT_USER\\Control Panel\\Desktop]", "\"LogPixels\"=dword:000000c0"});
  Process big = Start();
  Window editor = Editor();
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(big), 0);
  const auto stored = Placement("UNIT1");
  ASSERT_TRUE(stored) << "no placement stored";
  EXPECT_EQ((*stored)[2], 1094);
  ImportRegistry({"[HKEY_CURRENT_USER\\Control Panel\\Desktop]", "\"LogPixels\"=-"});
  Process small = Start();
  editor = Editor();
  xtest::XServer::Geometry g;
  Until([&] {
    g = gX->GeometryOf(editor);
    return g.width == 539 && g.height == 350;
  }, "the editor came back at " + std::to_string(g.width) + " x " + std::to_string(g.height));
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(small), 0);
}

TEST_F(WineWindow, At192DotsPerInchEverythingTwiceAsLarge) {
  ImportRegistry({"[HKEY_CURRENT_USER\\Control Panel\\Desktop]", "\"LogPixels\"=dword:000000c0"});
  Process p = Start({ZPath(data + "/savedata.dat")});
  const Window editor = Editor(data + "/savedata.dat");
  Click(editor, 2 * SlotX(3), 2 * kSlotY);
  ShowsRecord(2, 0, original);
  ExpectScaled(editor, 2, "192dpi");
  Click(editor, 2 * kButtonX, 2 * ButtonY(kAbout));
  const Window about = WaitWindow("^About\\.\\.\\.$");
  xtest::XServer::Geometry g;
  Until([&] {
    g = gX->GeometryOf(about);
    return g.width == 688 && g.height == 604;
  }, "the about box's client area is not 688x604 at 192 dpi");
  ShotWindow(about, "about-192dpi");
  Keys(about, "Escape");
  WaitGone(about);
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

}  // namespace
