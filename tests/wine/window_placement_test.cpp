// The editor's placement: stored and used at the next start, a damaged one
// gives a window on the screen, and a window manager cannot make the window
// smaller than its layout.
#include "wine/window_fixture.h"

namespace {

using namespace winetest;

// The exit through 終了's question stores the placement, and the next start
// puts the window back there; the close box keeps it.
TEST_F(WineWindow, ThePlacementIsStoredAndTheNextStartUsesIt) {
  Process first = Start();
  Window editor = Editor();
  gX->Xdotool({"windowmove", std::to_string(editor), "60", "40"});
  Until([&] { return Lines(Wine({kReadWidgets, "ヴェルノア", "--origin"}).out) == std::vector<std::string>{"origin 60 40"}; },
        "the editor did not move");
  Click(editor, kButtonX, ButtonY(kExit));
  Answer("^終了$", "Return", "exit-question");
  EXPECT_EQ(WaitExit(first), 0);
  const auto stored = Placement("UNIT1");
  ASSERT_TRUE(stored) << "no placement stored";
  EXPECT_EQ((*stored)[2], 547);
  EXPECT_EQ((*stored)[3], 377);

  Process again = Start();
  editor = Editor();
  xtest::XServer::Geometry g;
  Until([&] {
    g = gX->GeometryOf(editor);
    return g.x == 60 && g.y == 40 && g.width == 539 && g.height == 350;
  }, "the editor came back elsewhere");
  Shot("restored");
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(again), 0) << "after the close box";
  EXPECT_EQ(Placement("UNIT1"), stored) << "the placement changed";
}

// A placement no window can have gives a window on the screen, and what is
// stored afterwards fits the screen.
TEST_F(WineWindow, ADamagedPlacementGivesAWindowOnTheScreen) {
  ImportRegistry({"[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TARVOSEL\\UNIT1]", "\"Top\"=dword:80000000",
                  "\"Left\"=dword:7fffffff", "\"Width\"=dword:00010000", "\"Height\"=dword:7fffffff"});
  ASSERT_EQ(Placement("UNIT1"), (std::array<long, 4>{-2147483648L, 2147483647L, 65536L, 2147483647L}));
  Process p = Start();
  const Window editor = Editor();
  const auto g = gX->GeometryOf(editor);
  Shot("damaged-placement");
  EXPECT_TRUE(g.width <= kScreenW && g.height <= kScreenH && g.x < kScreenW && g.x + g.width > 0 && g.y >= 0 &&
              g.y < kScreenH)
      << "the editor is at " << g.x << "," << g.y << " " << g.width << "x" << g.height << ", not on the screen";
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0) << "after the close box";
  const auto stored = Placement("UNIT1");
  ASSERT_TRUE(stored);
  EXPECT_LE((*stored)[2], kScreenW);
  EXPECT_LE((*stored)[3], kScreenH);
}

// A window manager's resize below the layout's size (an Alt+drag: Wine
// tells the manager no least size) comes back to the least size.
TEST_F(WineWindow, AWindowManagerCannotMakeTheWindowSmallerThanItsLayout) {
  Process p = Start();
  const Window editor = Editor();
  gX->Xdotool({"windowsize", std::to_string(editor), "438", "220"});
  xtest::XServer::Geometry g;
  Until([&] {
    g = gX->GeometryOf(editor);
    return g.width == 539 && g.height == 350;
  }, "the editor stays at " + std::to_string(g.width) + " x " + std::to_string(g.height));
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

}  // namespace
