// Refused values: whatever click or key left the box is stopped, the box
// keeps the keys, and only the value finally typed there is written;
// クリアー still undoes a typo.
#include "window/editor_fixture.h"

#include <cstdint>
#include <thread>

namespace {

using namespace windowtest;

// A refused value stops whatever left its box, a click or a key: the write,
// a tab, a slot, the Tab key. The box shows what it held before, the keys
// still go to it, and only the value finally typed there is written.
TEST_F(Editor, ARefusedValueStopsTheClickOrKeyThatLeftItsBox) {
  Process p = Start();
  const Window w = MainWindow(p);
  Load(p, w, "savedata.dat");
  Click(w, Slot(5));
  Type(w, kLevel, "4");
  x.Key(w, "Tab");  // leaving by Tab: refused, the keys stay in Level
  Box range = Message(p, "入力確認");
  EXPECT_EQ(range.text, "値が無効です。有効値は（0～3）です。");
  Answer(range, "Return");
  const std::map<std::string, std::string> level{{"Edit1", std::to_string(Byte(original, 5, 0, 8))}};
  EXPECT_EQ(WaitShown(w, level), level) << "the refused 4 is not gone";
  x.Key(w, "ctrl+a");
  x.Type(w, "2");
  Type(w, kAtt, "150");

  // The radio group and the tab strip as they show slot ６ and tab 0.
  const struct { int x, y, w, h; } radio{16, 8, 353, 41}, strip{16, 64, 353, 40};
  const auto pixels = [&](auto r) { return x.Pixels(w, r.x, r.y, r.w, r.h); };
  const auto radioBefore = x.SettledPixels(w, radio.x, radio.y, radio.w, radio.h),
             stripBefore = x.SettledPixels(w, strip.x, strip.y, strip.w, strip.h);
  ASSERT_FALSE(radioBefore.empty());
  ASSERT_FALSE(stripBefore.empty());
  // Unchanged once the window has been drawn again after the message.
  const auto shownAgain = [&](auto r, const std::vector<std::uint32_t>& before) {
    const auto deadline = xtest::Clock::now() + 3s;
    while (pixels(r) != before) {
      if (xtest::Clock::now() > deadline) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  };

  Click(w, kWrite);
  range = Message(p, "入力確認");
  EXPECT_EQ(range.text, "値が無効です。有効値は（0～99）です。");
  Answer(range, "Return");
  const std::map<std::string, std::string> att{{"Edit4", std::to_string(Byte(original, 5, 0, 4))}};
  EXPECT_EQ(WaitShown(w, att), att) << "the refused 150 is not gone";
  // Keys typed after the answer reach the box: had the write gone on, its
  // message would be up by then and take them.
  x.Key(w, "ctrl+a");
  x.Type(w, "120");
  const std::map<std::string, std::string> typed{{"Edit4", "120"}};
  EXPECT_EQ(WaitShown(w, typed), typed) << "the keys after the answer did not reach the box";
  EXPECT_TRUE(x.FindWindows(p.Pid(), "^saveedit$").empty()) << "the write went on";
  EXPECT_TRUE(ReadFile(save) == original);
  EXPECT_FALSE(fs::exists(dir.file("data/savedata.BAK")));

  Click(w, Tab(x.Display(), 3, 0));
  Answer(Message(p, "入力確認"), "Return");
  EXPECT_TRUE(shownAgain(strip, stripBefore)) << "the tab strip does not show tab 0; " << Windows(p);

  x.Key(w, "ctrl+a");
  x.Type(w, "130");
  Click(w, Slot(2));
  Answer(Message(p, "入力確認"), "Return");
  EXPECT_TRUE(shownAgain(radio, radioBefore)) << "the radio group does not show slot ６; " << Windows(p);

  x.Key(w, "ctrl+a");
  x.Type(w, "77");
  Click(w, kWrite);
  const Box done = Message(p, "saveedit");
  EXPECT_EQ(done.text, "データを書き換えました。");
  Answer(done, "Return");

  Bytes expected = original;
  expected.at(static_cast<std::size_t>(*RecordOffset(5, 0) + 8)) = 2;
  expected.at(static_cast<std::size_t>(*RecordOffset(5, 0) + 4)) = 77;
  EXPECT_TRUE(ReadFile(save) == expected) << "only Level and Att of slot ６, ザンベルク may change";
}

// クリアー, and the other buttons that do not store the box, go on after a
// refusal: text that is no number is a typo that clear undoes.
TEST_F(Editor, ClearAfterTextThatIsNoNumberGivesTheRecordBack) {
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, Slot(2));
  Load(p, w, "savedata.dat");
  Type(w, kAtt, "abc");
  Click(w, kClear);
  const Box refused = Message(p, "saveedit");
  EXPECT_EQ(refused.text, "'abc' は有効な整数値ではありません.");
  Answer(refused, "Return");
  const auto record = RecordOf(original, 2, 0);
  EXPECT_EQ(WaitShown(w, record), record);

  Type(w, kAtt, "abc");
  Click(w, kExit);
  Answer(Message(p, "saveedit"), "Return");
  const Box exit = Message(p, "終了");  // the exit goes on, and asks
  EXPECT_EQ(exit.text, "作業を終了しますか？");
  Answer(exit, "Escape");
  EXPECT_TRUE(p.Running());
  EXPECT_EQ(WaitShown(w, record), record);
}

// A refused box keeps the focus whatever key or click would leave it, and
// Enter leaves it not at all: the digit typed after the answer lands in
// the box the player was in, never in one below it.
TEST_F(Editor, TheDigitTypedAfterARefusalLandsInTheRefusedBox) {
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, Slot(3));
  Load(p, w, "savedata.dat");
  const struct {
    const char* how;
    const char* typed;
    const char* key;      // the key that leaves, or nullptr for a click into Def
    const char* message;  // the refusal's caption; nullptr: none
  } cases[] = {
      {"Tab", "4", "Tab", "入力確認"},
      {"Shift+Tab", "a", "shift+Tab", "saveedit"},
      {"Enter", "a", "Return", nullptr},
      {"Enter of the keypad", "4", "KP_Enter", nullptr},
      {"a click into Def", "4", nullptr, "入力確認"},
  };
  std::map<std::string, std::string> expected = RecordOf(original, 3, 0);
  expected["Edit1"] = "2";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Type(w, kLevel, c.typed);
    if (c.key) x.Key(w, c.key);
    else Click(w, kDef);
    if (c.message) Answer(Message(p, c.message), "Return");
    x.Key(w, "ctrl+a");
    x.Type(w, "2");
    EXPECT_EQ(WaitShown(w, expected), expected) << Windows(p);
  }
  x.Key(w, "ctrl+s");
  Answer(Message(p, "saveedit"), "Return");
  Bytes written = original;
  written.at(static_cast<std::size_t>(*RecordOffset(3, 0) + 8)) = 2;
  EXPECT_TRUE(ReadFile(save) == written) << "only Level of slot ４ may change";
}

}  // namespace
