// The backup history window: its list and the differences read back from
// its widgets, a copy taken back and written.
#include "window/editor_fixture.h"

#include <algorithm>
#include <sstream>

namespace {

using namespace windowtest;

// The lines of a list box as its widget publishes them: the chosen line's
// number first.
std::vector<std::string> ListLines(const std::string& value) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = value.find('\x1F', from)) != std::string::npos; from = at + 1)
    lines.push_back(value.substr(from, at - from));
  lines.push_back(value.substr(from));
  return lines;
}

// Three writes, the history window: its list and the differences read
// back, the first content taken back and written; the file is that
// content, and the history keeps the one before.
TEST_F(Editor, TheHistoryWindowTakesTheFirstContentBack) {
  Process p = StartWith({"savedata.dat"});
  const Window w = MainWindow(p);
  Click(w, Slot(2));
  EXPECT_EQ(WaitShown(w, RecordOf(original, 2, 0)), RecordOf(original, 2, 0));
  std::vector<Bytes> written;
  for (const char* att : {"11", "12", "13"}) {
    Type(w, kAtt, att);
    Click(w, kWrite);
    Answer(Message(p, "saveedit"), "Return");
    written.push_back(ReadFile(save));
  }
  x.Key(w, "ctrl+h");
  const auto history = x.WaitWindow(p.Pid(), "^バックアップ履歴$");
  ASSERT_TRUE(history) << Windows(p);
  auto shown = WaitWidgets(x, *history, [](auto& s) { return ListLines(s["ListBox1"]).size() == 4; });
  const std::vector<std::string> copies = ListLines(shown["ListBox1"]);
  ASSERT_EQ(copies.size(), 4u) << shown["ListBox1"];
  EXPECT_EQ(copies[0], "0");  // the newest chosen
  for (std::size_t i = 1; i < copies.size(); ++i) EXPECT_TRUE(copies[i].ends_with(" バイト\t1")) << copies[i];

  // The oldest, the file as it was before the first write, by the keys.
  x.Focus(*history);
  x.Key(*history, "Down Down");
  const std::string oldAtt = std::to_string(Byte(original, 2, 0, 4));
  shown = WaitWidgets(x, *history, [](auto& s) { return ListLines(s["ListBox1"])[0] == "2"; });
  EXPECT_EQ(ListLines(shown["ListBox2"]), (std::vector<std::string>{"-1", "３\tザンベルク\tＡｔｔ\t" + oldAtt + "\t13"}));
  std::istringstream button(shown["Button1.Bounds"]);
  int bx = 0, by = 0, bw = 0, bh = 0;
  ASSERT_TRUE(button >> bx >> by >> bw >> bh) << shown["Button1.Bounds"];
  x.Click(*history, bx + bw / 2, by + bh / 2);
  ASSERT_TRUE(x.WaitGone(*history));

  auto expected = RecordOf(original, 2, 0);
  EXPECT_EQ(WaitShown(w, expected), expected);
  shown = WaitWidgets(x, w, [](auto& s) { return s["StatusBar1"].rfind("＊未書き込み　", 0) == 0; });
  EXPECT_NE(shown["StatusBar1"].find("のバックアップの内容に戻しました"), std::string::npos) << shown["StatusBar1"];
  EXPECT_TRUE(ReadFile(save) == written[2]) << "written before ファイル書き込み";

  Click(w, kWrite);
  Answer(Message(p, "saveedit"), "Return");
  EXPECT_TRUE(ReadFile(save) == original);
  // The history: the file before each write, the third write's content the newest.
  std::vector<fs::path> kept;
  for (const auto& folder : fs::directory_iterator(dir.path() / "state" / "saveedit" / "backups"))
    for (const auto& file : fs::directory_iterator(folder.path()))
      if (file.path().extension() == ".dat") kept.push_back(file.path());
  std::sort(kept.begin(), kept.end());
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_TRUE(ReadFile(kept.back().string()) == written[2]);
  EXPECT_TRUE(ReadFile(kept.front().string()) == original);

  // Escape closes the window and takes nothing back.
  x.Key(w, "ctrl+h");
  const auto again = x.WaitWindow(p.Pid(), "^バックアップ履歴$");
  ASSERT_TRUE(again);
  x.Focus(*again);
  x.Key(*again, "Escape");
  EXPECT_TRUE(x.WaitGone(*again));
  shown = WaitWidgets(x, w, [](auto& s) { return !s["StatusBar1"].empty(); });
  EXPECT_EQ(shown["StatusBar1"].rfind("＊未書き込み", 0), std::string::npos) << shown["StatusBar1"];
}

}  // namespace
