// The editor window on the headless backend, driven as a user would, with
// real save files in a fresh folder per test. Handler calls are put into the
// backend's event log beside the dialogs and message boxes, so each test
// reads one list of what happened, in order.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#if !defined(_WIN32)
#include <csignal>
#include <sys/resource.h>

#include "support/child.h"
#endif

#include "about/Aboutman.h"
#include "backends/headless/driver.h"
#include "editor/Unit1.h"
#include "forms/userinput.h"
#include "savecore/backuphistory.h"
#include "savecore/savelayout.h"
#include "support/env.h"
#include "support/registryfolder.h"
#include "support/tempdir.h"
#include "support/typednumbers.h"

namespace {

using testsupport::Bytes;
using Texts = std::vector<std::string>;

// What the status bar puts before the file name while edits are unsaved.
const std::string kUnsaved = "＊未書き込み　";

int32_t At(int slot, int tab, int position) { return *savelayout::RecordOffset(slot, tab) + position; }

// The seven texts the boxes show for a record of these file bytes.
Texts Shown(const Bytes& bytes, int slot, int tab) {
  Texts texts;
  for (const auto& f : savelayout::Fields) {
    const auto at = static_cast<std::size_t>(At(slot, tab, f.Position));
    texts.push_back(std::to_string(at < bytes.size() ? static_cast<int8_t>(bytes[at]) : 0));
  }
  return texts;
}

// The bytes with every field of the record at 1, a value each box accepts.
Bytes WithValidRecord(Bytes bytes, int slot, int tab) {
  for (const auto& f : savelayout::Fields) bytes[static_cast<std::size_t>(At(slot, tab, f.Position))] = 1;
  return bytes;
}

// Wraps every handler bound on the window so that its call is logged first.
void LogHandlerCalls(TForm& form) {
  auto& ws = headless::Instance();
  const auto wrap = [&ws](TNotifyEvent& event, const std::string& name) {
    if (!event) return;
    event = [&ws, inner = event, name](TObject* sender) {
      ws.AddEvent("call", name);
      inner(sender);
    };
  };
  for (int i = 0; i < form.ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(form.Components(i));
    if (!control) continue;
    const std::string name = control->Name().str();
    wrap(control->OnClick, name + ".OnClick");
    if (auto* w = dynamic_cast<TWinControl*>(control)) wrap(w->OnExit, name + ".OnExit");
    if (auto* t = dynamic_cast<TTabControl*>(control)) wrap(t->OnChange, name + ".OnChange");
  }
}

class EditorWindow : public ::testing::Test {
protected:
  RegistryFolder registry;  // the placement store, away from the real home
#ifdef _WIN32
  // The backup history, away from the real one (on POSIX it follows the
  // registry folder's XDG_STATE_HOME).
  testsupport::TempDir localAppData;
  testsupport::ScopedEnv historyHome{"LOCALAPPDATA", localAppData.str().c_str()};
#endif
  testsupport::TempDir dir;
  headless::THeadlessWidgetSet& ws = headless::Install();
  TApplication app;
  TForm1* form = nullptr;
  std::string save;
  Bytes original;

  void SetUp() override {
    app.SetExeName(dir.file("saveedit"));
    save = dir.file("savedata.dat");
    original = testsupport::SaveFixture();
    // Bytes of 128 and more are shown as negative numbers.
    original[static_cast<std::size_t>(At(2, 0, 8))] = 0xFF;
    original[static_cast<std::size_t>(At(2, 0, 4))] = 0x80;
    testsupport::WriteFile(save, original);
    ShowNewWindow();
  }
  void TearDown() override { Form1 = nullptr; }

  // A new editor window, shown, its handler calls logged from here on.
  void ShowNewWindow() {
    app.CreateForm(Form1);
    form = Form1;
    LogHandlerCalls(*form);
    form->Show();
    Mark();
  }
  headless::THeadlessDriver Driver() { return headless::THeadlessDriver(*form); }
  // The opening most tests share: save number Slot chosen (0 is １), then
  // the save loaded through the dialog; Content, if given, is written to
  // the save first. The driver for what follows.
  headless::THeadlessDriver Open(int slot, const std::optional<Bytes>& content = std::nullopt) {
    if (content) testsupport::WriteFile(save, *content);
    auto d = Driver();
    d.SelectRadio("RadioGroup1", slot);
    Load(save);
    return d;
  }
  // The load button, with the dialog answering Path (nullopt: cancel).
  void Load(std::optional<std::string> path) {
    ws.AnswerOpenDialog(std::move(path));
    Driver().Click("Button1");
  }
  void Write() { Driver().Click("Button3"); }
  TEdit& Edit(const char* name) { return *form->Find<TEdit>(name); }
  // What the screen shows (the headless backend's mirror of it), never what
  // the controls store.
  const headless::TShownControl& Screen(const TControl* control) { return ws.Shown(*control); }
  Texts Boxes() {
    Texts texts;
    for (const auto& f : savelayout::Fields) texts.push_back(Screen(&Edit(f.EditName)).Text);
    return texts;
  }
  std::string StatusText() {
    const auto& panels = Screen(form->StatusBar1).Panels;
    return panels.empty() ? std::string() : panels[0];
  }  // The status text without the note a write puts before the file's name
  // ("HH:MM:SS に書き込みました（バックアップ: NAME） ").
  static std::string WithoutWriteNote(std::string status) {
    const std::string mark = "に書き込みました（バックアップ: ";
    const std::size_t at = status.find(mark);
    if (at == std::string::npos || at < 9) return status;
    const std::size_t end = status.find("） ", at);
    return end == std::string::npos ? status : status.erase(at - 9, end + std::string("） ").size() - (at - 9));
  }

  // The system reports a change of the save, the file rests for the quiet
  // moment, and the main loop takes its next turn.
  void Settle() {
    ws.FileChanged(save);
    ws.Advance(TFileWatcher::DefaultQuietTime);
    app.ProcessAsyncCalls();
  }
  // The game saves Content while the window is open: in place, or as
  // careful programs do, into a new file renamed over the old one.
  void GameSaves(const Bytes& content, bool inPlace) {
    if (inPlace) {
      testsupport::WriteFile(save, content);
    } else {
      testsupport::WriteFile(dir.file("game.tmp"), content);
      std::filesystem::rename(testsupport::Utf8Path(dir.file("game.tmp")), testsupport::Utf8Path(save));
    }
    Settle();
  }

  // The save's copies in the backup history, newest first.
  std::vector<Bytes> History() {
    std::vector<Bytes> copies;
    for (const auto& entry : TBackUpHistory().Entries(AnsiString(save)))
      copies.push_back(testsupport::ReadFile(entry.FileName.str()));
    return copies;
  }
  // The tab control lies over the panel, covering it.
  bool Editing() {
    return ws.OnScreen(*form->TabControl1) && Screen(form->Button2).Enabled && Screen(form->Button3).Enabled;
  }

  // What happened since the last Mark(): handler calls, dialogs, messages.
  void Mark() { FMark = ws.Events().size(); }
  Texts Log() {
    Texts log;
    for (std::size_t i = FMark; i < ws.Events().size(); ++i) {
      const auto& e = ws.Events()[i];
      if (e.What != "show") log.push_back(e.What + " " + e.Detail);
    }
    return log;
  }
  // The question before something that would throw unsaved edits away, as
  // the log has it; Before says what ("... 前に").
  std::string Question(const std::string& before) {
    return "question ファイル \"" + save + "\" に、まだ書き込んでいない変更があります。\n" + before +
           "、変更を書き込みますか？\n「書き込まない」を選ぶと、変更は失われます。";
  }
  std::string BeforeLoading(const std::string& path) { return Question("ファイル \"" + path + "\" を読み込む前に"); }
  std::string LoadFailure(const std::string& path) {
    TQorFileDump probe(nullptr);
    probe.SetFileName(AnsiString(path));
    EXPECT_FALSE(probe.LoadFile());
    return probe.ErrMsg().str();
  }
  std::size_t FMark = 0;
};

// ---- the layout ----------------------------------------------------------

// Each value box tips its range while the mouse rests on it.
TEST_F(EditorWindow, EachValueBoxTipsItsRange) {
  for (const auto& f : savelayout::Fields)
    EXPECT_EQ(Screen(&Edit(f.EditName)).Hint, std::to_string(f.Min) + "～" + std::to_string(f.Max)) << f.EditName;
  EXPECT_EQ(Screen(form->Button3).Hint, "");
}

TEST_F(EditorWindow, LayoutPlacesEveryControl) {
  EXPECT_EQ(Screen(form).Text, "ヴェルノア");
  EXPECT_EQ(form->Width(), 547);
  EXPECT_EQ(form->Height(), 377);
  EXPECT_EQ(form->ClientWidth(), 539);
  EXPECT_EQ(form->ClientHeight(), 350);
  EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsSizeable);
  EXPECT_EQ(form->Position(), TPosition::poScreenCenter);
  EXPECT_EQ(form->Left(), (1024 - 547) / 2);
  EXPECT_EQ(form->Top(), (768 - 377) / 2);
  EXPECT_EQ(form->Font()->Name(), "ＭＳ Ｐゴシック");
  EXPECT_EQ(form->Font()->Height(), -12);
  EXPECT_EQ(form->Font()->Charset(), SHIFTJIS_CHARSET);

  const struct {
    const char* name;
    const char* parent;
    int left, top, width, height;
    const char* text;
    int fontHeight;
    bool bold;
  } controls[] = {
      {"RadioGroup1", "Form1", 16, 8, 353, 41, "セーブデータ番号", -15, true},
      {"Panel1", "Form1", 16, 64, 353, 257, "ファイルを読み込んで下さい", -15, true},
      {"TabControl1", "Form1", 16, 64, 353, 257, "", -15, true},
      {"Label1", "TabControl1", 56, 56, -1, -1, "Ｌｅｖｅｌ", -15, true},
      {"Label2", "TabControl1", 56, 88, -1, -1, "Ｖｉｔａｌｉｔｙ", -15, true},
      {"Label3", "TabControl1", 56, 120, -1, -1, "Ａｔｔ", -15, true},
      {"Label4", "TabControl1", 56, 152, -1, -1, "Ｄｅｆ", -15, true},
      {"Label5", "TabControl1", 56, 184, -1, -1, "Ｄｅｘ", -15, true},
      {"Label6", "TabControl1", 56, 216, -1, -1, "Ｍｏｖ", -15, true},
      {"Label7", "TabControl1", 208, 88, -1, -1, "／", -21, true},
      {"Edit1", "TabControl1", 136, 56, 57, 23, "0", -15, true},
      {"Edit2", "TabControl1", 136, 88, 57, 23, "0", -15, true},
      {"Edit3", "TabControl1", 240, 88, 57, 23, "0", -15, true},
      {"Edit4", "TabControl1", 136, 120, 57, 23, "0", -15, true},
      {"Edit5", "TabControl1", 136, 152, 57, 23, "0", -15, true},
      {"Edit6", "TabControl1", 136, 184, 57, 23, "0", -15, true},
      {"Edit7", "TabControl1", 136, 216, 57, 23, "0", -15, true},
      {"Button1", "Form1", 384, 16, 137, 25, "ファイル読み込み", -15, true},
      {"Button2", "Form1", 384, 56, 137, 25, "クリアー", -15, true},
      {"Button3", "Form1", 384, 96, 137, 25, "ファイル書き込み", -15, true},
      {"Button4", "Form1", 384, 136, 137, 25, "Ｈｅｌｐ", -15, true},
      {"Button5", "Form1", 384, 176, 137, 25, "Ａｂｏｕｔ．．．", -15, true},
      {"Button6", "Form1", 384, 216, 137, 25, "終了", -15, true},
      {"StatusBar1", "Form1", 0, 331, 539, 19, "", -12, false},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.name);
    const TControl& control = *form->Find<TControl>(c.name);
    EXPECT_EQ(control.Parent()->Name(), c.parent);
    EXPECT_EQ(control.Left(), c.left);
    EXPECT_EQ(control.Top(), c.top);
    if (c.width >= 0) {
      EXPECT_EQ(control.Width(), c.width);
      EXPECT_EQ(control.Height(), c.height);
    }
    EXPECT_EQ(control.Text(), c.text);
    EXPECT_EQ(control.Font().Name(), "ＭＳ Ｐゴシック");
    EXPECT_EQ(control.Font().Height(), c.fontHeight);
    EXPECT_EQ(control.Font().Style(), c.bold ? TFontStyles{fsBold} : TFontStyles{0});
    EXPECT_EQ(control.Font().Color(), c.bold ? clBlack : clWindowText);
    EXPECT_EQ(control.Font().Charset(), SHIFTJIS_CHARSET);
  }

  const auto& items = Screen(form->RadioGroup1).Items;
  EXPECT_EQ(items, (Texts{"１", "２", "３", "４", "５", "６", "７", "８"}));
  EXPECT_EQ(Screen(form->RadioGroup1).Columns, 8);
  EXPECT_EQ(Screen(form->TabControl1).Tabs, Texts(savelayout::TabCaptions.begin(), savelayout::TabCaptions.end()));
  EXPECT_TRUE(form->TabControl1->MultiLine());
  ASSERT_EQ(form->StatusBar1->Panels()->Count(), 1);
  EXPECT_EQ(form->StatusBar1->Panels()->Items(0)->Width(), 500);
  EXPECT_TRUE(form->StatusBar1->SizeGrip());
  const auto filters = form->OpenDialog1->Filters();
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0].Description, "セーブデータ（SAVEDATA.DAT）");
  EXPECT_EQ(filters[0].Patterns, (std::vector<AnsiString>{"savedata.dat"}));
}

TEST_F(EditorWindow, KeyboardOrderWhileEditing) {
  auto d = Open(0, WithValidRecord(original, 0, 0));  // no box refuses to be left
  form->FocusControl(nullptr);
  Texts order;
  for (int i = 0; i < 17; ++i) {
    d.Tab();
    order.push_back(ws.Focused()->Name().str());
  }
  EXPECT_EQ(order, (Texts{"RadioGroup1", "TabControl1", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7",
                          "Button1", "Button2", "Button3", "Button4", "Button5", "Button6", "Button7", "RadioGroup1"}));
  d.Tab(false);
  EXPECT_EQ(ws.Focused()->Name(), "Button7");
}

// ---- the three states ----------------------------------------------------

TEST_F(EditorWindow, StartsWithNoFile) {
  for (const char* name : {"RadioGroup1", "Panel1", "Button1", "Button2", "Button3", "Button4", "Button5", "Button6",
                           "Button7", "StatusBar1"})
    EXPECT_TRUE(ws.OnScreen(*form->Find<TControl>(name))) << name;
  EXPECT_FALSE(ws.OnScreen(*form->TabControl1));
  EXPECT_FALSE(ws.OnScreen(*form->Edit1));
  EXPECT_FALSE(Screen(form->Button2).Enabled);
  EXPECT_FALSE(Screen(form->Button3).Enabled);
  EXPECT_FALSE(Screen(form->Button7).Enabled);
  EXPECT_TRUE(Screen(form->Button1).Enabled);
  EXPECT_EQ(Screen(form->RadioGroup1).ItemIndex, -1);
  EXPECT_EQ(Screen(form->TabControl1).TabIndex, 0);
  EXPECT_EQ(StatusText(), "");
  EXPECT_TRUE(ws.Messages().empty());
}

TEST_F(EditorWindow, ASlotChosenBeforeAnyLoadOpensWithTheLoad) {
  auto d = Driver();
  d.SelectRadio("RadioGroup1", 2);
  EXPECT_EQ(Log(), (Texts{"call RadioGroup1.OnClick"}));
  EXPECT_TRUE(ws.OnScreen(*form->Panel1));
  EXPECT_EQ(Screen(form->Panel1).Text, "ファイルを読み込んで下さい");
  EXPECT_FALSE(Screen(form->Button3).Enabled);

  Load(save);
  EXPECT_TRUE(Editing());
  EXPECT_EQ(StatusText(), save);
  EXPECT_EQ(Boxes(), Shown(original, 2, 0));
  EXPECT_EQ(Screen(form->Edit1).Text, "-1");
  EXPECT_EQ(Screen(form->Edit4).Text, "-128");
}

TEST_F(EditorWindow, ALoadWithoutASlotAsksForOne) {
  auto d = Driver();
  Load(save);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Screen(form->Panel1).Text, "セーブ番号を選択して下さい。");
  EXPECT_EQ(ws.Focused(), form->RadioGroup1);
  EXPECT_TRUE(ws.Messages().empty());

  d.SelectRadio("RadioGroup1", 4);
  EXPECT_TRUE(Editing());
  EXPECT_EQ(Boxes(), Shown(original, 4, 0));
}

TEST_F(EditorWindow, ACancelledLoadChangesNothing) {
  auto d = Driver();
  Load(std::nullopt);
  EXPECT_EQ(Log(), (Texts{"call Button1.OnClick", "opendialog (cancel)"}));
  EXPECT_EQ(StatusText(), "");
  d.SelectRadio("RadioGroup1", 1);  // still no file name: only the selection moves
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Screen(form->Panel1).Text, "ファイルを読み込んで下さい");

  Load(save);
  d.SelectTab("TabControl1", 2);
  d.Type("Edit4", "42");
  Mark();
  Load(std::nullopt);
  EXPECT_EQ(Log(), (Texts{"call Edit4.OnExit", "call Button1.OnClick", "opendialog (cancel)"}));
  EXPECT_EQ(StatusText(), kUnsaved + save);
  EXPECT_EQ(Screen(form->Edit4).Text, "42");
  EXPECT_EQ(Screen(form->RadioGroup1).ItemIndex, 1);
  EXPECT_EQ(Screen(form->TabControl1).TabIndex, 2);
  // The file name stays too: a slot switch stores the boxes and shows the
  // other slot, and the write goes to the loaded file.
  d.SelectRadio("RadioGroup1", 3);
  EXPECT_EQ(Boxes(), Shown(original, 3, 2));
  d.SelectRadio("RadioGroup1", 1);
  EXPECT_EQ(Screen(form->Edit4).Text, "42");
  Write();
  Bytes expected = original;
  expected[static_cast<std::size_t>(At(1, 2, 4))] = 42;
  EXPECT_EQ(testsupport::ReadFile(save), expected);
}

TEST_F(EditorWindow, LoadingAnotherFileShowsItWithoutStoringFirst) {
  const std::string other = dir.file("other/savedata.dat");
  std::filesystem::create_directory(testsupport::Utf8Path(dir.file("other")));
  const Bytes otherBytes = testsupport::PatternBytes(original.size(), 99);
  testsupport::WriteFile(other, otherBytes);

  auto d = Open(1);
  d.Type("Edit4", "42");
  d.SelectTab("TabControl1", 1);
  d.Type("Edit5", "43");
  ws.AnswerQuestion("書き込まない");  // throw the edits away
  Mark();
  Load(other);
  EXPECT_EQ(Log(), (Texts{"call Edit5.OnExit", "call Button1.OnClick", "opendialog " + other, BeforeLoading(other)}));
  EXPECT_EQ(Boxes(), Shown(otherBytes, 1, 1));
  EXPECT_EQ(StatusText(), other);
  Write();
  EXPECT_EQ(testsupport::ReadFile(other), otherBytes);
  EXPECT_EQ(testsupport::ReadFile(save), original);
}

// ---- the road of a typical edit -----------------------------------------

TEST_F(EditorWindow, TypicalEdit) {
  auto d = Open(2);
  d.Type("Edit4", "42");
  d.SelectTab("TabControl1", 3);  // stores slot 3 tab 0 into the image
  EXPECT_EQ(Boxes(), Shown(original, 2, 3));
  d.Type("Edit7", "9");
  d.SelectTab("TabControl1", 0);
  EXPECT_EQ(Screen(form->Edit4).Text, "42");  // shown again from the image
  d.Type("Edit4", "50");
  d.Click("Button2");
  EXPECT_EQ(Screen(form->Edit4).Text, "42");  // clear throws the typing away

  Mark();
  Write();
  EXPECT_EQ(Log(), (Texts{"call Button3.OnClick", "message データを書き換えました。"}));
  EXPECT_EQ(ws.Messages().back().Caption, "saveedit");
  EXPECT_EQ(ws.Messages().back().Buttons, MB_OK);
  Bytes expected = original;
  expected[static_cast<std::size_t>(At(2, 0, 4))] = 42;
  expected[static_cast<std::size_t>(At(2, 3, 11))] = 9;
  EXPECT_EQ(testsupport::ReadFile(save), expected);  // Level -1 and the other bytes kept exactly
  EXPECT_EQ(testsupport::ReadFile(dir.file("savedata.BAK")), original);
}

// ---- a file another program changed since the load ------------------------

// The game saves while the editor is open: a write never puts the image's
// old bytes back over the newer file. The player is asked, and chooses to
// put only what they changed onto the newer file, to load the newer file
// and drop their edits, or to do nothing.
TEST_F(EditorWindow, AFileChangedSinceTheLoadIsAskedAboutBeforeAWrite) {
  Bytes newer = testsupport::PatternBytes(original.size(), 77);
  newer[static_cast<std::size_t>(At(2, 0, 8))] = 1;   // the game's Level of the record shown
  newer[static_cast<std::size_t>(At(2, 0, 4))] = 30;  // and its Att, which the player changes too
  Bytes merged = newer;
  merged[static_cast<std::size_t>(At(2, 0, 4))] = 42;
  merged[static_cast<std::size_t>(At(2, 3, 11))] = 9;
  const struct {
    const char* answer;  // the button chosen
    bool asked;
    const Bytes& file;  // on disk afterwards
    const char* att;    // what the Att box shows afterwards
    const char* level;
    bool unsaved;
  } cases[] = {
      {"重ねて書き込む", true, merged, "42", "1", false},
      {"読み込み直す", true, newer, "30", "1", false},
      {"キャンセル", true, newer, "42", "-1", true},
  };
  const std::string question = "ファイルが書き換えられています";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    testsupport::WriteFile(save, original);
    std::filesystem::remove(testsupport::Utf8Path(dir.file("savedata.BAK")));
    auto d = Open(2);
    d.SelectTab("TabControl1", 3);
    d.Type("Edit7", "9");
    d.SelectTab("TabControl1", 0);  // Mov of tab 3 stored into the image
    d.Type("Edit4", "42");          // Att typed, still in its box
    testsupport::WriteFile(dir.file("game.tmp"), newer);
    std::filesystem::rename(testsupport::Utf8Path(dir.file("game.tmp")), testsupport::Utf8Path(save));
    ws.ClearMessages();
    ws.AnswerQuestion(c.answer);
    Write();
    ASSERT_FALSE(ws.Messages().empty());
    EXPECT_EQ(ws.Messages()[0].Caption, question);
    EXPECT_EQ(ws.Messages()[0].Choices, (std::vector<std::string>{"重ねて書き込む", "読み込み直す", "キャンセル"}));
    EXPECT_EQ(ws.Messages()[0].Default, "重ねて書き込む");
    EXPECT_EQ(testsupport::ReadFile(save), c.file);
    EXPECT_EQ(Screen(form->Edit4).Text, c.att);
    EXPECT_EQ(Screen(form->Edit1).Text, c.level);
    EXPECT_EQ(StatusText().rfind("＊未書き込み", 0) == 0, c.unsaved) << StatusText();
    if (c.answer == std::string("重ねて書き込む")) {
      // The backup is the file as the game left it.
      EXPECT_EQ(testsupport::ReadFile(dir.file("savedata.BAK")), newer);
      EXPECT_EQ(ws.Messages().back().Text.rfind("データを書き換えました。", 0), 0u);
    } else {
      EXPECT_FALSE(testsupport::FileExists(dir.file("savedata.BAK")));
      EXPECT_EQ(ws.Messages().size(), 1u);
    }
  }

  // The same bytes written again by another program: nothing to ask.
  ws.AnswerQuestion("書き込まない");  // the cancelled edits go
  Load(save);
  testsupport::WriteFile(dir.file("game.tmp"), newer);
  std::filesystem::rename(testsupport::Utf8Path(dir.file("game.tmp")), testsupport::Utf8Path(save));
  Driver().Type("Edit5", "7");
  ws.ClearMessages();
  Write();
  ASSERT_EQ(ws.Messages().size(), 1u);
  EXPECT_EQ(ws.Messages()[0].Text, "データを書き換えました。");
}

// ---- following the file while it is open ----------------------------------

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

// ---- range checks and conversion errors ---------------------------------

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

// ---- mended faults --------------------------------------------------------

#if !defined(_WIN32)
// The backup strips blanks at a name's ends: for "savedata.dat " it would
// copy savedata.dat, another file, while the edits went to the first.
TEST_F(EditorWindow, ANameWithBlanksAtItsEndIsNotWrittenWithAnotherFilesBackup) {
  const std::string spaced = save + " ";
  const Bytes other = testsupport::PatternBytes(original.size(), 7);
  testsupport::WriteFile(spaced, other);
  auto d = Driver();
  d.SelectRadio("RadioGroup1", 0);
  Load(spaced);
  d.Type("Edit4", "42");
  Mark();
  Write();
  EXPECT_EQ(Log(), (Texts{"call Edit4.OnExit", "call Button3.OnClick",
                          "message ファイル名の前後に空白か制御文字があるため、バックアップを作れません。書き込みませんでした。"}));
  EXPECT_EQ(testsupport::ReadFile(spaced), other);
  EXPECT_EQ(testsupport::ReadFile(save), original);
  EXPECT_FALSE(testsupport::FileExists(dir.file("savedata.BAK")));
}
#endif

TEST_F(EditorWindow, AFailedBackupStopsTheWriteAndKeepsTheEdits) {
  std::filesystem::create_directory(testsupport::Utf8Path(dir.file("savedata.BAK")));  // fails for root too
  auto d = Open(0);
  d.Type("Edit4", "42");
  d.SelectTab("TabControl1", 1);
  d.Type("Edit4", "43");
  Mark();
  Write();
  EXPECT_EQ(Log(), (Texts{"call Edit4.OnExit", "call Button3.OnClick",
                          "message バックアップ処理でエラーが発生しました。\nファイル \"" + dir.file("savedata.BAK") +
                              "\" を作成できません。フォルダが指定されています。"}));
  EXPECT_EQ(ws.Messages().back().Caption, "saveedit");
  EXPECT_EQ(testsupport::ReadFile(save), original);

  std::filesystem::remove(testsupport::Utf8Path(dir.file("savedata.BAK")));
  Write();
  EXPECT_EQ(ws.Messages().back().Text, "データを書き換えました。");
  Bytes expected = original;
  expected[static_cast<std::size_t>(At(0, 0, 4))] = 42;
  expected[static_cast<std::size_t>(At(0, 1, 4))] = 43;
  EXPECT_EQ(testsupport::ReadFile(save), expected);
  EXPECT_EQ(testsupport::ReadFile(dir.file("savedata.BAK")), original);
}

// ---- the backup history ---------------------------------------------------

TEST_F(EditorWindow, EveryWriteKeepsTheContentBeforeItInTheHistoryAndARepeatOnce) {
  auto d = Open(0);
  Bytes first = original, second = original;
  first[static_cast<std::size_t>(At(0, 0, 4))] = 42;
  second[static_cast<std::size_t>(At(0, 0, 4))] = 43;
  d.Type("Edit4", "42");
  Write();
  d.Type("Edit4", "43");
  Write();
  EXPECT_EQ(History(), (std::vector<Bytes>{first, original}));
  // The same content backed up twice: in the history once.
  Write();
  Write();
  EXPECT_EQ(testsupport::ReadFile(save), second);
  EXPECT_EQ(testsupport::ReadFile(dir.file("savedata.BAK")), second);
  EXPECT_EQ(History(), (std::vector<Bytes>{second, first, original}));
  EXPECT_TRUE(StatusText().ends_with("） " + save)) << StatusText();
}

TEST_F(EditorWindow, AFailedHistoryCopyDoesNotStopTheWriteAndTheStatusBarSaysSo) {
  const std::string root = TBackUpHistory::DefaultRoot().str();
  std::filesystem::create_directories(testsupport::Utf8Path(root).parent_path());
  testsupport::WriteFile(root, {1});  // a file where the folder should be: fails for root too
  auto d = Open(0);
  d.Type("Edit4", "42");
  Mark();
  Write();
  EXPECT_EQ(Log(), (Texts{"call Edit4.OnExit", "call Button3.OnClick", "message データを書き換えました。"}));
  Bytes expected = original;
  expected[static_cast<std::size_t>(At(0, 0, 4))] = 42;
  EXPECT_EQ(testsupport::ReadFile(save), expected);
  EXPECT_EQ(testsupport::ReadFile(dir.file("savedata.BAK")), original);
  EXPECT_EQ(StatusText(), "バックアップ履歴にコピーできませんでした。同じ名前のファイルが既にあります。");

  // Once the history can take copies again, the status bar tells of the
  // write and names the file.
  std::filesystem::remove(testsupport::Utf8Path(root));
  Write();
  EXPECT_TRUE(StatusText().ends_with("） " + save)) << StatusText();
  EXPECT_EQ(History(), (std::vector<Bytes>{expected}));
}

// Three writes, the history window, the first content taken back and
// written: the file is that content, and the history holds the one before.
TEST_F(EditorWindow, TheHistoryWindowTakesACopyBackAsUnsavedEdits) {
  Driver().Key(scCtrl | 'H');  // no file yet: no history
  EXPECT_FALSE(Screen(form->Button7).Enabled);
  EXPECT_TRUE(ws.Messages().empty());
  auto d = Open(0);
  EXPECT_TRUE(Screen(form->Button7).Enabled);
  std::vector<Bytes> written;
  for (int att = 1; att <= 3; ++att) {
    d.Type("Edit4", std::to_string(att));
    Write();
    written.push_back(testsupport::ReadFile(save));
  }
  ASSERT_EQ(History(), (std::vector<Bytes>{written[1], written[0], original}));
  const std::string oldAtt = std::to_string(static_cast<int8_t>(original[static_cast<std::size_t>(At(0, 0, 4))]));

  // With something unsaved, the question first: キャンセル keeps it.
  d.Type("Edit5", "7");
  for (const std::string answer : {"キャンセル", "戻す"}) {
    ws.WhileModal([&](TForm& history) {
      headless::THeadlessDriver h(history);
      const auto& copies = ws.Shown(*history.Find<TListBox>("ListBox1")).Items;
      ASSERT_EQ(copies.size(), 3u);
      for (const std::string& line : copies) EXPECT_TRUE(line.ends_with(" バイト\t2")) << line;  // Att and Def
      h.SelectItem("ListBox1", 2);
      EXPECT_EQ(ws.Shown(*history.Find<TListBox>("ListBox2")).Items,
                (Texts{"１\tザンベルク\tＡｔｔ\t" + oldAtt + "\t3",
                       "１\tザンベルク\tＤｅｆ\t" +
                           std::to_string(static_cast<int8_t>(original[static_cast<std::size_t>(At(0, 0, 6))])) +
                           "\t7"}));
      h.Click("Button1");
    });
    ws.AnswerQuestion(answer);
    ws.ClearMessages();
    d.Key(scCtrl | 'H');
    ASSERT_EQ(ws.Messages().size(), 1u);
    EXPECT_EQ(ws.Messages()[0].Caption, "バックアップの内容に戻す");
    EXPECT_EQ(ws.Messages()[0].Choices, (std::vector<std::string>{"戻す", "キャンセル"}));
    EXPECT_EQ(ws.Messages()[0].Default, "キャンセル");
    EXPECT_EQ(Screen(form->Edit5).Text, answer == "戻す" ? Shown(original, 0, 0)[4] : "7");
  }
  EXPECT_EQ(Boxes(), Shown(original, 0, 0));
  EXPECT_EQ(StatusText().rfind(kUnsaved, 0), 0u) << StatusText();
  EXPECT_NE(StatusText().find("のバックアップの内容に戻しました"), std::string::npos) << StatusText();
  EXPECT_EQ(testsupport::ReadFile(save), written[2]) << "written before ファイル書き込み";

  Write();
  EXPECT_EQ(testsupport::ReadFile(save), original);
  EXPECT_EQ(History(), (std::vector<Bytes>{written[2], written[1], written[0], original}));
}

TEST_F(EditorWindow, TheHistoryKeepsTheNewestCopiesOfASave) {
  auto d = Open(0);
  const std::size_t copies = TBackUpHistory::DefaultMaxCopies;
  for (std::size_t i = 1; i <= copies + 1; ++i) {
    d.Type("Edit4", std::to_string(i));
    Write();
  }
  const std::vector<Bytes> history = History();
  ASSERT_EQ(history.size(), copies);
  // The newest holds the value of the write before the last; the original went first.
  EXPECT_EQ(history.front()[static_cast<std::size_t>(At(0, 0, 4))], copies);
  EXPECT_EQ(history.back()[static_cast<std::size_t>(At(0, 0, 4))], 1);
}

TEST_F(EditorWindow, AFailedLoadLeavesTheImageWithItsFile) {
  const std::string missing = dir.file("elsewhere/savedata.dat");
  auto d = Open(0);
  d.Type("Edit4", "42");
  Mark();
  ws.AnswerQuestion("書き込まない");  // the edits may go: still, a failed load keeps them
  Load(missing);
  EXPECT_EQ(Log(), (Texts{"call Edit4.OnExit", "call Button1.OnClick", "opendialog " + missing, BeforeLoading(missing),
                          "message " + LoadFailure(missing)}));
  EXPECT_TRUE(Editing());
  EXPECT_EQ(StatusText(), kUnsaved + save);  // the file a write goes to
  EXPECT_EQ(Screen(form->Edit4).Text, "42");

  Write();
  EXPECT_EQ(ws.Messages().back().Text, "データを書き換えました。");
  Bytes expected = original;
  expected[static_cast<std::size_t>(At(0, 0, 4))] = 42;
  EXPECT_EQ(testsupport::ReadFile(save), expected);
  EXPECT_EQ(testsupport::ReadFile(dir.file("savedata.BAK")), original);
  EXPECT_FALSE(testsupport::FileExists(missing));
}

TEST_F(EditorWindow, WithoutASuccessfulLoadAWriteSavesNothing) {
  auto d = Driver();
  const std::string missing = dir.file("missing.dat");
  Load(missing);
  EXPECT_EQ(StatusText(), "");  // no file a write could go to
  d.SelectRadio("RadioGroup1", 5);  // a file name is set: editing an empty image
  EXPECT_TRUE(Editing());
  EXPECT_EQ(Boxes(), Texts(7, "0"));
  d.Type("Edit4", "12");
  Mark();
  Write();
  EXPECT_EQ(Log(), (Texts{"call Edit4.OnExit", "call Button3.OnClick", "message ファイルを読み込んで下さい"}));
  EXPECT_FALSE(testsupport::FileExists(missing));
  EXPECT_FALSE(testsupport::FileExists(dir.file("missing.BAK")));
  EXPECT_EQ(testsupport::ReadFile(save), original);
}

// A file shorter than the last record loads, and the status bar says so
// before the file's name (which a long path may cut); a save file's length
// has no such note. The note follows the file as writes lengthen it.
TEST_F(EditorWindow, TheStatusBarTellsAShortFileFromASaveFile) {
  const struct {
    std::size_t size;
    bool isShort;
  } cases[] = {{1000, true}, {9840, false}, {0, true}, {12000, false}, {9839, true}};
  auto d = Driver();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    testsupport::WriteFile(save, testsupport::PatternBytes(c.size, 5));
    Load(save);
    EXPECT_EQ(StatusText(), c.isShort ? "短いファイル（" + std::to_string(c.size) + " バイト）　" + save : save);
  }
  EXPECT_TRUE(ws.Messages().empty());

  // A 1,000-byte file stays short when records of slot ２ lengthen it.
  // Looking at a record beyond its end stores its zeros on the way out, but
  // leaves nothing unsaved.
  testsupport::WriteFile(save, testsupport::PatternBytes(1000, 5));
  Load(save);
  d.SelectRadio("RadioGroup1", 1);
  d.SelectTab("TabControl1", 6);
  d.SelectTab("TabControl1", 0);
  EXPECT_EQ(StatusText(), "短いファイル（1000 バイト）　" + save);
  d.Type("Edit1", "2");
  EXPECT_EQ(StatusText(), kUnsaved + "短いファイル（1000 バイト）　" + save);
  // The write asks first, naming both lengths; Enter and Escape write
  // nothing.
  const int32_t grown = At(1, 6, 12);
  Write();
  ASSERT_EQ(ws.Messages().size(), 1u);
  EXPECT_EQ(ws.Messages()[0].Caption, "短いファイルへの書き込み");
  EXPECT_EQ(ws.Messages()[0].Text, "ファイル \"" + save + "\" は 1000 バイトで、セーブデータ（9840 バイト）より短いファイルです。\n"
                                   "書き込むと、" + std::to_string(grown) + " バイトのファイルになります。\n"
                                   "セーブデータでないファイルなら、書き込まないで下さい。");
  EXPECT_EQ(ws.Messages()[0].Choices, (std::vector<std::string>{"書き込む", "キャンセル"}));
  EXPECT_EQ(ws.Messages()[0].Default, "キャンセル");
  EXPECT_EQ(testsupport::ReadFile(save), testsupport::PatternBytes(1000, 5));
  EXPECT_FALSE(testsupport::FileExists(dir.file("savedata.BAK")));
  EXPECT_EQ(StatusText(), kUnsaved + "短いファイル（1000 バイト）　" + save);
  ws.AnswerQuestion("書き込む");
  Write();
  EXPECT_EQ(testsupport::ReadFile(save).size(), static_cast<std::size_t>(grown));
  EXPECT_EQ(WithoutWriteNote(StatusText()), "短いファイル（" + std::to_string(grown) + " バイト）　" + save);

  // A 9,839-byte file grows by the one byte of Mov of slot ８, tab ８ and
  // has a save file's length then.
  testsupport::WriteFile(save, testsupport::PatternBytes(9839, 5));
  Load(save);
  d.SelectTab("TabControl1", 7);
  d.SelectRadio("RadioGroup1", 7);
  d.Type("Edit7", "6");
  ws.ClearMessages();
  ws.AnswerQuestion("書き込む");
  Write();
  EXPECT_EQ(ws.Messages().front().Caption, "短いファイルへの書き込み");
  Bytes expected = testsupport::PatternBytes(9839, 5);
  expected.push_back(6);
  EXPECT_EQ(testsupport::ReadFile(save), expected);
  EXPECT_EQ(WithoutWriteNote(StatusText()), save);

  // A file of a save file's length is written without a question.
  d.Type("Edit7", "7");
  ws.ClearMessages();
  Write();
  ASSERT_EQ(ws.Messages().size(), 1u);
  EXPECT_EQ(ws.Messages()[0].Text, "データを書き換えました。");
}

// A drop is taken on the main loop's next turn, then goes the dialog's road:
// the same load, the same failure message; several files are refused.
TEST_F(EditorWindow, DroppedFilesOpenAsIfChosenInTheDialog) {
  const std::string missing = dir.file("elsewhere/savedata.dat");
  const auto drop = [&](std::vector<AnsiString> files) {
    Mark();
    userinput::DropFiles(*form, files);
    EXPECT_EQ(Log(), Texts{}) << "nothing before the main loop's turn";
    app.ProcessAsyncCalls();
  };
  auto d = Driver();
  d.SelectRadio("RadioGroup1", 2);
  drop({AnsiString(save)});
  EXPECT_TRUE(Editing());
  EXPECT_EQ(StatusText(), save);
  EXPECT_EQ(Boxes(), Shown(original, 2, 0));
  EXPECT_EQ(form->OpenDialog1->FileName(), save);

  // Unsaved edits: the drop asks first, and cancelling keeps everything.
  d.Type("Edit4", "42");
  drop({AnsiString(missing)});
  EXPECT_EQ(Log(), (Texts{BeforeLoading(missing)}));
  EXPECT_EQ(Screen(form->Edit4).Text, "42");
  ws.AnswerQuestion("書き込まない");
  drop({AnsiString(missing)});
  EXPECT_EQ(Log(), (Texts{BeforeLoading(missing), "message " + LoadFailure(missing)}));
  EXPECT_EQ(StatusText(), kUnsaved + save);
  EXPECT_EQ(Screen(form->Edit4).Text, "42");

  // Several files are refused before anything is asked.
  drop({AnsiString(save), AnsiString(dir.file("savedata.BAK"))});
  EXPECT_EQ(Log(), (Texts{"message 開くファイルは一つだけにして下さい。"}));
  EXPECT_EQ(Screen(form->Edit4).Text, "42");
  Write();
  EXPECT_EQ(testsupport::ReadFile(save)[static_cast<std::size_t>(At(2, 0, 4))], 42);
}

#if !defined(_WIN32)
// A write that fails changes nothing, its backup included: the room of the
// new backup and the new save is reserved before either is replaced, so a
// size limit met by the save leaves the old backup as it was.
TEST_F(EditorWindow, AFailedWriteLeavesTheSaveAndTheOldBackupAsTheyWere) {
  const Bytes shortFile = testsupport::PatternBytes(1000, 3);
  const Bytes oldBackup = testsupport::PatternBytes(1000, 9);
  testsupport::WriteFile(save, shortFile);
  testsupport::WriteFile(dir.file("savedata.BAK"), oldBackup);
  auto d = Open(1);  // records beyond the end: the image grows
  d.Type("Edit4", "42");

  // In a child process, so that the lowered file size limit never reaches
  // the test runner.
  const int status = testsupport::ExitCodeInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit keep{};
    getrlimit(RLIMIT_FSIZE, &keep);
    rlimit limit = keep;
    limit.rlim_cur = 1200;
    setrlimit(RLIMIT_FSIZE, &limit);
    ws.AnswerQuestion("書き込む");  // the short file may grow
    Write();
    setrlimit(RLIMIT_FSIZE, &keep);
    if (testsupport::ReadFile(save) != shortFile) return 2;
    if (testsupport::ReadFile(dir.file("savedata.BAK")) != oldBackup) return 3;
    if (ws.Messages().size() != 2 || ws.Messages()[1].Text.find(save) == std::string::npos) return 4;
    ws.AnswerQuestion("書き込む");
    Write();
    return ws.Messages().size() == 4 && ws.Messages()[3].Text == "データを書き換えました。" ? 0 : 5;
  });
  ASSERT_EQ(status, 0) << "2: the failed write changed the save; 3: it replaced the old backup; "
                          "4: it did not say why naming the save; 5: the next write did not happen";

  Bytes expected = shortFile;
  expected.resize(static_cast<std::size_t>(At(1, 0, 12)), 0);
  expected[static_cast<std::size_t>(At(1, 0, 4))] = 42;
  EXPECT_EQ(testsupport::ReadFile(save), expected);
  EXPECT_EQ(testsupport::ReadFile(dir.file("savedata.BAK")), shortFile);
}
#endif

// ---- help, about, exit ----------------------------------------------------

TEST_F(EditorWindow, HelpAsksForContextOneOfTheFileBesideTheProgram) {
  EXPECT_EQ(app.HelpFile(), dir.file("saveedit") + ".HLP");
  Driver().Click("Button4");
  EXPECT_EQ(Log(), (Texts{"call Button4.OnClick", "help " + dir.file("saveedit") + ".HLP#1"}));
}

// Each key acts as a click on its button, whatever has the focus; the
// captions stay as they are.
TEST_F(EditorWindow, CtrlOLoadsCtrlSWritesAndF1OpensTheHelp) {
  auto d = Driver();
  d.SelectRadio("RadioGroup1", 2);
  ws.AnswerOpenDialog(save);
  d.Key(scCtrl | 'O');
  EXPECT_TRUE(Editing());
  d.Type("Edit4", "42");
  Mark();
  d.Key(scCtrl | 'S');
  EXPECT_EQ(Log(), (Texts{"call Edit4.OnExit", "call Button3.OnClick", "message データを書き換えました。"}));
  d.Key(KeyF1);
  d.Key('S');  // no button has it: nothing happens
  EXPECT_EQ(Log().back(), "help " + dir.file("saveedit") + ".HLP#1");
  EXPECT_EQ(Screen(form->Button1).Text, "ファイル読み込み");
  EXPECT_EQ(Screen(form->Button3).Text, "ファイル書き込み");
  EXPECT_EQ(Screen(form->Button4).Text, "Ｈｅｌｐ");
}

// After a write the status bar says when, and names the backup, before the
// file's name.
TEST_F(EditorWindow, AfterAWriteTheStatusBarSaysWhenAndNamesTheBackup) {
  Open(2);
  Write();
  const std::string status = StatusText();
  const std::string after = "に書き込みました（バックアップ: savedata.BAK） " + save;
  ASSERT_EQ(status.size(), 9 + after.size()) << status;
  EXPECT_EQ(status.substr(9), after);
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(status[i]))) << status;
  EXPECT_EQ(status.substr(2, 1) + status.substr(5, 1), "::") << status;
}

TEST(EditorHelpFile, IsTheProgramsPathWithItsExtensionReplaced) {
  const struct { const char* exe; const char* help; } cases[] = {
      {"D:\\TOOLS\\EDIT.EXE", "D:\\TOOLS\\EDIT.HLP"},
      {"/usr/bin/saveedit", "/usr/bin/saveedit.HLP"},
      {"/opt/v1.2/saveedit", "/opt/v1.2/saveedit.HLP"},
      {"/home/プレイヤー/ツール/saveedit.bin", "/home/プレイヤー/ツール/saveedit.HLP"},
      {"C:saveedit.tar.exe", "C:saveedit.tar.HLP"},
  };
  RegistryFolder registry;
  headless::Install();
  for (const auto& c : cases) {
    TApplication app;
    app.SetExeName(c.exe);
    app.CreateForm(Form1);
    EXPECT_EQ(app.HelpFile(), c.help) << c.exe;
  }
  Form1 = nullptr;
}

// An installed program has its help in the folder the build names from the
// program's (../share/saveedit from bin/ unless configured otherwise), and
// the path shown has no "..".
TEST(EditorHelpFile, IsTakenBesideTheProgramFirstThenFromTheInstalledShareFolder) {
  testsupport::TempDir dir;
  const std::filesystem::path root = dir.path() / "prefix", bin = root / "bin";
  const std::filesystem::path helpDir = (bin / SAVEEDIT_HELP_FROM_PROGRAM).lexically_normal();
  ASSERT_EQ(helpDir.string().find(".."), std::string::npos) << helpDir;
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(helpDir);
  const std::string beside = (bin / "saveedit.HLP").string(), installed = (helpDir / "saveedit.HLP").string();
  RegistryFolder registry;
  headless::Install();
  const auto helpFile = [&] {
    TApplication app;
    app.SetExeName((bin / "saveedit").string());
    app.CreateForm(Form1);
    return app.HelpFile().str();
  };
  EXPECT_EQ(helpFile(), beside) << "with neither file, the viewer is to name the one beside the program";
  testsupport::WriteFile(installed, {});
  EXPECT_EQ(helpFile(), installed);
  testsupport::WriteFile(beside, {});
  EXPECT_EQ(helpFile(), beside);
  Form1 = nullptr;
}

TEST_F(EditorWindow, AboutOpensAModalBoxOwnedByTheWindowAndDestroysIt) {
  const int owned = form->ComponentCount();
  bool sawBox = false;
  ws.WhileModal([&](TForm& box) {
    sawBox = true;
    EXPECT_EQ(&box, frmAboutMan);
    EXPECT_EQ(box.Owner(), form);
    EXPECT_EQ(box.Caption(), "About...");
    EXPECT_TRUE(box.Modal());
    box.Close();
  });
  Driver().Click("Button5");
  EXPECT_TRUE(sawBox);
  EXPECT_EQ(Log(), (Texts{"call Button5.OnClick", "modal frmAboutMan"}));
  EXPECT_EQ(frmAboutMan, nullptr);
  EXPECT_EQ(form->ComponentCount(), owned);
}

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

// The status bar tells whether anything typed or stored is not written
// yet; the caption stays the window's name.
TEST_F(EditorWindow, TheStatusBarSaysWhetherEditsAreUnsaved) {
  auto d = Open(0, WithValidRecord(original, 0, 0));  // Att may be typed back
  const std::string att = "1";
  const struct {
    const char* step;
    std::function<void()> act;
    bool unsaved;
  } steps[] = {
      {"typed", [&] { d.Type("Edit4", "42"); }, true},
      {"typed back", [&] { d.Type("Edit4", " " + att); }, false},
      {"not a number", [&] { d.Type("Edit4", "4x"); }, true},
      {"cleared", [&] { d.Click("Button2"); }, false},
      {"stored by a switch", [&] { d.Type("Edit4", "42"); d.SelectTab("TabControl1", 1); }, true},
      {"stored back", [&] { d.SelectTab("TabControl1", 0); d.Type("Edit4", att); d.SelectTab("TabControl1", 1); }, false},
      {"typed again", [&] { d.Type("Edit5", "9"); }, true},
      {"written", [&] { Write(); }, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    step.act();
    EXPECT_EQ(WithoutWriteNote(StatusText()), (step.unsaved ? kUnsaved : "") + save);
    EXPECT_EQ(Screen(form).Text, "ヴェルノア");
  }
}

// ---- placement ------------------------------------------------------------

#if !defined(_WIN32)

std::string PlacementText(int top, int left, int width, int height) {
  std::string text = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TARVOSEL\\UNIT1]\n";
  for (const auto& [name, value] : {std::pair{"Top", top}, {"Left", left}, {"Width", width}, {"Height", height}}) {
    char line[64];
    std::snprintf(line, sizeof line, "\"%s\"=dword:%08x\n", name, static_cast<unsigned>(value));
    text += line;
  }
  return text;
}

TEST_F(EditorWindow, FirstStartIsCentredAndClosingStoresThePlacement) {
  EXPECT_EQ(form->Position(), TPosition::poScreenCenter);
  EXPECT_EQ(form->Left(), (1024 - 547) / 2);
  form->SetBounds(30, 40, 600, 400);
  Driver().CloseBox();
  EXPECT_NE(registry.Text().find(PlacementText(40, 30, 600, 400)), std::string::npos) << registry.Text();
}

// The dialog opens where the last file loaded lies, in this run and the
// next; a load from elsewhere (a drop) counts too.
TEST_F(EditorWindow, TheFileDialogOpensInTheFolderOfTheLastFileLoaded) {
  testsupport::TempDir other;
  const std::string elsewhere = other.file("savedata.dat");
  testsupport::WriteFile(elsewhere, original);
  Load(save);
  Load(std::nullopt);
  form->OpenSaveFiles({AnsiString(elsewhere)});
  Load(std::nullopt);
  EXPECT_EQ(ws.DialogFolders(), (Texts{"", dir.str(), other.str()}));

  Driver().CloseBox();
  ShowNewWindow();
  Driver().Click("Button1");
  EXPECT_EQ(ws.DialogFolders().back(), other.str());
}

// The window never gets smaller than its layout: not from a stored
// placement, not from its window (a size the window reports below it is
// told back).
TEST(EditorPlacement, TheWindowKeepsAtLeastItsLayoutsSize) {
  RegistryFolder registry;
  registry.SetText("Windows Registry Editor Version 5.00\n\n" + PlacementText(50, 60, 0, 0));
  auto& ws = headless::Install();
  TApplication app;
  app.SetExeName("/usr/bin/saveedit");
  app.CreateForm(Form1);
  Form1->Show();
  EXPECT_EQ(Form1->BoundsRect(), (TRect{60, 50, 60 + 547, 50 + 377}));
  userinput::MoveForm(*Form1, 70, 80, 300, 33);
  EXPECT_EQ(ws.Shown(*Form1).Bounds, (TRect{70, 80, 70 + 547, 80 + 377}));
  userinput::MoveForm(*Form1, 70, 80, 600, 400);
  EXPECT_EQ(Form1->BoundsRect(), (TRect{70, 80, 670, 480}));
  Form1 = nullptr;
}

TEST(EditorPlacement, AStoredPlacementIsWhereTheWindowShowsUp) {
  RegistryFolder registry;
  registry.SetText("Windows Registry Editor Version 5.00\n\n" + PlacementText(50, 60, 700, 500));
  headless::Install();
  TApplication app;
  app.SetExeName("/usr/bin/saveedit");
  app.CreateForm(Form1);
  Form1->Show();
  EXPECT_EQ(Form1->Position(), TPosition::poDesigned);
  EXPECT_EQ(Form1->BoundsRect(), (TRect{60, 50, 760, 550}));
  Form1 = nullptr;
}
#endif

}  // namespace
