// The help viewer: centred over the editor, scrolled by the wheel, closed
// by its button or Escape; a missing help file and one of the classic help
// system get a message.
#include "window/editor_fixture.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "helppage/viewer.h"

namespace {

using namespace windowtest;

TEST_F(Editor, HelpOpensCentredScrollsByTheWheelAndClosesByItsButtonOrEscape) {
  Process p = Start();
  const Window w = MainWindow(p);
  // Away from the screen's centre, where the viewer would open anyway.
  x.Xdotool({"windowmove", std::to_string(w), "60", "300"});
  const auto editor = x.GeometryOf(w);
  const auto openHelp = [&] {
    Click(w, kHelp);
    const auto help = x.WaitWindow(p.Pid(), "ヘルプ$");
    if (!help) throw std::runtime_error("the help viewer did not open; " + Windows(p));
    return *help;
  };
  Window help = openHelp();
  const auto g = x.GeometryOf(help);
  EXPECT_EQ(g.width, helppage::kWindowWidth);
  EXPECT_EQ(g.height, helppage::kWindowHeight);
  EXPECT_LE(std::abs(g.x + g.width / 2 - (editor.x + editor.width / 2)), 1) << g.x << " over " << editor.x;
  EXPECT_LE(std::abs(g.y + g.height / 2 - (editor.y + editor.height / 2)), 1) << g.y << " over " << editor.y;

  // One notch of the wheel moves the page up by a few lines: the picture
  // comes back shifted by that many rows.
  const int pageW = g.width - 16, pageH = g.height - helppage::kButtonBarHeight;
  std::vector<std::uint32_t> before;
  const auto deadline = xtest::Clock::now() + 5s;
  do {
    std::this_thread::sleep_for(100ms);
    before = x.Pixels(help, 0, 0, pageW, pageH);
  } while (std::count(before.begin(), before.end(), 0xFFFFFFu) < static_cast<long>(before.size()) / 2 &&
           xtest::Clock::now() < deadline);
  x.Xdotool({"mousemove", "--window", std::to_string(help), "200", "200", "click", "5"});
  std::vector<std::uint32_t> after;
  for (auto end = xtest::Clock::now() + 5s; xtest::Clock::now() < end;) {
    after = x.Pixels(help, 0, 0, pageW, pageH);
    if (after != before) break;
    std::this_thread::sleep_for(50ms);
  }
  const auto row = [&](const std::vector<std::uint32_t>& shot, int y) { return shot.begin() + y * pageW; };
  int moved = 0;
  for (int d = 1; d < pageH / 2 && moved == 0; ++d)
    if (std::equal(row(after, 0), row(after, pageH - d), row(before, d))) moved = d;
  EXPECT_GE(moved, helppage::kWheelLines * 12) << "moved by " << moved << " rows";
  EXPECT_LE(moved, helppage::kWheelLines * 30) << "moved by " << moved << " rows";

  // 閉じる (88 x 25, 8 pixels from the right in the bar along the bottom).
  x.Click(help, g.width - 8 - helppage::kButtonWidth / 2, g.height - helppage::kButtonBarHeight / 2);
  EXPECT_TRUE(x.WaitGone(help)) << "閉じる left the viewer open";
  help = openHelp();
  x.Key(help, "Escape");
  EXPECT_TRUE(x.WaitGone(help)) << "Escape left the viewer open";
  EXPECT_TRUE(p.Running());
  p.Kill(SIGKILL);
  p.Wait(5s);

  // A copy of the program without its help file beside it.
  const std::string lonely = dir.file("elsewhere/saveedit");
  fs::create_directory(dir.path() / "elsewhere");
  fs::copy_file(SAVEEDIT_EXE, lonely);
  Process q = Start({}, lonely);
  Click(MainWindow(q), kHelp);
  const Box missing = Message(q, "ヘルプ");
  EXPECT_NE(missing.text.find(dir.file("elsewhere/saveedit.HLP")), std::string::npos) << missing.text;
  Answer(missing, "Return");
  q.Kill(SIGKILL);
  q.Wait(5s);

  // Beside it, a help file of the classic help system: a message, not its
  // bytes laid out as a page.
  testsupport::WriteFile(dir.file("elsewhere/saveedit.HLP"), {0x3F, 0x5F, 0x03, 0x00, 0xFF, 0x00, 0x10, 0x00});
  Process r = Start({}, lonely);
  Click(MainWindow(r), kHelp);
  const Box winHelp = Message(r, "ヘルプ");
  EXPECT_NE(winHelp.text.find("Windows ヘルプ形式"), std::string::npos) << winHelp.text;
  EXPECT_TRUE(x.FindWindows(r.Pid(), "ヘルプ$").size() == 1) << "a viewer opened beside the message";
  Answer(winHelp, "Return");
}

}  // namespace
