// Windows destroyed from outside, and the display gone: the editor closes
// as by its close box, asks about unsaved edits, reports X errors once and
// goes on, and ends through its usual way out when the X server ends.
#include "window/editor_fixture.h"

#include <signal.h>

#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace windowtest;

// What the program reported of X errors: one line for each kind at most
// (at least one when Some), and never Xlib's own report, which ends the
// program.
void ExpectXErrorsReportedOnce(const std::string& stderrText, bool some) {
  EXPECT_EQ(stderrText.find("X Error of failed request"), std::string::npos) << stderrText;
  if (some) {
    EXPECT_NE(stderrText.find("X のエラーを無視して続けます"), std::string::npos) << stderrText;
  }
  std::istringstream lines(stderrText);
  std::set<std::string> seen;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("X のエラーを無視して続けます") == std::string::npos) continue;
    EXPECT_TRUE(seen.insert(line).second) << "reported twice: " << line;
  }
}

// Another client destroys the editor's window (xdotool windowclose; a
// session tool may): the editor closes as by its close box. Nothing unsaved:
// it ends at once, with 0, its placement stored and its hand-over socket
// gone, and the next start runs.
TEST_F(Editor, AWindowDestroyedFromOutsideEndsTheEditorAsItsCloseBoxWould) {
  Process p = StartLogged({});
  const Window w = MainWindow(p);
  ASSERT_TRUE(x.TextProperty(w, "_SAVEEDIT_WIDGETS", 10s)) << "the editor never drew its window";
  MoveTo(w, 100, 120);
  x.Xdotool({"windowclose", std::to_string(w)});
  EXPECT_EQ(p.Wait(10s), 0);
  ExpectPlacementStored("UNIT1", TFormBorderStyle::bsSizeable, {100, 120, kClientW, kClientH});
  EXPECT_FALSE(fs::exists(dir.path() / "run" / "saveedit" / "AppMutex.sock"));
  ExpectXErrorsReportedOnce(Stderr(), false);
  Process again = Start();
  EXPECT_EQ(x.GeometryOf(MainWindow(again)).x, 100);
}

// With unsaved edits it asks first, in a message box of its own: Escape
// keeps them, in a new window where the old one was; destroyed again, はい
// writes them, and the editor ends. The X errors that follow a window gone
// are reported once each, and end nothing.
TEST_F(Editor, AWindowDestroyedWithUnsavedEditsAsksAndKeepsOrWritesThem) {
  Process p = StartLogged({"savedata.dat"});
  const Window w = MainWindow(p);
  MoveTo(w, 100, 120);
  Click(w, Slot(1));
  Type(w, kAtt, "42");
  const std::map<std::string, std::string> unsaved{{"Edit4", "42"}, {"StatusBar1", "＊未書き込み　" + save}};
  ASSERT_EQ(WaitShown(w, unsaved), unsaved);

  x.Xdotool({"windowclose", std::to_string(w)});
  Answer(Message(p, "書き込みの確認"), "Escape");
  const Window again = MainWindow(p);
  EXPECT_NE(again, w);
  const auto g = x.GeometryOf(again);
  EXPECT_EQ(std::vector<int>({g.x, g.y, g.width, g.height}), std::vector<int>({100, 120, kClientW, kClientH}));
  EXPECT_EQ(WaitShown(again, unsaved), unsaved);
  EXPECT_TRUE(ReadFile(save) == original);

  x.Xdotool({"windowclose", std::to_string(again)});
  Answer(Message(p, "書き込みの確認"), "Return");  // はい
  const Box done = Message(p, "saveedit");
  EXPECT_EQ(done.text, "データを書き換えました。");
  Answer(done, "Return");
  EXPECT_EQ(p.Wait(10s), 0);
  Bytes expected = original;
  expected.at(static_cast<std::size_t>(*RecordOffset(1, 0) + 4)) = 42;
  EXPECT_TRUE(ReadFile(save) == expected) << "the edit was not written";
  ExpectPlacementStored("UNIT1", TFormBorderStyle::bsSizeable, {100, 120, kClientW, kClientH});
  EXPECT_FALSE(fs::exists(dir.path() / "run" / "saveedit" / "AppMutex.sock"));
  ExpectXErrorsReportedOnce(Stderr(), true);
}

// The about box destroyed from outside closes as by its OK, its placement
// stored; the requests on the window that is gone fail, and the editor
// goes on: a write works.
TEST_F(Editor, AnAboutBoxDestroyedFromOutsideClosesAndTheEditorGoesOn) {
  Process p = StartLogged({"savedata.dat"});
  const Window w = MainWindow(p);
  Click(w, kAbout);
  const auto box = x.WaitWindow(p.Pid(), "^About\\.\\.\\.$");
  ASSERT_TRUE(box) << Windows(p);
  MoveTo(*box, 50, 60);
  x.Xdotool({"windowclose", std::to_string(*box)});
  for (const auto end = xtest::Clock::now() + 5s; !x.FindWindows(p.Pid(), "^About\\.\\.\\.$").empty();
       std::this_thread::sleep_for(20ms))
    ASSERT_LT(xtest::Clock::now(), end) << "a new about box came instead";
  ExpectPlacementStored("Aboutman", TFormBorderStyle::bsDialog, {50, 60, 344, 302});
  Click(w, Slot(1));
  WriteAtt42(p, w, 1, save);
  EXPECT_TRUE(p.Running());
  ExpectXErrorsReportedOnce(Stderr(), true);
}

// A move the program reads only once its window is gone (the program was
// held up meanwhile) gives no place: FLTK asks the server where the
// window lies, the answer fails, and what it left was once stored as the
// about box's place. The place stored is the last one the window really had.
TEST_F(Editor, AMoveReadAfterTheWindowWasDestroyedIsNoPlaceToStore) {
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, kAbout);
  const auto box = x.WaitWindow(p.Pid(), "^About\\.\\.\\.$");
  ASSERT_TRUE(box) << Windows(p);
  const xtest::XServer::Geometry shown = x.GeometryOf(*box);
  ASSERT_EQ(::kill(p.Pid(), SIGSTOP), 0);
  x.Xdotool({"windowmove", std::to_string(*box), std::to_string(shown.x + 30), std::to_string(shown.y + 40)});
  x.Xdotool({"windowclose", std::to_string(*box)});
  ASSERT_EQ(::kill(p.Pid(), SIGCONT), 0);
  for (const auto end = xtest::Clock::now() + 5s; !x.FindWindows(p.Pid(), "^About\\.\\.\\.$").empty();
       std::this_thread::sleep_for(20ms))
    ASSERT_LT(xtest::Clock::now(), end) << "a new about box came instead";
  ExpectPlacementStored("Aboutman", TFormBorderStyle::bsDialog, {shown.x, shown.y, 344, 302});
  EXPECT_TRUE(p.Running());
}

// The X server ends under the editor (the session ended): it says so, and
// that the unsaved edits are lost, and ends with 1 through its usual way
// out, its hand-over socket gone; the file stays as it was.
TEST_F(Editor, WhenTheDisplayGoesTheEditorSaysSoAndEndsThroughItsUsualWayOut) {
  Process p = StartLogged({"savedata.dat"});
  const Window w = MainWindow(p);
  Click(w, Slot(1));
  Type(w, kAtt, "42");
  ASSERT_EQ(WaitShown(w, {{"StatusBar1", "＊未書き込み　" + save}}),
            (std::map<std::string, std::string>{{"StatusBar1", "＊未書き込み　" + save}}));
  ASSERT_TRUE(fs::exists(dir.path() / "run" / "saveedit" / "AppMutex.sock"));
  x.Stop();
  EXPECT_EQ(p.Wait(10s), 1);
  const std::string errors = Stderr();
  EXPECT_NE(errors.find("saveedit: ディスプレイ " + x.Display() + " との接続が切れたので終了します。\n"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("saveedit: 書き込んでいない変更は失われました。\n"), std::string::npos) << errors;
  EXPECT_FALSE(fs::exists(dir.path() / "run" / "saveedit" / "AppMutex.sock"));
  EXPECT_TRUE(ReadFile(save) == original);
}

}  // namespace
