// Range checks and conversion errors: what a box refuses, what it reads
// as a number, and the actions a refused value holds.
#include "editor/unit1_fixture.h"

#include <map>

#include "support/typednumbers.h"

namespace {

using namespace unit1test;

TEST_F(EditorWindow, RangeChecksOnLeavingABox) {
  enum Outcome { Accepted, Rejected, NotANumber };
  const struct {
    const char* edit;
    const char* typed;
    Outcome outcome;
    const char* stored;  // what an accepted value is in the record
  } cases[] = {
      {"Edit1", "4", Rejected, ""},      {"Edit1", "3", Accepted, "3"},    {"Edit1", "0", Accepted, "0"},
      {"Edit1", "7", Rejected, ""},      {"Edit1", "-1", Rejected, ""},    {"Edit4", " 7 ", Accepted, "7"},
      {"Edit4", "\t99\r\n", Accepted, "99"}, {"Edit4", "+5", Accepted, "5"}, {"Edit2", "-1", Rejected, ""},
      {"Edit2", "100", Rejected, ""},    {"Edit3", "100", Rejected, ""},   {"Edit5", "-1", Rejected, ""},
      {"Edit6", "100", Rejected, ""},    {"Edit7", "-1", Rejected, ""},    {"Edit7", "99", Accepted, "99"},
      {"Edit1", "７", Rejected, ""},     {"Edit4", "abc", NotANumber, ""}, {"Edit2", "99999999999", NotANumber, ""},
      {"Edit7", "", NotANumber, ""},     {"Edit5", "　7", NotANumber, ""}, {"Edit6", "1 2", NotANumber, ""},
  };
  // Every box holds 1, a valid value, so only the box typed into speaks.
  testsupport::WriteFile(save, WithValidRecord(WithValidRecord(original, 0, 0), 0, 1));
  std::map<std::string, std::string> record;  // each box's value in the record
  for (const auto& f : savelayout::Fields) record[f.EditName] = "1";
  auto d = Open(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + " '" + c.typed + "'");
    TEdit& edit = Edit(c.edit);
    ws.ClearMessages();
    d.Type(c.edit, c.typed);
    d.Tab();
    // A refused value keeps the focus in its box, which shows the record's
    // value again.
    EXPECT_EQ(ws.Focused() == &edit, c.outcome != Accepted);
    EXPECT_EQ(Screen(&edit).Text, c.outcome == Accepted ? c.typed : record[c.edit]);
    if (c.outcome == Accepted) record[c.edit] = c.stored;
    if (c.outcome == Accepted) {
      EXPECT_TRUE(ws.Messages().empty());
    } else {
      ASSERT_EQ(ws.Messages().size(), 1u);
      const auto& m = ws.Messages()[0];
      if (c.outcome == Rejected) {
        EXPECT_EQ(m.Text, std::string(c.edit) == "Edit1" ? "値が無効です。有効値は（0～3）です。"
                                                           : "値が無効です。有効値は（0～99）です。");
        EXPECT_EQ(m.Caption, "入力確認");
        EXPECT_EQ(m.Icon, MB_ICONINFORMATION);
        EXPECT_EQ(m.Buttons, MB_OK);
      } else {
        EXPECT_EQ(m.Text, "'" + Trim(AnsiString(c.typed)).str() + "' は有効な整数値ではありません.");
        EXPECT_EQ(m.Caption, "saveedit");
        EXPECT_EQ(m.Icon, MB_ICONERROR);
      }
    }
    d.SelectTab("TabControl1", 1);
    d.SelectTab("TabControl1", 0);
    EXPECT_EQ(Screen(&edit).Text, record[c.edit]);
  }
}

// Typed with the input method in full-width mode, a number reads as it
// does in savetool (the same table of cases).
TEST_F(EditorWindow, FullWidthNumbersReadAsTheirDigits) {
  auto d = Open(0, WithValidRecord(WithValidRecord(original, 0, 0), 0, 1));
  for (const auto& c : testsupport::TypedNumbers) {
    SCOPED_TRACE(c.Typed);
    ws.ClearMessages();
    d.Type("Edit4", c.Typed);
    d.SelectTab("TabControl1", 1);
    const bool accepted = c.Value && *c.Value >= 0 && *c.Value <= 99;
    EXPECT_EQ(ws.Messages().empty(), accepted);
    if (!accepted) {
      ASSERT_EQ(ws.Messages().size(), 1u);
      EXPECT_EQ(ws.Messages()[0].Text, c.Value ? "値が無効です。有効値は（0～99）です。"
                                               : "'" + Trim(AnsiString(c.Typed)).str() + "' は有効な整数値ではありません.");
      continue;
    }
    d.SelectTab("TabControl1", 0);
    EXPECT_EQ(Screen(form->Edit4).Text, std::to_string(*c.Value));  // stored as that number
  }
}

// A box filled from the file with a value out of range (a byte above 127
// shows as a negative number) was not typed into: leaving it says nothing,
// and the byte goes back into the file as it was.
TEST_F(EditorWindow, AValueFromTheFileOutOfRangeIsNoTypingOfThePlayers) {
  auto d = Open(2);
  ASSERT_EQ(Screen(form->Edit1).Text, "-1");
  d.Click("Edit1");
  d.Tab();
  d.Type("Edit1", " -1 ");
  d.Tab();
  EXPECT_TRUE(ws.Messages().empty());
  d.Type("Edit1", "-2");
  d.Tab();
  ASSERT_EQ(ws.Messages().size(), 1u);
  EXPECT_EQ(Screen(form->Edit1).Text, "-1");
  d.Click("Edit4");  // -128, also from the file
  Write();
  EXPECT_EQ(ws.Messages().back().Text, "データを書き換えました。");
  EXPECT_EQ(testsupport::ReadFile(save), original);
}

// A refused value (out of range, or text that is no integer) gives the box
// its record's value back, and holds only the actions that would store the
// box: the player answers the message in that box. The actions that throw
// the box away or leave the record alone go on after the message, so that
// クリアー still undoes a typo.
TEST_F(EditorWindow, ARefusedValueHoldsOnlyTheActionsThatWouldStoreItsBox) {
  using Act = void (*)(headless::THeadlessDriver&);
  const std::string help = "help " + dir.file("saveedit") + ".HLP#1";
  const struct {
    const char* action;
    Act act;
    Texts goesOn;  // what follows the message; empty: held
  } actions[] = {
      {"write", [](headless::THeadlessDriver& u) { u.Click("Button3"); }, {}},
      {"Ctrl+S", [](headless::THeadlessDriver& u) { u.Key(scCtrl | 'S'); }, {}},
      {"slot", [](headless::THeadlessDriver& u) { u.SelectRadio("RadioGroup1", 5); }, {}},
      {"tab", [](headless::THeadlessDriver& u) { u.SelectTab("TabControl1", 3); }, {}},
      {"Tab key", [](headless::THeadlessDriver& u) { u.Tab(); }, {}},
      {"Shift+Tab", [](headless::THeadlessDriver& u) { u.Tab(false); }, {}},
      {"Ctrl+Tab", [](headless::THeadlessDriver& u) { u.CtrlTab(); }, {}},
      {"another box", [](headless::THeadlessDriver& u) { u.Click("Edit5"); }, {}},
      {"clear", [](headless::THeadlessDriver& u) { u.Click("Button2"); }, {"call Button2.OnClick"}},
      {"load", [](headless::THeadlessDriver& u) { u.Click("Button1"); },
       {"call Button1.OnClick", "opendialog (cancel)"}},
      {"Ctrl+O", [](headless::THeadlessDriver& u) { u.Key(scCtrl | 'O'); },
       {"call Button1.OnClick", "opendialog (cancel)"}},
      {"help", [](headless::THeadlessDriver& u) { u.Click("Button4"); }, {"call Button4.OnClick", help}},
      {"F1", [](headless::THeadlessDriver& u) { u.Key(KeyF1); }, {"call Button4.OnClick", help}},
      {"about", [](headless::THeadlessDriver& u) { u.Click("Button5"); },
       {"call Button5.OnClick", "modal frmAboutMan"}},
      {"exit", [](headless::THeadlessDriver& u) { u.Click("Button6"); },
       {"call Button6.OnClick", "message 作業を終了しますか？"}},
  };
  const struct {
    const char* typed;
    const char* report;  // the refusal's message
  } values[] = {
      {"150", "値が無効です。有効値は（0～99）です。"},
      {"１５０", "値が無効です。有効値は（0～99）です。"},
      {"x1", "'x1' は有効な整数値ではありません."},
  };
  auto d = Open(2);
  const std::string att = Shown(original, 2, 0)[3];
  for (const auto& a : actions) {
    for (const auto& v : values) {
      SCOPED_TRACE(std::string(a.action) + " after '" + v.typed + "'");
      d.Type("Edit4", v.typed);
      Mark();
      a.act(d);
      Texts expected{"call Edit4.OnExit", std::string("message ") + v.report};
      expected.insert(expected.end(), a.goesOn.begin(), a.goesOn.end());
      EXPECT_EQ(Log(), expected);
      EXPECT_EQ(Screen(form->Edit4).Text, att);
      EXPECT_EQ(ws.Focused(), form->Edit4);
      EXPECT_EQ(Screen(form->RadioGroup1).ItemIndex, 2);
      EXPECT_EQ(Screen(form->TabControl1).TabIndex, 0);
      EXPECT_FALSE(app.Terminated());
    }
  }
  EXPECT_EQ(testsupport::ReadFile(save), original);
  EXPECT_FALSE(testsupport::FileExists(dir.file("savedata.BAK")));

  // The player tries the write again: nothing they did not type is stored.
  d.Type("Edit4", "5");
  d.Type("Edit1", "7");
  Write();
  Write();
  EXPECT_EQ(ws.Messages().back().Text, "データを書き換えました。");
  Bytes expected = original;
  expected[static_cast<std::size_t>(At(2, 0, 4))] = 5;
  EXPECT_EQ(testsupport::ReadFile(save), expected);

  // The value the player means goes into the record they were editing.
  d.Type("Edit4", "77");
  d.SelectTab("TabControl1", 3);
  d.SelectTab("TabControl1", 0);
  Write();
  expected[static_cast<std::size_t>(At(2, 0, 4))] = 77;
  EXPECT_EQ(testsupport::ReadFile(save), expected);
}

}  // namespace
