// Following the file while it is open: the game's save read again, unsaved
// edits kept and what both changed named, a file removed or moved away.
#include "editor/unit1_fixture.h"

#include <filesystem>

namespace {

using namespace unit1test;

// Nothing unsaved: the game's save is read again at once, the window on the
// same slot, tab and box.
TEST_F(EditorWindow, TheGamesSaveIsReadAgainWhenNothingIsUnsaved) {
  for (const bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "written in place" : "renamed over");
    testsupport::WriteFile(save, original);
    auto d = Open(2);
    d.SelectTab("TabControl1", 3);
    d.Click("Edit4");
    Bytes newer = original;
    newer[static_cast<std::size_t>(At(2, 3, 4))] = 31;
    newer[static_cast<std::size_t>(At(2, 3, 8))] = 2;
    newer[static_cast<std::size_t>(At(6, 1, 0))] = 77;
    GameSaves(newer, inPlace);
    EXPECT_EQ(Boxes(), Shown(newer, 2, 3));
    EXPECT_EQ(Screen(form->RadioGroup1).ItemIndex, 2);
    EXPECT_EQ(Screen(form->TabControl1).TabIndex, 3);
    EXPECT_EQ(ws.Focused(), form->Edit4);
    const std::string status = StatusText();
    EXPECT_EQ(status.find(" にファイルがほかのプログラムに書き換えられたため、読み込み直しました " + save), 8u) << status;

    // A write then goes over the newer file without asking, and the same
    // bytes saved again by the game are no change.
    d.Type("Edit5", "9");
    ws.ClearMessages();
    Write();
    ASSERT_EQ(ws.Messages().size(), 1u);
    EXPECT_EQ(ws.Messages()[0].Text, "データを書き換えました。");
    newer[static_cast<std::size_t>(At(2, 3, 6))] = 9;
    EXPECT_EQ(testsupport::ReadFile(save), newer);
    const std::string written = StatusText();
    GameSaves(newer, inPlace);
    EXPECT_EQ(StatusText(), written);
    Load(save);
  }
}

// Unsaved edits stay; the status bar names what the game changed of what
// the player changed too, and the write asks as before.
TEST_F(EditorWindow, UnsavedEditsStayAndTheStatusBarNamesWhatBothChanged) {
  auto d = Open(2);
  d.SelectTab("TabControl1", 1);
  d.Type("Edit5", "8");
  d.SelectTab("TabControl1", 0);  // Def of ミルダ stored into the image
  d.Type("Edit4", "42");          // Att typed, still in its box
  Bytes newer = original;
  newer[static_cast<std::size_t>(At(5, 5, 9))] = 3;  // nothing of the player's
  GameSaves(newer, false);
  EXPECT_EQ(Screen(form->Edit4).Text, "42");
  std::string status = StatusText();
  EXPECT_EQ(status.rfind(kUnsaved, 0), 0u) << status;
  EXPECT_EQ(status.find(" にファイルがほかのプログラムに書き換えられました（重なる変更: なし） " + save),
            kUnsaved.size() + 8)
      << status;

  newer[static_cast<std::size_t>(At(2, 0, 4))] = 30;
  newer[static_cast<std::size_t>(At(2, 1, 6))] = 30;
  GameSaves(newer, true);
  status = StatusText();
  EXPECT_NE(status.find("（重なる変更: ３ ザンベルク Ａｔｔ、３ ミルダ Ｄｅｆ） "), std::string::npos) << status;
  EXPECT_EQ(Screen(form->Edit4).Text, "42");

  ws.ClearMessages();
  Write();  // cancelled: unscripted
  ASSERT_FALSE(ws.Messages().empty());
  EXPECT_EQ(ws.Messages()[0].Caption, "ファイルが書き換えられています");
  EXPECT_EQ(testsupport::ReadFile(save), newer);
}

TEST_F(EditorWindow, AFileRemovedOrMovedAwayIsToldOf) {
  for (const bool removed : {true, false}) {
    SCOPED_TRACE(removed ? "removed" : "moved away");
    testsupport::WriteFile(save, original);
    Open(0);
    if (removed) std::filesystem::remove(testsupport::Utf8Path(save));
    else std::filesystem::rename(testsupport::Utf8Path(save), testsupport::Utf8Path(dir.file("moved.dat")));
    Settle();
    EXPECT_EQ(StatusText().find(" にファイルが削除されたか、別の場所に移されました " + save), 8u) << StatusText();
    EXPECT_EQ(Boxes(), Shown(original, 0, 0));
    // The next write asks whether to make the file anew.
    Driver().Type("Edit4", "5");
    ws.ClearMessages();
    Write();
    ASSERT_FALSE(ws.Messages().empty());
    EXPECT_EQ(ws.Messages()[0].Caption, "ファイルがありません");
    ws.AnswerQuestion("書き込まない");  // the next load drops the edit
  }
}

// The window's own write is no change on disk to tell of.
TEST_F(EditorWindow, TheWindowsOwnWriteIsNoOutsideChange) {
  auto d = Open(0);
  d.Type("Edit4", "42");
  Write();
  const std::string status = StatusText();
  Settle();
  EXPECT_EQ(StatusText(), status);
  EXPECT_NE(status.find("に書き込みました"), std::string::npos) << status;
}

}  // namespace
