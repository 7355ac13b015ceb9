// The about box's credits, the help viewer, and a help file of the classic
// help system.
#include "wine/window_fixture.h"

#include <cstdlib>

namespace {

using namespace winetest;

// The about box's credits scroll, and the box's placement is kept.
TEST_F(WineWindow, TheAboutBoxsCreditsScroll) {
  Process p = Start();
  const Window editor = Editor();
  Click(editor, kButtonX, ButtonY(kAbout));
  const Window about = WaitWindow("^About\\.\\.\\.$");
  Shot("about");
  // The credits area (pbxView: 300 x 200 at 20, 56 of the box) changes
  // again and again as the text rises; a picture drawn once changes once.
  auto last = Pixels(about, 20, 56, 300, 200);
  for (int change = 0; change < 3; ++change)
    Until([&] {
      const auto now = Pixels(about, 20, 56, 300, 200);
      if (now.empty() || now == last) return false;
      last = now;
      return true;
    }, "the credits do not move");
  ShotWindow(about, "about-window");
  Keys(about, "Escape");  // its OK button is also the cancel button
  WaitGone(about);
  EXPECT_TRUE(Placement("Aboutman")) << "no placement of the about box in the registry";
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

TEST_F(WineWindow, TheHelpViewerOpensCentredAndClosesThreeWays) {
  Process p = Start();
  const Window editor = Editor();
  // Away from the screen's centre, where the viewer would be anyway.
  gX->Xdotool({"windowmove", std::to_string(editor), "100", "260"});
  Until([&] { return Lines(Wine({kReadWidgets, "ヴェルノア", "--origin"}).out) == std::vector<std::string>{"origin 100 260"}; },
        "the editor did not move");
  const auto e = gX->GeometryOf(editor);
  const auto openHelp = [&] {
    Click(editor, kButtonX, ButtonY(kHelp));
    const Window help = WaitWindow("ヘルプ$");
    Focus(help);
    return help;
  };
  Window help = openHelp();
  xtest::XServer::Geometry h;
  Until([&] {
    h = gX->GeometryOf(help);
    return std::abs(h.x + h.width / 2 - e.x - e.width / 2) <= 1 && std::abs(h.y + h.height / 2 - e.y - e.height / 2) <= 1;
  }, "the help viewer is not centred over the editor");
  ShotWindow(help, "help");
  Click(help, h.width - 8 - 44, h.height - 37 + 18);  // 閉じる: 88 x 25, 8 from the right, in a 37-pixel bar
  WaitGone(help);
  help = openHelp();
  Keys(help, "Escape");
  WaitGone(help);
  help = openHelp();
  Keys(help, "alt+F4");
  WaitGone(help);
  EXPECT_TRUE(p.Running()) << "the editor closed with the viewer";
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

// A help file of the classic help system gets a message, not a page.
TEST_F(WineWindow, AClassicHelpFileGetsAMessage) {
  fs::create_directories(data + "/winhelp");
  fs::copy_file(kExe, data + "/winhelp/saveedit.exe");
  WriteFile(data + "/winhelp/saveedit.HLP", {'?', '_', 3, 0, 0xFF, 0, 0x10, 0});
  Process p = Start({}, data + "/winhelp/saveedit.exe");
  const Window editor = Editor();
  Click(editor, kButtonX, ButtonY(kHelp));
  Answer("^ヘルプ$", "Return", "winhelp", "Windows ヘルプ形式");
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

}  // namespace
