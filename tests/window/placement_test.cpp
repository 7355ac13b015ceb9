// The window's placement: moved and resized, it comes back there at the
// next start; it cannot be made smaller than its layout.
#include "window/editor_fixture.h"

#include <thread>

namespace {

using namespace windowtest;

TEST_F(Editor, PlacementComesBackAfterACloseByTheCloseBox) {
  Process p = Start();
  const Window w = MainWindow(p);
  // The grip is where the drag below presses only once the window is drawn
  // at its size: a busy machine may show the window before that.
  ASSERT_TRUE(x.TextProperty(w, "_SAVEEDIT_WIDGETS", 10s)) << "the editor never drew its window";
  for (const auto end = xtest::Clock::now() + 10s;
       x.GeometryOf(w).width != kClientW || x.GeometryOf(w).height != kClientH; std::this_thread::sleep_for(20ms))
    ASSERT_LT(xtest::Clock::now(), end) << "the editor's window never got its designed size";
  x.Xdotool({"windowmove", std::to_string(w), "100", "120"});
  // Drag the size grip in the bottom right corner by (+90, +60).
  x.Xdotool({"mousemove", "--window", std::to_string(w), std::to_string(kClientW - 4), std::to_string(kClientH - 4)});
  x.Xdotool({"mousedown", "1"});
  x.Xdotool({"mousemove", "--window", std::to_string(w), std::to_string(kClientW + 86),
             std::to_string(kClientH + 56)});
  x.Xdotool({"mouseup", "1"});
  auto moved = x.GeometryOf(w);
  for (const auto end = xtest::Clock::now() + 5s;
       (moved.width != kClientW + 90 || moved.height != kClientH + 60) && xtest::Clock::now() < end;
       moved = x.GeometryOf(w))
    std::this_thread::sleep_for(20ms);
  EXPECT_EQ(moved.x, 100);
  EXPECT_EQ(moved.y, 120);
  EXPECT_EQ(moved.width, kClientW + 90);
  EXPECT_EQ(moved.height, kClientH + 60);

  x.RequestClose(w);  // no question on the close box
  EXPECT_EQ(p.Wait(10s), 0);
  ExpectPlacementStored("UNIT1", TFormBorderStyle::bsSizeable, {100, 120, kClientW + 90, kClientH + 60});

  Process again = Start();
  const auto back = x.GeometryOf(MainWindow(again));
  EXPECT_EQ(back.x, 100);
  EXPECT_EQ(back.y, 120);
  EXPECT_EQ(back.width, kClientW + 90);
  EXPECT_EQ(back.height, kClientH + 60);
}

// Resized below its layout's size, the window takes that size back.
TEST_F(Editor, TheWindowCannotBeMadeSmallerThanItsLayout) {
  Process p = Start();
  const Window w = MainWindow(p);
  x.Xdotool({"windowsize", std::to_string(w), "200", "33"});
  xtest::XServer::Geometry g;
  for (const auto deadline = xtest::Clock::now() + 5s; xtest::Clock::now() < deadline;) {
    g = x.GeometryOf(w);
    if (g.width == kClientW && g.height == kClientH) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(g.width, kClientW);
  EXPECT_EQ(g.height, kClientH);
  x.RequestClose(w);
  EXPECT_EQ(p.Wait(10s), 0);
  EXPECT_NE(Registry().find("\"Height\"=dword:00000179"), std::string::npos) << Registry();  // 377
}

}  // namespace
