// The open-file dialogs: the program's own, which shows its folder, goes up
// from it and draws at the screen's scale, and a desktop's chooser in a
// desktop session.
#include "window/editor_fixture.h"

#include <dlfcn.h>

#include <algorithm>
#include <sstream>
#include <thread>

namespace {

using namespace windowtest;

// Where no desktop offers its own chooser, the program's dialog shows the
// folder it is in and goes up from it; a name typed there is taken in the
// folder shown.
TEST_F(Editor, TheOwnDialogShowsItsFolderAndGoesUp) {
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, Slot(1));
  Click(w, kLoad);
  const auto dialog = x.WaitWindow(p.Pid(), "^ファイルを開く$");
  ASSERT_TRUE(dialog);
  const auto folder = [&](const std::string& expected) {
    std::map<std::string, std::string> shown;
    for (const auto end = xtest::Clock::now() + 5s; xtest::Clock::now() < end; std::this_thread::sleep_for(20ms)) {
      shown = Widgets(x.TextProperty(*dialog, "_SAVEEDIT_WIDGETS").value_or(""));
      if (fs::path(shown["Folder"]).lexically_normal() == fs::path(expected).lexically_normal()) return shown;
    }
    ADD_FAILURE() << "the dialog shows " << shown["Folder"] << ", not " << expected;
    return shown;
  };
  auto shown = folder(dir.file("data"));
  int ux = 0, uy = 0, uw = 0, uh = 0;
  std::istringstream(shown["Up.Bounds"]) >> ux >> uy >> uw >> uh;
  ASSERT_GT(uw, 0) << "no button up";
  x.Click(*dialog, ux + uw / 2, uy + uh / 2);
  folder(dir.path().string());
  x.Type(*dialog, "data/savedata.dat");
  x.Key(*dialog, "Return");
  ASSERT_TRUE(x.WaitGone(*dialog));
  const std::map<std::string, std::string> loaded{{"StatusBar1", save}};
  EXPECT_EQ(WaitShown(w, loaded), loaded);
}

// At 200 % the dialog's filter arrow is drawn twice as large too (FLTK's
// own stops at 20 pixels).
TEST_F(Editor, TheOwnDialogsFilterArrowIsDrawnAtTheScale) {
  Process p = Start({{"SAVEEDIT_SCALE", "2"}});
  const Window w = MainWindow(p);
  x.Key(w, "ctrl+o");
  const auto dialog = x.WaitWindow(p.Pid(), "^ファイルを開く$");
  ASSERT_TRUE(dialog);
  int fx = 0, fy = 0, fw = 0, fh = 0;
  std::istringstream(Widgets(x.TextProperty(*dialog, "_SAVEEDIT_WIDGETS").value_or(""))["Filter.Bounds"]) >> fx >> fy >> fw >> fh;
  ASSERT_GT(fw, 0) << "the dialog publishes no filter";
  ASSERT_FALSE(x.SettledPixels(*dialog, fx, fy, fw, fh).empty());
  const xtest::Screenshot shot(x, *dialog, dir.file("dialog.xwd"));
  int widest = 0;
  for (const auto& stroke : shot.Strokes(fx + fw - 44, fy + 4, fx + fw - 2, fy + fh - 4))
    widest = std::max(widest, stroke.right - stroke.left);
  EXPECT_GE(widest, 20) << "the arrow is " << widest << " pixels wide";
}

// In a desktop session, where GTK is installed, the desktop's own chooser
// opens (titled as the program's); a path typed there is loaded.
TEST_F(Editor, InADesktopSessionTheDesktopsChooserOpens) {
  void* gtk = dlopen("libgtk-x11-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (!gtk) GTEST_SKIP() << "GTK 2 is not installed";
  dlclose(gtk);
  Process p = Start({{"XDG_CURRENT_DESKTOP", "test"}});
  const Window w = MainWindow(p);
  Click(w, Slot(1));
  Click(w, kLoad);
  const auto dialog = x.WaitWindow(p.Pid(), "^ファイルを開く$");
  ASSERT_TRUE(dialog) << Windows(p);
  EXPECT_FALSE(x.TextProperty(*dialog, "_SAVEEDIT_WIDGETS", 1s)) << "the program's own dialog opened";
  x.Focus(*dialog);
  x.Type(*dialog, save);  // a leading "/" opens the chooser's location box
  // The location box completes what is typed as it goes, in its own time:
  // a Return that comes while a completion is shown takes the completion,
  // the next one the name. Keys typed before the box is there go to the
  // list of files instead: then the name is typed again into the box
  // (Ctrl+L opens it, Ctrl+A takes what it holds).
  bool gone = false;
  for (int tries = 0; tries < 6 && !gone; ++tries) {
    if (tries % 2 == 1) {
      x.Key(*dialog, "ctrl+l");
      std::this_thread::sleep_for(200ms);
      x.Key(*dialog, "ctrl+a");
      x.Type(*dialog, save);
      std::this_thread::sleep_for(200ms);
    }
    x.Key(*dialog, "Return");
    gone = x.WaitGone(*dialog, 2s);
  }
  ASSERT_TRUE(gone) << Windows(p);
  const std::map<std::string, std::string> loaded{{"StatusBar1", save}};
  EXPECT_EQ(WaitShown(w, loaded), loaded);
}

}  // namespace
