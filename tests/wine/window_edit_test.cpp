// The open-file dialog, the record shown, edits with the range check and
// the refused values, the tab strip's keys, and the write: only the edited
// bytes change.
#include "wine/window_fixture.h"

#include <algorithm>

namespace {

using namespace winetest;

// The open-file dialog, the record shown, edits with the range check and a
// switch of tab; a refused value gives the box its old value and stops the
// write, a tab click, a slot click and Ctrl+Tab; then the write: only the
// edited bytes change and the backup holds the original.
TEST_F(WineWindow, DialogEditsRefusedValuesAndTheWrite) {
  Process p = Start();
  const Window editor = Editor();

  // Slot ３, then the open-file dialog: a missing name, then the save file.
  Click(editor, SlotX(3), kSlotY);
  const auto typeIntoDialog = [&](const std::string& path) {
    Click(editor, kButtonX, ButtonY(kLoad));
    const Window dialog = WaitWindow("^ファイルを開く$");
    Type(dialog, ZPath(path));
    Until([&] {
      const auto edits = Read("ファイルを開く").edits;
      return std::find(edits.begin(), edits.end(), ZPath(path)) != edits.end();
    }, "the dialog's name box does not hold " + ZPath(path));
    Shot("open-dialog");
    Keys(dialog, "Return");
    WaitGone(dialog);
  };
  typeIntoDialog(data + "/missing.dat");
  Answer("^saveedit$", "Return", "missing", "を開けません");
  typeIntoDialog(data + "/savedata.dat");
  StatusNames(data + "/savedata.dat");
  Shot("loaded");
  ShowsRecord(2, 0, original);

  // クリアー after text that is no number gives the record back.
  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "abc");
  Click(editor, kButtonX, ButtonY(kClear));
  Answer("^saveedit$", "Return", "not-a-number");
  ShowsRecord(2, 0, original);

  // Level out of range keeps the keys; Att; a tab and back.
  Click(editor, kEditX, EditY(1));
  Replace(editor, 1, "5");
  Click(editor, kEditX, EditY(3));  // into Att: Level's check refuses the click
  Answer("^入力確認$", "Return", "level-range");
  ShowsEdit(1, "1");                // Level's value is back, not 0
  Replace(editor, 1, "2");          // still Level
  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "42");
  Keys(editor, "shift+Tab shift+Tab shift+Tab shift+Tab Right");  // to the tab strip, next tab
  ShowsRecord(2, 1, original);
  Shot("tab-1");
  Keys(editor, "Tab");              // Level of tab 1
  Replace(editor, 1, "3");
  Keys(editor, "shift+Tab Left");   // back to tab 0: tab 1's boxes go into the image
  ShowsTab(0);

  // A refused Def stops the write, a tab click, a slot click and Ctrl+Tab.
  Click(editor, kEditX, EditY(4));
  Replace(editor, 5, "150");
  const auto strip = Settled(editor, 16, 64, 353, 40), slots = Settled(editor, 16, 8, 353, 41);
  Shot("before");
  const auto looksAsBefore = [&](const std::vector<std::uint32_t>& before, int x, int y, int w, int h,
                                 const std::string& what) {
    Until([&] { return Pixels(editor, x, y, w, h) == before; }, what + ": the screen changed there");
  };
  Click(editor, kButtonX, ButtonY(kWrite));
  Answer("^入力確認$", "Return", "def-range");
  ShowsEdit(5, "5");                // Def's value is back
  // Keys typed after the answer reach the box: had the write gone on, its
  // message would be up by then and take them.
  Replace(editor, 5, "120");
  EXPECT_FALSE(Visible("^saveedit$")) << "the write went on after the refused value";
  EXPECT_TRUE(ReadFile(data + "/savedata.dat") == original) << "the refused write changed the save file";
  EXPECT_FALSE(fs::exists(data + "/savedata.BAK")) << "the refused write made a backup";
  Click(editor, kTalimX, kTalimY);
  Answer("^入力確認$", "Return", "tab-refused");
  looksAsBefore(strip, 16, 64, 353, 40, "after the tab click");
  Replace(editor, 5, "130");
  Click(editor, SlotX(5), kSlotY);
  Answer("^入力確認$", "Return", "slot-refused");
  looksAsBefore(slots, 16, 8, 353, 41, "after the slot click");
  Replace(editor, 5, "140");
  Keys(editor, "ctrl+Tab");
  Answer("^入力確認$", "Return", "ctrl-tab-refused");
  looksAsBefore(strip, 16, 64, 353, 40, "after Ctrl+Tab");
  ShowsTab(0);
  Replace(editor, 5, "77");
  Click(editor, kButtonX, ButtonY(kWrite));
  Answer("^saveedit$", "Return", "written", "データを書き換えました");

  EXPECT_TRUE(ReadFile(data + "/savedata.BAK") == original) << "the backup differs from the original file";
  // Level 2 (5 was refused), Att 42, Def 77 (every refused value left out),
  // Level 3 of tab 1 (stored by the switch back).
  ExpectSaved("savedata.dat", original, {{2880 + 8, 2}, {kAtt, 42}, {kDef, 77}, {3024 + 8, 3}});
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

// A click on a tab takes the keys (← → switch tabs, a digit reaches no
// box), and Ctrl+Tab switches tabs from the slots; the strip shows each tab
// chosen, and the values typed go to the tabs the strip shows.
TEST_F(WineWindow, ATabClickTakesTheKeysAndCtrlTabWorksFromTheSlots) {
  Process p = Start({ZPath(data + "/savedata.dat")});
  const Window editor = Editor(data + "/savedata.dat");
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);
  Click(editor, kTalimX, kTalimY);  // タリム
  ShowsTab(3);
  Keys(editor, "9");                // reaches no edit box
  Keys(editor, "Right");            // フェネラ
  ShowsTab(4);
  Keys(editor, "Left Left");        // エルシア
  ShowsTab(2);
  Keys(editor, "ctrl+Tab");         // タリム
  ShowsTab(3);
  Keys(editor, "ctrl+Tab");         // フェネラ
  ShowsTab(4);
  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "33");
  Click(editor, SlotX(3), kSlotY);  // the slot already chosen: the keys go to the slots
  Keys(editor, "ctrl+shift+Tab");   // back to タリム
  ShowsTab(3);
  Click(editor, kEditX, EditY(4));
  Replace(editor, 5, "44");
  Shot("talim");
  Click(editor, kButtonX, ButtonY(kWrite));
  Answer("^saveedit$", "Return", "written", "データを書き換えました");
  // Att of フェネラ, Def of タリム.
  ExpectSaved("savedata.dat", original, {{2928 + 4, 33}, {3000 + 6, 44}});
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

// A refused box keeps the focus whatever key or click would leave it, and
// Enter leaves it not at all: the digit typed after the answer lands in the
// box the player was in.
TEST_F(WineWindow, TheDigitTypedAfterARefusalLandsInTheRefusedBox) {
  Process p = Start({ZPath(data + "/savedata.dat")});
  const Window editor = Editor(data + "/savedata.dat");
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);
  const struct {
    const char* how;
    const char* typed;
    const char* key;      // the key that leaves, or nullptr for a click into Def
    const char* message;  // the refusal's title; nullptr: none
  } cases[] = {
      {"tab", "4", "Tab", "^入力確認$"},
      {"shift-tab", "a", "shift+Tab", "^saveedit$"},
      {"enter", "a", "Return", nullptr},
      {"click", "4", nullptr, "^入力確認$"},
  };
  Bytes expected = original;
  expected[Record(2, 0) + 8] = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Click(editor, kEditX, EditY(1));
    Replace(editor, 1, c.typed);
    if (c.key) Keys(editor, c.key);
    else Click(editor, kEditX, EditY(4));
    if (c.message) Answer(c.message, "Return", std::string("refused-") + c.how);
    Replace(editor, 1, "2");  // the focused box: Level, or Replace fails
    ShowsRecord(2, 0, expected);
  }
  Keys(editor, "ctrl+s");
  Answer("^saveedit$", "Return", "written", "データを書き換えました");
  EXPECT_TRUE(ReadFile(data + "/savedata.dat") == expected);
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

}  // namespace
