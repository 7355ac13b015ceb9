// Writing the save: a typical edit, a file another program changed since
// the load, a backup that cannot be made, a write that fails, a short file,
// and what the status bar tells of the edits and the write.
#include "editor/unit1_fixture.h"

#include <cctype>
#include <filesystem>

#if !defined(_WIN32)
#include <csignal>
#include <sys/resource.h>

#include "support/child.h"
#endif

namespace {

using namespace unit1test;

TEST_F(EditorWindow, TypicalEdit) {
  auto d = Open(2);
  d.Type("Edit4", "42");
  d.SelectTab("TabControl1", 3);  // stores slot 3 tab 0 into the image
  EXPECT_EQ(Boxes(), Shown(original, 2, 3));
  d.Type("Edit7", "9");
  d.SelectTab("TabControl1", 0);
  EXPECT_EQ(Screen(form->Edit4).Text, "42");  // shown again from the image
  d.Type("Edit4", "50");
  d.Click("Button2");
  EXPECT_EQ(Screen(form->Edit4).Text, "42");  // clear throws the typing away

  Mark();
  Write();
  EXPECT_EQ(Log(), (Texts{"call Button3.OnClick", "message データを書き換えました。"}));
  EXPECT_EQ(ws.Messages().back().Caption, "saveedit");
  EXPECT_EQ(ws.Messages().back().Buttons, MB_OK);
  Bytes expected = original;
  expected[static_cast<std::size_t>(At(2, 0, 4))] = 42;
  expected[static_cast<std::size_t>(At(2, 3, 11))] = 9;
  EXPECT_EQ(testsupport::ReadFile(save), expected);  // Level -1 and the other bytes kept exactly
  EXPECT_EQ(testsupport::ReadFile(dir.file("savedata.BAK")), original);
}

// After a write the status bar says when, and names the backup, before the
// file's name.
TEST_F(EditorWindow, AfterAWriteTheStatusBarSaysWhenAndNamesTheBackup) {
  Open(2);
  Write();
  const std::string status = StatusText();
  const std::string after = "に書き込みました（バックアップ: savedata.BAK） " + save;
  ASSERT_EQ(status.size(), 9 + after.size()) << status;
  EXPECT_EQ(status.substr(9), after);
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(status[i]))) << status;
  EXPECT_EQ(status.substr(2, 1) + status.substr(5, 1), "::") << status;
}

// The status bar tells whether anything typed or stored is not written
// yet; the caption stays the window's name.
TEST_F(EditorWindow, TheStatusBarSaysWhetherEditsAreUnsaved) {
  auto d = Open(0, WithValidRecord(original, 0, 0));  // Att may be typed back
  const std::string att = "1";
  const struct {
    const char* step;
    std::function<void()> act;
    bool unsaved;
  } steps[] = {
      {"typed", [&] { d.Type("Edit4", "42"); }, true},
      {"typed back", [&] { d.Type("Edit4", " " + att); }, false},
      {"not a number", [&] { d.Type("Edit4", "4x"); }, true},
      {"cleared", [&] { d.Click("Button2"); }, false},
      {"stored by a switch", [&] { d.Type("Edit4", "42"); d.SelectTab("TabControl1", 1); }, true},
      {"stored back", [&] { d.SelectTab("TabControl1", 0); d.Type("Edit4", att); d.SelectTab("TabControl1", 1); }, false},
      {"typed again", [&] { d.Type("Edit5", "9"); }, true},
      {"written", [&] { Write(); }, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    step.act();
    EXPECT_EQ(WithoutWriteNote(StatusText()), (step.unsaved ? kUnsaved : "") + save);
    EXPECT_EQ(Screen(form).Text, "ヴェルノア");
  }
}

// The game saves while the editor is open: a write never puts the image's
// old bytes back over the newer file. The player is asked, and chooses to
// put only what they changed onto the newer file, to load the newer file
// and drop their edits, or to do nothing.
TEST_F(EditorWindow, AFileChangedSinceTheLoadIsAskedAboutBeforeAWrite) {
  Bytes newer = testsupport::PatternBytes(original.size(), 77);
  newer[static_cast<std::size_t>(At(2, 0, 8))] = 1;   // the game's Level of the record shown
  newer[static_cast<std::size_t>(At(2, 0, 4))] = 30;  // and its Att, which the player changes too
  Bytes merged = newer;
  merged[static_cast<std::size_t>(At(2, 0, 4))] = 42;
  merged[static_cast<std::size_t>(At(2, 3, 11))] = 9;
  const struct {
    const char* answer;  // the button chosen
    bool asked;
    const Bytes& file;  // on disk afterwards
    const char* att;    // what the Att box shows afterwards
    const char* level;
    bool unsaved;
  } cases[] = {
      {"重ねて書き込む", true, merged, "42", "1", false},
      {"読み込み直す", true, newer, "30", "1", false},
      {"キャンセル", true, newer, "42", "-1", true},
  };
  const std::string question = "ファイルが書き換えられています";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    testsupport::WriteFile(save, original);
    std::filesystem::remove(testsupport::Utf8Path(dir.file("savedata.BAK")));
    auto d = Open(2);
    d.SelectTab("TabControl1", 3);
    d.Type("Edit7", "9");
    d.SelectTab("TabControl1", 0);  // Mov of tab 3 stored into the image
    d.Type("Edit4", "42");          // Att typed, still in its box
    testsupport::WriteFile(dir.file("game.tmp"), newer);
    std::filesystem::rename(testsupport::Utf8Path(dir.file("game.tmp")), testsupport::Utf8Path(save));
    ws.ClearMessages();
    ws.AnswerQuestion(c.answer);
    Write();
    ASSERT_FALSE(ws.Messages().empty());
    EXPECT_EQ(ws.Messages()[0].Caption, question);
    EXPECT_EQ(ws.Messages()[0].Choices, (std::vector<std::string>{"重ねて書き込む", "読み込み直す", "キャンセル"}));
    EXPECT_EQ(ws.Messages()[0].Default, "重ねて書き込む");
    EXPECT_EQ(testsupport::ReadFile(save), c.file);
    EXPECT_EQ(Screen(form->Edit4).Text, c.att);
    EXPECT_EQ(Screen(form->Edit1).Text, c.level);
    EXPECT_EQ(StatusText().rfind("＊未書き込み", 0) == 0, c.unsaved) << StatusText();
    if (c.answer == std::string("重ねて書き込む")) {
      // The backup is the file as the game left it.
      EXPECT_EQ(testsupport::ReadFile(dir.file("savedata.BAK")), newer);
      EXPECT_EQ(ws.Messages().back().Text.rfind("データを書き換えました。", 0), 0u);
    } else {
      EXPECT_FALSE(testsupport::FileExists(dir.file("savedata.BAK")));
      EXPECT_EQ(ws.Messages().size(), 1u);
    }
  }

  // The same bytes written again by another program: nothing to ask.
  ws.AnswerQuestion("書き込まない");  // the cancelled edits go
  Load(save);
  testsupport::WriteFile(dir.file("game.tmp"), newer);
  std::filesystem::rename(testsupport::Utf8Path(dir.file("game.tmp")), testsupport::Utf8Path(save));
  Driver().Type("Edit5", "7");
  ws.ClearMessages();
  Write();
  ASSERT_EQ(ws.Messages().size(), 1u);
  EXPECT_EQ(ws.Messages()[0].Text, "データを書き換えました。");
}

// A file shorter than the last record loads, and the status bar says so
// before the file's name (which a long path may cut); a save file's length
// has no such note. The note follows the file as writes lengthen it.
TEST_F(EditorWindow, TheStatusBarTellsAShortFileFromASaveFile) {
  const struct {
    std::size_t size;
    bool isShort;
  } cases[] = {{1000, true}, {9840, false}, {0, true}, {12000, false}, {9839, true}};
  auto d = Driver();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    testsupport::WriteFile(save, testsupport::PatternBytes(c.size, 5));
    Load(save);
    EXPECT_EQ(StatusText(), c.isShort ? "短いファイル（" + std::to_string(c.size) + " バイト）　" + save : save);
  }
  EXPECT_TRUE(ws.Messages().empty());

  // A 1,000-byte file stays short when records of slot ２ lengthen it.
  // Looking at a record beyond its end stores its zeros on the way out, but
  // leaves nothing unsaved.
  testsupport::WriteFile(save, testsupport::PatternBytes(1000, 5));
  Load(save);
  d.SelectRadio("RadioGroup1", 1);
  d.SelectTab("TabControl1", 6);
  d.SelectTab("TabControl1", 0);
  EXPECT_EQ(StatusText(), "短いファイル（1000 バイト）　" + save);
  d.Type("Edit1", "2");
  EXPECT_EQ(StatusText(), kUnsaved + "短いファイル（1000 バイト）　" + save);
  // The write asks first, naming both lengths; Enter and Escape write
  // nothing.
  const int32_t grown = At(1, 6, 12);
  Write();
  ASSERT_EQ(ws.Messages().size(), 1u);
  EXPECT_EQ(ws.Messages()[0].Caption, "短いファイルへの書き込み");
  EXPECT_EQ(ws.Messages()[0].Text, "ファイル \"" + save + "\" は 1000 バイトで、セーブデータ（9840 バイト）より短いファイルです。\n"
                                   "書き込むと、" + std::to_string(grown) + " バイトのファイルになります。\n"
                                   "セーブデータでないファイルなら、書き込まないで下さい。");
  EXPECT_EQ(ws.Messages()[0].Choices, (std::vector<std::string>{"書き込む", "キャンセル"}));
  EXPECT_EQ(ws.Messages()[0].Default, "キャンセル");
  EXPECT_EQ(testsupport::ReadFile(save), testsupport::PatternBytes(1000, 5));
  EXPECT_FALSE(testsupport::FileExists(dir.file("savedata.BAK")));
  EXPECT_EQ(StatusText(), kUnsaved + "短いファイル（1000 バイト）　" + save);
  ws.AnswerQuestion("書き込む");
  Write();
  EXPECT_EQ(testsupport::ReadFile(save).size(), static_cast<std::size_t>(grown));
  EXPECT_EQ(WithoutWriteNote(StatusText()), "短いファイル（" + std::to_string(grown) + " バイト）　" + save);

  // A 9,839-byte file grows by the one byte of Mov of slot ８, tab ８ and
  // has a save file's length then.
  testsupport::WriteFile(save, testsupport::PatternBytes(9839, 5));
  Load(save);
  d.SelectTab("TabControl1", 7);
  d.SelectRadio("RadioGroup1", 7);
  d.Type("Edit7", "6");
  ws.ClearMessages();
  ws.AnswerQuestion("書き込む");
  Write();
  EXPECT_EQ(ws.Messages().front().Caption, "短いファイルへの書き込み");
  Bytes expected = testsupport::PatternBytes(9839, 5);
  expected.push_back(6);
  EXPECT_EQ(testsupport::ReadFile(save), expected);
  EXPECT_EQ(WithoutWriteNote(StatusText()), save);

  // A file of a save file's length is written without a question.
  d.Type("Edit7", "7");
  ws.ClearMessages();
  Write();
  ASSERT_EQ(ws.Messages().size(), 1u);
  EXPECT_EQ(ws.Messages()[0].Text, "データを書き換えました。");
}

#if !defined(_WIN32)

// The backup strips blanks at a name's ends: for "savedata.dat " it would
// copy savedata.dat, another file, while the edits went to the first.
TEST_F(EditorWindow, ANameWithBlanksAtItsEndIsNotWrittenWithAnotherFilesBackup) {
  const std::string spaced = save + " ";
  const Bytes other = testsupport::PatternBytes(original.size(), 7);
  testsupport::WriteFile(spaced, other);
  auto d = Driver();
  d.SelectRadio("RadioGroup1", 0);
  Load(spaced);
  d.Type("Edit4", "42");
  Mark();
  Write();
  EXPECT_EQ(Log(), (Texts{"call Edit4.OnExit", "call Button3.OnClick",
                          "message ファイル名の前後に空白か制御文字があるため、バックアップを作れません。書き込みませんでした。"}));
  EXPECT_EQ(testsupport::ReadFile(spaced), other);
  EXPECT_EQ(testsupport::ReadFile(save), original);
  EXPECT_FALSE(testsupport::FileExists(dir.file("savedata.BAK")));
}

#endif

TEST_F(EditorWindow, AFailedBackupStopsTheWriteAndKeepsTheEdits) {
  std::filesystem::create_directory(testsupport::Utf8Path(dir.file("savedata.BAK")));  // fails for root too
  auto d = Open(0);
  d.Type("Edit4", "42");
  d.SelectTab("TabControl1", 1);
  d.Type("Edit4", "43");
  Mark();
  Write();
  EXPECT_EQ(Log(), (Texts{"call Edit4.OnExit", "call Button3.OnClick",
                          "message バックアップ処理でエラーが発生しました。\nファイル \"" + dir.file("savedata.BAK") +
                              "\" を作成できません。フォルダが指定されています。"}));
  EXPECT_EQ(ws.Messages().back().Caption, "saveedit");
  EXPECT_EQ(testsupport::ReadFile(save), original);

  std::filesystem::remove(testsupport::Utf8Path(dir.file("savedata.BAK")));
  Write();
  EXPECT_EQ(ws.Messages().back().Text, "データを書き換えました。");
  Bytes expected = original;
  expected[static_cast<std::size_t>(At(0, 0, 4))] = 42;
  expected[static_cast<std::size_t>(At(0, 1, 4))] = 43;
  EXPECT_EQ(testsupport::ReadFile(save), expected);
  EXPECT_EQ(testsupport::ReadFile(dir.file("savedata.BAK")), original);
}

#if !defined(_WIN32)

// A write that fails changes nothing, its backup included: the room of the
// new backup and the new save is reserved before either is replaced, so a
// size limit met by the save leaves the old backup as it was.
TEST_F(EditorWindow, AFailedWriteLeavesTheSaveAndTheOldBackupAsTheyWere) {
  const Bytes shortFile = testsupport::PatternBytes(1000, 3);
  const Bytes oldBackup = testsupport::PatternBytes(1000, 9);
  testsupport::WriteFile(save, shortFile);
  testsupport::WriteFile(dir.file("savedata.BAK"), oldBackup);
  auto d = Open(1);  // records beyond the end: the image grows
  d.Type("Edit4", "42");

  // In a child process, so that the lowered file size limit never reaches
  // the test runner.
  const int status = testsupport::ExitCodeInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit keep{};
    getrlimit(RLIMIT_FSIZE, &keep);
    rlimit limit = keep;
    limit.rlim_cur = 1200;
    setrlimit(RLIMIT_FSIZE, &limit);
    ws.AnswerQuestion("書き込む");  // the short file may grow
    Write();
    setrlimit(RLIMIT_FSIZE, &keep);
    if (testsupport::ReadFile(save) != shortFile) return 2;
    if (testsupport::ReadFile(dir.file("savedata.BAK")) != oldBackup) return 3;
    if (ws.Messages().size() != 2 || ws.Messages()[1].Text.find(save) == std::string::npos) return 4;
    ws.AnswerQuestion("書き込む");
    Write();
    return ws.Messages().size() == 4 && ws.Messages()[3].Text == "データを書き換えました。" ? 0 : 5;
  });
  ASSERT_EQ(status, 0) << "2: the failed write changed the save; 3: it replaced the old backup; "
                          "4: it did not say why naming the save; 5: the next write did not happen";

  Bytes expected = shortFile;
  expected.resize(static_cast<std::size_t>(At(1, 0, 12)), 0);
  expected[static_cast<std::size_t>(At(1, 0, 4))] = 42;
  EXPECT_EQ(testsupport::ReadFile(save), expected);
  EXPECT_EQ(testsupport::ReadFile(dir.file("savedata.BAK")), shortFile);
}

#endif

}  // namespace
