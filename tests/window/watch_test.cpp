// The editor follows its file: the game's saves reach the window as they
// happen, in place, by a rename, over unsaved edits, and by removing it.
#include "window/editor_fixture.h"

namespace {

using namespace windowtest;

// A "game" saves while the editor is open: in place, by a rename over the
// file, with the player's edits unsaved, and by removing it. The window
// follows, read back from its widgets.
TEST_F(Editor, TheGamesSavesReachTheWindowAsTheyHappen) {
  Process p = StartWith({"savedata.dat"});
  const Window w = MainWindow(p);
  Click(w, Slot(2));
  const auto record = [&](const Bytes& b) { return RecordOf(b, 2, 0); };
  EXPECT_EQ(WaitShown(w, record(original)), record(original));
  const auto statusHas = [&](const std::string& text) {
    return [text](std::map<std::string, std::string>& shown) {
      return shown["StatusBar1"].find(text) != std::string::npos;
    };
  };
  const std::string reread = "にファイルがほかのプログラムに書き換えられたため、読み込み直しました";

  Bytes newer = original;
  newer.at(static_cast<std::size_t>(*RecordOffset(2, 0) + 4)) = 31;
  testsupport::WriteFile(save, newer);  // in place
  auto shown = WaitWidgets(x, w, statusHas(reread));
  EXPECT_NE(shown["StatusBar1"].find(reread), std::string::npos) << shown["StatusBar1"];
  EXPECT_EQ(WaitShown(w, record(newer)), record(newer));

  Type(w, kDef, "7");  // the player's, unsaved, the focus in the box
  newer.at(static_cast<std::size_t>(*RecordOffset(2, 0) + 4)) = 32;
  newer.at(static_cast<std::size_t>(*RecordOffset(2, 0) + 6)) = 33;
  testsupport::WriteFile(dir.file("data/game.tmp"), newer);
  fs::rename(dir.path() / "data" / "game.tmp", fs::path(save));  // by rename
  shown = WaitWidgets(x, w, statusHas("重なる変更"));
  EXPECT_EQ(shown["StatusBar1"].rfind("＊未書き込み　", 0), 0u) << shown["StatusBar1"];
  EXPECT_NE(shown["StatusBar1"].find("（重なる変更: ３ ザンベルク Ｄｅｆ）"), std::string::npos) << shown["StatusBar1"];
  EXPECT_EQ(shown["Edit5"], "7");
  EXPECT_EQ(shown["Edit4"], "31") << "replaced while edits were unsaved";

  fs::remove(fs::path(save));
  shown = WaitWidgets(x, w, statusHas("にファイルが削除されたか、別の場所に移されました"));
  EXPECT_NE(shown["StatusBar1"].find("削除されたか"), std::string::npos) << shown["StatusBar1"];
  EXPECT_EQ(shown["Edit5"], "7");
  Click(w, kWrite);  // asks whether to make the file anew
  Choose(Message(p, "ファイルがありません"), "キャンセル");
}

}  // namespace
