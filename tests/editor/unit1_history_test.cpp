// The backup history: every write keeps the content before it, a failed
// copy does not stop the write, the history window takes a copy back, and
// only the newest copies are kept.
#include "editor/unit1_fixture.h"

#include <filesystem>

#include "savecore/backuphistory.h"

namespace {

using namespace unit1test;

TEST_F(EditorWindow, EveryWriteKeepsTheContentBeforeItInTheHistoryAndARepeatOnce) {
  auto d = Open(0);
  Bytes first = original, second = original;
  first[static_cast<std::size_t>(At(0, 0, 4))] = 42;
  second[static_cast<std::size_t>(At(0, 0, 4))] = 43;
  d.Type("Edit4", "42");
  Write();
  d.Type("Edit4", "43");
  Write();
  EXPECT_EQ(History(), (std::vector<Bytes>{first, original}));
  // The same content backed up twice: in the history once.
  Write();
  Write();
  EXPECT_EQ(testsupport::ReadFile(save), second);
  EXPECT_EQ(testsupport::ReadFile(dir.file("savedata.BAK")), second);
  EXPECT_EQ(History(), (std::vector<Bytes>{second, first, original}));
  EXPECT_TRUE(StatusText().ends_with("） " + save)) << StatusText();
}

TEST_F(EditorWindow, AFailedHistoryCopyDoesNotStopTheWriteAndTheStatusBarSaysSo) {
  const std::string root = TBackUpHistory::DefaultRoot().str();
  std::filesystem::create_directories(testsupport::Utf8Path(root).parent_path());
  testsupport::WriteFile(root, {1});  // a file where the folder should be: fails for root too
  auto d = Open(0);
  d.Type("Edit4", "42");
  Mark();
  Write();
  EXPECT_EQ(Log(), (Texts{"call Edit4.OnExit", "call Button3.OnClick", "message データを書き換えました。"}));
  Bytes expected = original;
  expected[static_cast<std::size_t>(At(0, 0, 4))] = 42;
  EXPECT_EQ(testsupport::ReadFile(save), expected);
  EXPECT_EQ(testsupport::ReadFile(dir.file("savedata.BAK")), original);
  EXPECT_EQ(StatusText(), "バックアップ履歴にコピーできませんでした。同じ名前のファイルが既にあります。");

  // Once the history can take copies again, the status bar tells of the
  // write and names the file.
  std::filesystem::remove(testsupport::Utf8Path(root));
  Write();
  EXPECT_TRUE(StatusText().ends_with("） " + save)) << StatusText();
  EXPECT_EQ(History(), (std::vector<Bytes>{expected}));
}

// Three writes, the history window, the first content taken back and
// written: the file is that content, and the history holds the one before.
TEST_F(EditorWindow, TheHistoryWindowTakesACopyBackAsUnsavedEdits) {
  Driver().Key(scCtrl | 'H');  // no file yet: no history
  EXPECT_FALSE(Screen(form->Button7).Enabled);
  EXPECT_TRUE(ws.Messages().empty());
  auto d = Open(0);
  EXPECT_TRUE(Screen(form->Button7).Enabled);
  std::vector<Bytes> written;
  for (int att = 1; att <= 3; ++att) {
    d.Type("Edit4", std::to_string(att));
    Write();
    written.push_back(testsupport::ReadFile(save));
  }
  ASSERT_EQ(History(), (std::vector<Bytes>{written[1], written[0], original}));
  const std::string oldAtt = std::to_string(static_cast<int8_t>(original[static_cast<std::size_t>(At(0, 0, 4))]));

  // With something unsaved, the question first: キャンセル keeps it.
  d.Type("Edit5", "7");
  for (const std::string answer : {"キャンセル", "戻す"}) {
    ws.WhileModal([&](TForm& history) {
      headless::THeadlessDriver h(history);
      const auto& copies = ws.Shown(*history.Find<TListBox>("ListBox1")).Items;
      ASSERT_EQ(copies.size(), 3u);
      for (const std::string& line : copies) EXPECT_TRUE(line.ends_with(" バイト\t2")) << line;  // Att and Def
      h.SelectItem("ListBox1", 2);
      EXPECT_EQ(ws.Shown(*history.Find<TListBox>("ListBox2")).Items,
                (Texts{"１\tザンベルク\tＡｔｔ\t" + oldAtt + "\t3",
                       "１\tザンベルク\tＤｅｆ\t" +
                           std::to_string(static_cast<int8_t>(original[static_cast<std::size_t>(At(0, 0, 6))])) +
                           "\t7"}));
      h.Click("Button1");
    });
    ws.AnswerQuestion(answer);
    ws.ClearMessages();
    d.Key(scCtrl | 'H');
    ASSERT_EQ(ws.Messages().size(), 1u);
    EXPECT_EQ(ws.Messages()[0].Caption, "バックアップの内容に戻す");
    EXPECT_EQ(ws.Messages()[0].Choices, (std::vector<std::string>{"戻す", "キャンセル"}));
    EXPECT_EQ(ws.Messages()[0].Default, "キャンセル");
    EXPECT_EQ(Screen(form->Edit5).Text, answer == "戻す" ? Shown(original, 0, 0)[4] : "7");
  }
  EXPECT_EQ(Boxes(), Shown(original, 0, 0));
  EXPECT_EQ(StatusText().rfind(kUnsaved, 0), 0u) << StatusText();
  EXPECT_NE(StatusText().find("のバックアップの内容に戻しました"), std::string::npos) << StatusText();
  EXPECT_EQ(testsupport::ReadFile(save), written[2]) << "written before ファイル書き込み";

  Write();
  EXPECT_EQ(testsupport::ReadFile(save), original);
  EXPECT_EQ(History(), (std::vector<Bytes>{written[2], written[1], written[0], original}));
}

TEST_F(EditorWindow, TheHistoryKeepsTheNewestCopiesOfASave) {
  auto d = Open(0);
  const std::size_t copies = TBackUpHistory::DefaultMaxCopies;
  for (std::size_t i = 1; i <= copies + 1; ++i) {
    d.Type("Edit4", std::to_string(i));
    Write();
  }
  const std::vector<Bytes> history = History();
  ASSERT_EQ(history.size(), copies);
  // The newest holds the value of the write before the last; the original went first.
  EXPECT_EQ(history.front()[static_cast<std::size_t>(At(0, 0, 4))], copies);
  EXPECT_EQ(history.back()[static_cast<std::size_t>(At(0, 0, 4))], 1);
}

}  // namespace
