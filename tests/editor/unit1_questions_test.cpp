// The questions about unsaved edits: 終了, the close box, and a file handed
// over by a later start.
#include "editor/unit1_fixture.h"

#include <algorithm>
#include <filesystem>

namespace {

using namespace unit1test;

// 終了 without unsaved edits asks whether to end the work, Yes or No; with
// them, it asks what the close box asks, and each answer does what its
// button says.
TEST_F(EditorWindow, ExitAsksFirstAndWithUnsavedEditsAsksTheCloseBoxsQuestion) {
  auto d = Driver();
  ws.AnswerMessage(IDNO);
  d.Click("Button6");
  ASSERT_EQ(ws.Messages().size(), 1u);
  const auto& m = ws.Messages()[0];
  EXPECT_EQ(m.Text, "作業を終了しますか？");
  EXPECT_EQ(m.Caption, "終了");
  EXPECT_EQ(m.Icon, MB_ICONQUESTION);
  EXPECT_EQ(m.Buttons, MB_YESNO);
  EXPECT_FALSE(app.Terminated());
  EXPECT_TRUE(form->Visible());

  const struct {
    const char* answer;  // nullptr: Escape
    bool ends, written;
  } cases[] = {{nullptr, false, false}, {"キャンセル", false, false}, {"書き込む", true, true}, {"書き込まない", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer ? c.answer : "Escape");
    testsupport::WriteFile(save, original);
    ShowNewWindow();
    auto e = Open(0);
    e.Type("Edit4", "42");
    ws.ClearMessages();
    if (c.answer) ws.AnswerQuestion(c.answer);
    Mark();
    e.Click("Button6");
    ASSERT_FALSE(ws.Messages().empty());
    const auto& q = ws.Messages()[0];
    const Texts log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), Question("終了する前に")), log.end());
    EXPECT_EQ(q.Caption, "書き込みの確認");
    EXPECT_EQ(q.Choices, (std::vector<std::string>{"書き込む", "書き込まない", "キャンセル"}));
    EXPECT_EQ(q.Default, "書き込む");  // Enter loses nothing
    EXPECT_EQ(form->Visible(), !c.ends);
    EXPECT_EQ(testsupport::ReadFile(save)[static_cast<std::size_t>(At(0, 0, 4))],
              c.written ? 42 : original[static_cast<std::size_t>(At(0, 0, 4))]);
    if (c.written) {
      EXPECT_EQ(ws.Messages().back().Text, "データを書き換えました。");
    }
    EXPECT_EQ(ws.Messages().size(), c.written ? 2u : 1u) << "a second question after the answer";
    std::filesystem::remove(testsupport::Utf8Path(dir.file("savedata.BAK")));
  }
}

// The close box (Alt+F4 too) asks only when something would be lost: write
// first, throw away, or stay (Escape, or closing the question).
TEST_F(EditorWindow, TheCloseBoxAsksAboutUnsavedEditsOnly) {
  const struct {
    const char* name;
    const char* typed;  // into Att of the second tab, after 42 went into the first; nullptr: no edits
    const char* answer;  // the button chosen; nullptr: Escape
    bool closes;
    Texts after;  // messages after the question
    bool written;
  } cases[] = {
      {"no edits", nullptr, nullptr, true, {}, false},
      {"cancel", "43", "キャンセル", false, {}, false},
      {"Escape", "43", nullptr, false, {}, false},
      {"write first", "43", "書き込む", true, {"message データを書き換えました。"}, true},
      {"throw away", "43", "書き込まない", true, {}, false},
      {"write first, a box refuses", "150", "書き込む", false, {"message 値が無効です。有効値は（0～99）です。"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::WriteFile(save, original);
    ShowNewWindow();
    auto d = Open(0);
    if (c.typed) {
      d.Type("Edit4", "42");
      d.SelectTab("TabControl1", 1);  // stored into the image
      d.Type("Edit4", c.typed);       // and one still in its box
      if (c.answer) ws.AnswerQuestion(c.answer);
    }
    Mark();
    d.CloseBox();
    Texts expected;
    if (c.typed) expected.push_back(Question("終了する前に"));
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(Log(), expected);
    if (c.typed) {
      EXPECT_EQ(ws.Messages()[ws.Messages().size() - c.after.size() - 1].Caption, "書き込みの確認");
      EXPECT_EQ(ws.Messages()[ws.Messages().size() - c.after.size() - 1].Choices,
                (std::vector<std::string>{"書き込む", "書き込まない", "キャンセル"}));
    }
    EXPECT_EQ(form->Visible(), !c.closes);
    Bytes expectedFile = original;
    if (c.written) {
      expectedFile[static_cast<std::size_t>(At(0, 0, 4))] = 42;
      expectedFile[static_cast<std::size_t>(At(0, 1, 4))] = 43;
    }
    EXPECT_EQ(testsupport::ReadFile(save), expectedFile);
    if (!c.closes) {  // nothing lost: the edits are all there to write
      EXPECT_EQ(StatusText(), kUnsaved + save);
      ws.AnswerQuestion("書き込まない");
      form->Close();
    }
    std::filesystem::remove(testsupport::Utf8Path(dir.file("savedata.BAK")));
  }
}

// A file handed over by a later start (a double click in a file manager)
// asks first, as a load does, naming where it comes from.
TEST_F(EditorWindow, AHandedFileAsksAboutUnsavedEditsFirst) {
  const std::string other = dir.file("other.dat");
  const Bytes otherBytes = testsupport::PatternBytes(original.size(), 99);
  testsupport::WriteFile(other, otherBytes);
  const std::string question =
      Question("あとから起動されたプログラムから渡されたファイル \"" + other + "\" を読み込む前に");
  auto d = Open(0);
  d.Type("Edit4", "42");
  Mark();
  form->OpenHandedFile(AnsiString(other));  // Escape: nothing happens
  EXPECT_EQ(Log(), (Texts{question}));
  EXPECT_EQ(StatusText(), kUnsaved + save);
  EXPECT_EQ(Screen(form->Edit4).Text, "42");

  ws.AnswerQuestion("書き込む");
  Mark();
  form->OpenHandedFile(AnsiString(other));
  EXPECT_EQ(Log(), (Texts{question, "message データを書き換えました。"}));
  EXPECT_EQ(testsupport::ReadFile(save)[static_cast<std::size_t>(At(0, 0, 4))], 42);
  EXPECT_EQ(StatusText(), other);
  EXPECT_EQ(Boxes(), Shown(otherBytes, 0, 0));

  // Without unsaved edits, no question.
  Mark();
  form->OpenHandedFile(AnsiString(save));
  EXPECT_EQ(Log(), Texts{});
  EXPECT_EQ(StatusText(), save);
}

}  // namespace
