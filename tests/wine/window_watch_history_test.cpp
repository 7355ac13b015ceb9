// The window follows the game's saves, and the history window takes the
// first content back.
#include "wine/window_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

using namespace winetest;

// The game saves while the editor is open, and the window follows: read
// again with nothing unsaved, the player's edit kept and named when the
// game changed it too, a removed file told of.
TEST_F(WineWindow, TheWindowFollowsTheGamesSaves) {
  Copies({"followed"});
  const std::string save = data + "/followed/savedata.dat";
  Process p = Start({ZPath(save)});
  const Window editor = Editor(save);
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);
  const auto statusSays = [&](const std::string& text) {
    Shown got;
    Until([&] { return (got = Read()).status.find(text) != std::string::npos; },
          "the status bar says '" + got.status + "', not '" + text + "'");
    return got;
  };

  Bytes newer = original;
  newer[kAtt] = 31;
  WriteFile(save, newer);  // in place
  statusSays("読み込み直しました");
  ShowsRecord(2, 0, newer);

  Click(editor, kEditX, EditY(4));
  Replace(editor, 5, "7");  // Def, the player's, unsaved
  newer[kAtt] = 32;
  newer[kDef] = 33;
  WriteFile(data + "/followed/game.tmp", newer);
  fs::rename(data + "/followed/game.tmp", save);  // by rename
  const Shown both = statusSays("（重なる変更: ３ ザンベルク Ｄｅｆ）");
  EXPECT_EQ(both.status.rfind("＊未書き込み", 0), 0u) << both.status;
  ShowsEdit(5, "7");
  ShowsEdit(4, "31");

  fs::remove(save);
  statusSays("削除されたか、別の場所に移されました");
  Keys(editor, "Escape");
  Keys(editor, "alt+F4");
  Question("Tab Return");  // 書き込まない
  EXPECT_EQ(WaitExit(p), 0);
}

// Three writes, the history window: its list and the differences read back
// from the list boxes, the first content taken back and written.
TEST_F(WineWindow, TheHistoryWindowTakesTheFirstContentBack) {
  Copies({"history"});
  const std::string save = data + "/history/savedata.dat";
  // The history's folders of this save (from an earlier run too): named by
  // the origin file in them.
  const auto folders = [&] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(kWork + "/wineprefix/drive_c/users"))
      if (entry.path().filename() == "origin" && entry.path().parent_path().parent_path().filename() == "backups") {
        std::ifstream in(entry.path());
        const std::string origin((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (origin.find(name + "\\history\\savedata.dat") != std::string::npos) found.push_back(entry.path().parent_path());
      }
    return found;
  };
  for (const fs::path& folder : folders()) fs::remove_all(folder);
  Process p = Start({ZPath(save)});
  const Window editor = Editor(save);
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);
  for (int att : {11, 12, 13}) WriteAtt(editor, att, "written");
  const Bytes third = ReadFile(save);

  Keys(editor, "ctrl+h");
  const Window history = WaitWindow("^バックアップ履歴$");
  Shown got;
  Until([&] { return (got = Read("バックアップ履歴")).lists.size() == 2 && got.lists[0].size() == 3; },
        "the history window does not list three copies");
  EXPECT_EQ(got.chosen[0], 0);
  for (const std::string& line : got.lists[0]) EXPECT_TRUE(line.ends_with(" バイト\t1")) << line;
  Keys(history, "Down Down");
  Until([&] { return (got = Read("バックアップ履歴")).chosen.size() == 2 && got.chosen[0] == 2; },
        "the oldest copy is not chosen");
  EXPECT_EQ(got.lists[1], (std::vector<std::string>{"３\tザンベルク\tＡｔｔ\t4\t13"}));
  ShotWindow(history, "history");
  Click(history, 226 + 76, 368 + 12);  // この内容に戻す
  WaitGone(history);
  ShowsEdit(4, "4");
  Until([&] { return Read().status.rfind("＊未書き込み", 0) == 0; }, "the copy taken back is not unsaved");
  EXPECT_TRUE(ReadFile(save) == third) << "written before ファイル書き込み";

  Click(editor, kButtonX, ButtonY(kWrite));
  Answer("^saveedit$", "Return", "restored", "データを書き換えました");
  EXPECT_TRUE(ReadFile(save) == original);
  // The history now holds the third write's content as its newest, four in all.
  std::vector<fs::path> kept;
  for (const fs::path& folder : folders())
    for (const auto& copy : fs::directory_iterator(folder))
      if (copy.path().extension() == ".dat") kept.push_back(copy.path());
  std::sort(kept.begin(), kept.end());
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_TRUE(ReadFile(kept.back().string()) == third);

  Keys(editor, "ctrl+h");
  const Window again = WaitWindow("^バックアップ履歴$");
  Keys(again, "Escape");
  WaitGone(again);
  Keys(editor, "alt+F4");  // nothing unsaved: no question
  EXPECT_EQ(WaitExit(p), 0);
}

}  // namespace
