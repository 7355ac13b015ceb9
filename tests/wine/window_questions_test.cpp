// The questions before something would be lost or overwritten: Alt+F4, 終了
// and the session's end with unsaved edits, the game's save since the load,
// a short file; the keys and a drop on the way.
#include "wine/window_fixture.h"

#include <cstdlib>

namespace {

using namespace winetest;

// Ctrl+S writes from an edit box, F1 opens the help, Ctrl+O the dialog; a
// file dropped onto the window (XDND, which Wine turns into WM_DROPFILES)
// opens too; Alt+F4 with unsaved edits asks, and without them closes.
TEST_F(WineWindow, KeysADropAndAltF4WithUnsavedEdits) {
  Copies({"given", "dropped"});
  Process p = Start({ZPath(data + "/given/savedata.dat")});
  const Window editor = Editor(data + "/given/savedata.dat");
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);

  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "45");
  Keys(editor, "ctrl+s");
  Answer("^Saveedit$", "Return", "ctrl-s", "データを書き換えました");
  CheckAtt("given/savedata.dat", 45);
  Keys(editor, "F1");
  const Window help = WaitWindow("ヘルプ$");
  Keys(help, "Escape");
  WaitGone(help);
  gX->Xdotool({"windowmove", std::to_string(editor), "100", "150"});  // away from the screen's centre
  Until([&] { return Lines(Wine({kReadWidgets, "ヴェルノア", "--origin"}).out) == std::vector<std::string>{"origin 100 150"}; },
        "the editor did not move");
  Keys(editor, "ctrl+o");
  const Window dialog = WaitWindow("^ファイルを開く$");
  Shot("ctrl-o");
  // Centred over the editor, whose window test put it off the screen's
  // centre: the two client areas share their middle.
  {
    const auto e = gX->GeometryOf(editor), d = gX->GeometryOf(dialog);
    EXPECT_LE(std::abs(d.x + d.width / 2 - (e.x + e.width / 2)), 4) << d.x << "+" << d.width << " over " << e.x << "+" << e.width;
    EXPECT_LE(std::abs(d.y + d.height / 2 - (e.y + e.height / 2)), 4) << d.y << "+" << d.height << " over " << e.y << "+" << e.height;
  }
  Keys(dialog, "Escape");
  WaitGone(dialog);

  ASSERT_EQ(xtest::Run({kXdndDrop, std::to_string(editor), "300", "200", "file://" + data + "/dropped/savedata.dat\r\n"},
                       {})
                .exitCode,
            0)
      << "the drop was not taken";
  StatusNames(data + "/dropped/savedata.dat");
  Shot("dropped");
  WriteAtt(editor, 44, "dropped-written");
  CheckAtt("dropped/savedata.dat", 44);
  CheckAtt("given/savedata.dat", 45);

  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "60");
  Keys(editor, "alt+F4");
  Question("Escape");
  EXPECT_TRUE(p.Running()) << "the editor ended after Escape";
  Click(editor, kButtonX, ButtonY(kExit));  // 終了 asks the same with unsaved edits
  Question("Escape");
  EXPECT_TRUE(p.Running()) << "the editor ended after Escape";
  Keys(editor, "alt+F4");
  Question("Tab Return");  // 書き込まない
  EXPECT_EQ(WaitExit(p), 0);
  CheckAtt("dropped/savedata.dat", 44);
}

// The session ends (log off, shut down; here wineboot --end-session) over
// unsaved edits: the editor asks first, as its close box does. Escape keeps
// the edits and the session; はい writes them, and the editor ends.
TEST_F(WineWindow, TheSessionsEndAsksAboutUnsavedEditsFirst) {
  Process p = Start({ZPath(data + "/savedata.dat")});
  const Window editor = Editor(data + "/savedata.dat");
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);
  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "45");
  const auto endSession = [&] {
    return Process({"sh", "-c", "exec wine wineboot --end-session </dev/null >>" + Shell(kWork + "/program.log") + " 2>&1"},
                   {}, data);
  };

  Process refused = endSession();
  Question("Escape");
  EXPECT_NE(WaitExit(refused, 60s), 0) << "the session ended over the unsaved edits";
  EXPECT_TRUE(p.Running());
  ShowsEdit(4, "45");
  EXPECT_TRUE(ReadFile(data + "/savedata.dat") == original);

  Process ended = endSession();
  Question("Return");  // はい
  Answer("^saveedit$", "Return", "session-written", "データを書き換えました");
  EXPECT_EQ(WaitExit(p), 0);
  EXPECT_EQ(WaitExit(ended, 60s), 0);
  CheckAtt("savedata.dat", 45);
}

// The game saves while the editor is open: the write asks first, and each
// answer does what it says: Escape writes nothing, 重ねて書き込む writes only
// the value typed onto the game's file, 読み込み直す loads the game's file and
// drops the edit.
TEST_F(WineWindow, TheGameSavesWhileTheEditorIsOpen) {
  Copies({"changed"});
  // The game replaces the file, as games do, by a newer one: the original
  // with that Att and Def in the record of slot ３, and another byte
  // changed too.
  const auto game = [&](int att, int def) {
    Bytes b = original;
    b[kAtt] = static_cast<uint8_t>(att);
    b[kDef] = static_cast<uint8_t>(def);
    b[100] ^= 0x5A;
    return b;
  };
  const auto gameSaves = [&](int att, int def) {
    WriteFile(data + "/changed/game.tmp", game(att, def));
    fs::rename(data + "/changed/game.tmp", data + "/changed/savedata.dat");
  };
  const auto holds = [&](int att, int def) {
    EXPECT_TRUE(ReadFile(data + "/changed/savedata.dat") == game(att, def))
        << "changed/savedata.dat does not hold Att " << att << " and Def " << def << " over the game's file";
  };
  Process p = Start({ZPath(data + "/changed/savedata.dat")});
  const Window editor = Editor(data + "/changed/savedata.dat");
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);
  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "50");
  gameSaves(30, 12);
  Click(editor, kButtonX, ButtonY(kWrite));
  OutsideChange("Escape", "outside-change");  // nothing written, the edit stays
  holds(30, 12);
  ShowsEdit(4, "50");
  Click(editor, kButtonX, ButtonY(kWrite));
  OutsideChange("Return");                    // 重ねて書き込む: only the Att typed, onto the game's file
  Answer("^saveedit$", "Return", "merged", "データを書き換えました");
  holds(50, 12);
  ShowsEdit(5, "12");
  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "55");
  gameSaves(31, 13);
  Click(editor, kButtonX, ButtonY(kWrite));
  OutsideChange("Tab Return");                // 読み込み直す: the game's file again, the edit gone
  holds(31, 13);
  ShowsEdit(4, "31");
  ShowsEdit(5, "13");

  // The save moved away: キャンセル does nothing, 新しく作る (Enter) makes it
  // anew from the window's content.
  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "57");
  const Bytes shown = ReadFile(data + "/changed/savedata.dat");
  fs::rename(data + "/changed/savedata.dat", data + "/changed/moved.dat");
  Click(editor, kButtonX, ButtonY(kWrite));
  Answer("^ファイルがありません$", "Tab Return", "gone", "削除されたか、別の場所に移されています");
  EXPECT_FALSE(fs::exists(data + "/changed/savedata.dat"));
  ShowsEdit(4, "57");
  Click(editor, kButtonX, ButtonY(kWrite));
  Answer("^ファイルがありません$", "Return", "gone-again");
  Answer("^saveedit$", "Return", "made-anew", "データを書き換えました");
  Bytes anew = shown;
  anew[kAtt] = 57;
  EXPECT_TRUE(ReadFile(data + "/changed/savedata.dat") == anew) << "the file made anew is not the window's content";
  Keys(editor, "alt+F4");                     // nothing unsaved: no question
  EXPECT_EQ(WaitExit(p), 0);
}

// A file shorter than a save is lengthened only when the player says so;
// Enter keeps it as it is.
TEST_F(WineWindow, AShortFileIsLengthenedOnlyWhenThePlayerSaysSo) {
  const Bytes notes{'n', 'o', 't', 'e', 's', '\n'};
  WriteFile(data + "/notes.txt", notes);
  Process p = Start({ZPath(data + "/notes.txt")});
  const Window editor = Editor(data + "/notes.txt");
  Click(editor, SlotX(3), kSlotY);
  const std::size_t grown = Record(2, 0) + 12;
  Keys(editor, "ctrl+s");
  Answer("^短いファイルへの書き込み$", "Return", "short-file", std::to_string(grown) + " バイトのファイルになります",
         {"button 書き込む", "default キャンセル"});
  EXPECT_TRUE(ReadFile(data + "/notes.txt") == notes);
  Keys(editor, "ctrl+s");
  Answer("^短いファイルへの書き込み$", "shift+Tab Return", "short-file-written");
  Answer("^saveedit$", "Return", "written", "データを書き換えました");
  EXPECT_EQ(ReadFile(data + "/notes.txt").size(), grown);
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

}  // namespace
