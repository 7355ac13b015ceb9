// The edit road as a user goes it: a load by the dialog, by the keys or by
// a drop, the record of the slot and tab chosen, the tab strip's keys, and
// the write with the bytes on disk and the backup.
#include "window/editor_fixture.h"

#include <cstdlib>

namespace {

using namespace windowtest;

TEST_F(Editor, WholeRoadWritesTheEditedByteAndKeepsABackup) {
  Process p = Start();
  const Window w = MainWindow(p);

  // A cancelled dialog says nothing (a message would stand in the way of
  // the next load and be the write's message).
  Click(w, kLoad);
  const auto dialog = x.WaitWindow(p.Pid(), "^ファイルを開く$");
  ASSERT_TRUE(dialog);
  x.Key(*dialog, "Escape");
  ASSERT_TRUE(x.WaitGone(*dialog));

  Load(p, w, "savedata.dat");
  Click(w, Slot(2));
  Type(w, kAtt, "42");
  Click(w, Tab(x.Display(), 3, 0));  // タリム
  Click(w, Tab(x.Display(), 0, 3));  // back to ザンベルク
  Click(w, kWrite);
  const Box done = Message(p, "saveedit");
  EXPECT_EQ(done.text, "データを書き換えました。");
  Answer(done, "Return");

  Bytes expected = original;
  expected.at(static_cast<std::size_t>(*RecordOffset(2, 0) + 4)) = 42;
  EXPECT_TRUE(ReadFile(save) == expected) << "only Att of slot ３, ザンベルク may change";
  EXPECT_TRUE(ReadFile(dir.file("data/savedata.BAK")) == original);

  Click(w, kExit);
  Answer(Message(p, "終了"), "Return");
  EXPECT_EQ(p.Wait(10s), 0);
}

// The boxes show the record of the slot and tab chosen, after a load and
// after a switch: read from the widgets themselves, not from the program's
// own idea of them.
TEST_F(Editor, TheBoxesShowTheChosenRecordAfterALoadAndASwitch) {
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, Slot(4));
  Load(p, w, "savedata.dat");
  const auto expect = [&](int slot, int tab) {
    const auto expected = RecordOf(original, slot, tab);
    EXPECT_EQ(WaitShown(w, expected), expected) << "slot " << slot << ", tab " << tab;
  };
  expect(4, 0);
  // Each box tips its range.
  const std::map<std::string, std::string> tips{{"Edit1.Hint", "0～3"}, {"Edit4.Hint", "0～99"}};
  EXPECT_EQ(WaitShown(w, tips), tips);
  Click(w, Tab(x.Display(), 5, 0));  // ロザナ
  expect(4, 5);
  Click(w, Slot(1));
  expect(1, 5);
}

// A click on a tab takes the keyboard focus, as a button or a slot does:
// digits typed next reach no edit box, and the arrow keys switch tabs.
// Ctrl+Tab and Ctrl+Shift+Tab switch tabs from anywhere, the slots too. The
// strip shows each tab the keys chose.
TEST_F(Editor, ATabClickTakesTheFocusAndKeysSwitchTabs) {
  Process p = Start();
  const Window w = MainWindow(p);
  Load(p, w, "savedata.dat");
  Click(w, Slot(2));
  Type(w, kAtt, "39");
  const auto strip = [&](int tab) {
    const std::map<std::string, std::string> expected{{"TabControl1", std::to_string(tab)}};
    return WaitShown(w, expected) == expected;
  };
  Click(w, Tab(x.Display(), 3, 0));  // タリム
  x.Type(w, "7");
  x.Key(w, "Right");
  EXPECT_TRUE(strip(4)) << "→";
  x.Key(w, "Right");
  EXPECT_TRUE(strip(5)) << "→";
  x.Key(w, "Left");  // フェネラ
  EXPECT_TRUE(strip(4)) << "←";
  Type(w, kAtt, "55");
  Click(w, Slot(3));  // slot ４, still フェネラ; the focus on the slots
  x.Key(w, "ctrl+Tab");  // ロザナ
  EXPECT_TRUE(strip(5)) << "Ctrl+Tab";
  x.Key(w, "ctrl+shift+Tab");
  EXPECT_TRUE(strip(4)) << "Ctrl+Shift+Tab";
  x.Key(w, "ctrl+shift+Tab");  // タリム
  EXPECT_TRUE(strip(3)) << "Ctrl+Shift+Tab";
  // The strip knows where it is: a click on ザンベルク goes there.
  Click(w, Tab(x.Display(), 0, 3));
  EXPECT_TRUE(strip(0)) << "a click on the first tab";
  Click(w, Tab(x.Display(), 3, 0));
  EXPECT_TRUE(strip(3));
  Type(w, kDef, "66");
  Click(w, kWrite);
  Answer(Message(p, "saveedit"), "Return");

  Bytes expected = original;
  expected.at(static_cast<std::size_t>(*RecordOffset(2, 0) + 4)) = 39;
  expected.at(static_cast<std::size_t>(*RecordOffset(2, 4) + 4)) = 55;
  expected.at(static_cast<std::size_t>(*RecordOffset(3, 3) + 6)) = 66;
  const Bytes now = ReadFile(save);
  EXPECT_TRUE(now == expected) << "Att of slot ３ ザンベルク " << Byte(now, 2, 0, 4) << ", Att of slot ３ タリム "
                               << Byte(now, 2, 3, 4) << ", Att of slot ３ フェネラ " << Byte(now, 2, 4, 4)
                               << ", Def of slot ４ タリム " << Byte(now, 3, 3, 6) << "; " << Windows(p);
}

// Ctrl+O and Ctrl+S act as clicks on their buttons from an edit box, F1
// opens the help. The next start's dialog opens in the folder of the file
// loaded, centred over the editor: a name typed alone is taken there.
TEST_F(Editor, KeysActAsTheButtonsAndTheDialogOpensWhereTheLastFileLay) {
  Process p = Start();
  Window w = MainWindow(p);
  Click(w, Slot(1));
  Load(p, w, "savedata.dat");
  Type(w, kAtt, "42");
  x.Key(w, "ctrl+s");
  Answer(Message(p, "Saveedit"), "Return");
  Bytes expected = original;
  expected.at(static_cast<std::size_t>(*RecordOffset(1, 0) + 4)) = 42;
  EXPECT_TRUE(ReadFile(save) == expected) << "Ctrl+S did not write Att 42";
  Click(w, kAtt);
  x.Key(w, "F1");
  EXPECT_TRUE(x.WaitWindow(p.Pid(), "ヘルプ$")) << "F1 opened no help; " << Windows(p);
  x.RequestClose(w);
  EXPECT_EQ(p.Wait(10s), 0);

  Process q = StartWith({}, "home");  // another folder than the save's
  w = MainWindow(q);
  x.Xdotool({"windowmove", std::to_string(w), "300", "260"});  // away from the screen's centre
  const auto editor = x.GeometryOf(w);
  Click(w, Slot(1));
  Click(w, kAtt);
  x.Key(w, "ctrl+o");
  const auto dialog = x.WaitWindow(q.Pid(), "^ファイルを開く$");
  ASSERT_TRUE(dialog) << "Ctrl+O opened no dialog; " << Windows(q);
  const auto g = x.GeometryOf(*dialog);
  EXPECT_LE(std::abs(g.x + g.width / 2 - (editor.x + editor.width / 2)), 1) << g.x << " over " << editor.x;
  EXPECT_LE(std::abs(g.y + g.height / 2 - (editor.y + editor.height / 2)), 1) << g.y << " over " << editor.y;
  x.Type(*dialog, "savedata.dat");
  x.Key(*dialog, "Return");
  ASSERT_TRUE(x.WaitGone(*dialog));
  Type(w, kDef, "43");
  Click(w, kWrite);
  Answer(Message(q, "Saveedit"), "Return");
  expected.at(static_cast<std::size_t>(*RecordOffset(1, 0) + 6)) = 43;
  EXPECT_TRUE(ReadFile(save) == expected) << "the dialog did not open in the save's folder";
}

// The drop goes to the whole window, so a file dropped over an edit box is
// opened, not typed into the box.
TEST_F(Editor, AFileDroppedOntoTheWindowOpens) {
  fs::create_directory(dir.path() / "drop here");
  const std::string dropped = dir.file("drop here/savedata.dat");
  testsupport::WriteFile(dropped, original);
  Process p = Start();
  const Window w = MainWindow(p);
  Load(p, w, "savedata.dat");
  Click(w, Slot(4));

  EXPECT_EQ(Drop(w, kAtt, FileURI(dropped) + "\r\n" + FileURI(save) + "\r\n"), 0);
  const Box refused = Message(p, "saveedit");
  EXPECT_EQ(refused.text, "開くファイルは一つだけにして下さい。");
  Answer(refused, "Return");

  EXPECT_EQ(Drop(w, kAtt, "file://otherhost" + dropped + "\r\n"), 0);
  const Box foreign = Message(p, "Saveedit");
  EXPECT_EQ(foreign.text, "ファイル \"file://otherhost" + dropped + "\" を開けません。別のコンピュータ（otherhost）のファイルです。");
  Answer(foreign, "Return");

  EXPECT_EQ(Drop(w, kAtt, "# from a file manager\r\n" + FileURI(dropped) + "\r\n"), 0);
  WriteAtt42(p, w, 4, dropped);
  EXPECT_TRUE(ReadFile(save) == original);
}

}  // namespace
