// The questions before something would be lost or overwritten: the close
// box and 終了 with unsaved edits, the exit question, a file the game
// changed or moved away since the load, and a short file to be lengthened.
#include "window/editor_fixture.h"

#include <thread>

#include "backends/fltk/fonts.h"

// After the project's headers: X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace {

using namespace windowtest;

// The close box asks about unsaved edits: Escape keeps the editor and the
// edits, いいえ throws them away. The status bar names them meanwhile and
// fits its panel with the short-file note.
TEST_F(Editor, TheCloseBoxAsksAboutUnsavedEditsAndTheStatusBarNamesThem) {
  Bytes shortFile(original.begin(), original.begin() + 1000);
  testsupport::WriteFile(save, shortFile);
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, Slot(0));
  Load(p, w, "savedata.dat");
  TFont font;
  font.SetName("ＭＳ Ｐゴシック");
  font.SetHeight(-12);
  fl_open_display(XOpenDisplay(x.Display().c_str()));
  fl_font(fltkbackend::FontOf(font), fltkbackend::SizeOf(font));
  // The panel reaches to the size grip (16 pixels), its text 5 pixels in.
  const double panel = kClientW - 16 - 5;
  const std::string note = "短いファイル（1000 バイト）　";
  std::map<std::string, std::string> bar{{"StatusBar1", note + save}};
  EXPECT_EQ(WaitShown(w, bar), bar);
  EXPECT_LE(fl_width((note + save).c_str()), panel) << "the status bar cuts " << note + save;
  // The marks go before the name and leave it most of the panel; the path
  // that no longer fits loses its middle, never its folder and name.
  Type(w, kAtt, "42");
  const std::string marks = "＊未書き込み　" + note;
  EXPECT_LE(fl_width(marks.c_str()), panel / 2) << marks;
  std::string shown;
  for (const auto end = xtest::Clock::now() + 5s; xtest::Clock::now() < end; std::this_thread::sleep_for(20ms)) {
    shown = Widgets(x.TextProperty(w, "_SAVEEDIT_WIDGETS").value_or(""))["StatusBar1"];
    if (shown.rfind(marks + "/", 0) == 0) break;
  }
  ASSERT_GT(fl_width((marks + save).c_str()), panel) << "the test's path is too short to be shortened";
  EXPECT_EQ(shown.rfind(marks + "/", 0), 0u) << shown;
  EXPECT_TRUE(shown.ends_with("…/data/savedata.dat")) << shown;
  EXPECT_LE(fl_width(shown.c_str()), panel) << shown;

  x.RequestClose(w);
  Box question = Message(p, "書き込みの確認");
  EXPECT_NE(question.text.find("まだ書き込んでいない変更があります。"), std::string::npos) << question.text;
  Answer(question, "Escape");
  EXPECT_TRUE(p.Running());
  EXPECT_EQ(WaitShown(w, {{"Edit4", "42"}}), (std::map<std::string, std::string>{{"Edit4", "42"}}));

  x.RequestClose(w);
  Choose(Message(p, "書き込みの確認"), "書き込まない");
  EXPECT_EQ(p.Wait(10s), 0);
  EXPECT_TRUE(ReadFile(save) == shortFile);
}

TEST_F(Editor, ExitAsksFirstAndNoKeepsTheEditorRunning) {
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, kExit);
  Box question = Message(p, "終了");
  EXPECT_EQ(question.text, "作業を終了しますか？");
  Answer(question, "Escape");
  EXPECT_TRUE(p.Running());
  EXPECT_TRUE(x.Exists(w));

  // Space on the button that has the focus presses it again.
  x.Key(w, "space");
  question = Message(p, "終了");
  x.Key(question.window, "Tab");  // to いいえ
  Answer(question, "Return");
  EXPECT_TRUE(p.Running());

  Click(w, kExit);
  Answer(Message(p, "終了"), "Return");  // はい has the focus
  EXPECT_EQ(p.Wait(10s), 0);
}

// 終了 with unsaved edits asks what the close box asks, its buttons named by
// what they do and the one that loses nothing taking Enter.
TEST_F(Editor, ExitWithUnsavedEditsOffersToWriteThemFirst) {
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, Slot(1));
  Load(p, w, "savedata.dat");
  Type(w, kAtt, "42");
  Click(w, kExit);
  Box question = Message(p, "書き込みの確認");
  EXPECT_NE(question.text.find("終了する前に"), std::string::npos) << question.text;
  EXPECT_EQ(ButtonsOf(question).captions, (std::vector<std::string>{"書き込む", "書き込まない", "キャンセル"}));
  EXPECT_EQ(ButtonsOf(question).focused, "書き込む");
  Answer(question, "Escape");
  EXPECT_TRUE(p.Running());
  EXPECT_TRUE(ReadFile(save) == original);

  Click(w, kExit);
  Answer(Message(p, "書き込みの確認"), "Return");
  const Box done = Message(p, "saveedit");
  EXPECT_EQ(done.text, "データを書き換えました。");
  Answer(done, "Return");
  EXPECT_EQ(p.Wait(10s), 0);
  Bytes expected = original;
  expected.at(static_cast<std::size_t>(*RecordOffset(1, 0) + 4)) = 42;
  EXPECT_TRUE(ReadFile(save) == expected);
}

// The game saves while the editor is open: the write asks before it puts
// anything over the newer file, and each answer does what it says, read
// from the widgets and the file: 重ねて書き込む writes only the player's Att onto the
// newer file, 読み込み直す loads the newer file and drops the edit, Escape leaves
// both as they are.
TEST_F(Editor, AFileTheGameChangedSinceTheLoadIsAskedAboutAtTheWrite) {
  const int32_t record = *RecordOffset(2, 0);
  Bytes newer = testsupport::PatternBytes(original.size(), 51);
  newer.at(static_cast<std::size_t>(record + 4)) = 30;  // the game's Att
  newer.at(static_cast<std::size_t>(record + 6)) = 12;  // and its Def
  Bytes merged = newer;
  merged.at(static_cast<std::size_t>(record + 4)) = 42;
  const auto gameSaves = [&] {
    testsupport::WriteFile(dir.file("data/game.tmp"), newer);
    fs::rename(dir.path() / "data" / "game.tmp", fs::path(save));
  };
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, Slot(2));
  Load(p, w, "savedata.dat");

  // Escape: nothing is written, the edit stays.
  Type(w, kAtt, "42");
  gameSaves();
  Click(w, kWrite);
  Box question = Message(p, "ファイルが書き換えられています");
  EXPECT_NE(question.text.find("ほかのプログラム"), std::string::npos) << question.text;
  Answer(question, "Escape");
  EXPECT_EQ(WaitShown(w, {{"Edit4", "42"}}), (std::map<std::string, std::string>{{"Edit4", "42"}}));
  EXPECT_TRUE(ReadFile(save) == newer);

  // 重ねて書き込む (Enter): the player's Att onto the newer file; its Def shows now.
  Click(w, kWrite);
  question = Message(p, "ファイルが書き換えられています");
  EXPECT_EQ(ButtonsOf(question).captions, (std::vector<std::string>{"重ねて書き込む", "読み込み直す", "キャンセル"}));
  EXPECT_EQ(ButtonsOf(question).focused, "重ねて書き込む");
  Answer(question, "Return");
  const Box done = Message(p, "saveedit");
  EXPECT_EQ(done.text.rfind("データを書き換えました。", 0), 0u) << done.text;
  Answer(done, "Return");
  EXPECT_TRUE(ReadFile(save) == merged) << "only Att of the shown record may be the player's";
  EXPECT_TRUE(ReadFile(dir.file("data/savedata.BAK")) == newer) << "the backup is the file the game left";
  const std::map<std::string, std::string> afterMerge{{"Edit4", "42"}, {"Edit5", "12"}};
  EXPECT_EQ(WaitShown(w, afterMerge), afterMerge);

  // いいえ: the newer file is loaded again and the edit is gone.
  Type(w, kAtt, "50");
  gameSaves();
  Click(w, kWrite);
  Choose(Message(p, "ファイルが書き換えられています"), "読み込み直す");
  const std::map<std::string, std::string> reloaded{{"Edit4", "30"}, {"Edit5", "12"}};
  EXPECT_EQ(WaitShown(w, reloaded), reloaded);
  EXPECT_TRUE(ReadFile(save) == newer);

  x.RequestClose(w);  // nothing unsaved: no question
  EXPECT_EQ(p.Wait(10s), 0);
}

// A save deleted or moved away since the load is asked about at the write:
// キャンセル does nothing and keeps the edit, 新しく作る (Enter) makes the
// file anew from the window's content (and, there being no old content, no
// backup).
TEST_F(Editor, ASaveMovedAwaySinceTheLoadIsAskedAboutAtTheWrite) {
  const int32_t record = *RecordOffset(2, 0);
  Bytes written = original;
  written.at(static_cast<std::size_t>(record + 4)) = 42;
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, Slot(2));
  Load(p, w, "savedata.dat");
  Type(w, kAtt, "42");
  fs::rename(fs::path(save), dir.path() / "data" / "moved.dat");

  Click(w, kWrite);
  Box question = Message(p, "ファイルがありません");
  EXPECT_NE(question.text.find("削除されたか、別の場所に移されています"), std::string::npos) << question.text;
  EXPECT_EQ(ButtonsOf(question).captions, (std::vector<std::string>{"新しく作る", "キャンセル"}));
  EXPECT_EQ(ButtonsOf(question).focused, "新しく作る");
  Choose(question, "キャンセル");
  EXPECT_EQ(WaitShown(w, {{"Edit4", "42"}}), (std::map<std::string, std::string>{{"Edit4", "42"}}));
  EXPECT_FALSE(fs::exists(fs::path(save)));

  Click(w, kWrite);
  Answer(Message(p, "ファイルがありません"), "Return");
  const Box done = Message(p, "saveedit");
  EXPECT_EQ(done.text.rfind("データを書き換えました。", 0), 0u) << done.text;
  Answer(done, "Return");
  EXPECT_TRUE(ReadFile(save) == written);
  EXPECT_FALSE(fs::exists(dir.path() / "data" / "savedata.BAK"));

  x.RequestClose(w);  // written: no question
  EXPECT_EQ(p.Wait(10s), 0);
}

// A file shorter than a save (a text file dropped by mistake) is lengthened
// only when the player says so; Enter keeps it as it is.
TEST_F(Editor, AShortFileIsLengthenedOnlyWhenThePlayerSaysSo) {
  const Bytes notes{'n', 'o', 't', 'e', 's', '\n'};
  testsupport::WriteFile(dir.file("data/notes.txt"), notes);
  Process p = StartWith({"notes.txt"});
  const Window w = MainWindow(p);
  Click(w, Slot(0));
  const std::size_t grown = static_cast<std::size_t>(*RecordOffset(0, 0) + 12);
  x.Key(w, "ctrl+s");
  Box question = Message(p, "短いファイルへの書き込み");
  EXPECT_NE(question.text.find("は 6 バイトで"), std::string::npos) << question.text;
  EXPECT_NE(question.text.find(std::to_string(grown) + " バイトのファイルになります"), std::string::npos) << question.text;
  EXPECT_EQ(ButtonsOf(question).captions, (std::vector<std::string>{"書き込む", "キャンセル"}));
  Answer(question, "Return");
  EXPECT_TRUE(ReadFile(dir.file("data/notes.txt")) == notes);
  EXPECT_FALSE(fs::exists(dir.file("data/notes.BAK")));

  x.Key(w, "ctrl+s");
  Choose(Message(p, "短いファイルへの書き込み"), "書き込む");
  Answer(Message(p, "saveedit"), "Return");
  EXPECT_EQ(ReadFile(dir.file("data/notes.txt")).size(), grown);
  EXPECT_TRUE(ReadFile(dir.file("data/notes.BAK")) == notes);
}

}  // namespace
