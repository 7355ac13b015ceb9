// The neutral form layer on the headless backend: layouts, focus and exit
// order, keyboard order, the error report.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "backends/headless/driver.h"
#include "forms/dialogs.h"
#include "forms/layout.h"

namespace {

constexpr const char* kLayout = R"(object Form9: TForm9
  Width = 300
  Height = 200
  Caption = 'テスト'
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Height = -12
  Position = poScreenCenter
  OnCreate = FormCreate
  OnClose = FormClose
  object Group: TRadioGroup
    Left = 8
    Items.Strings = ('１' '２')
    TabOrder = 0
    OnClick = GroupClick
  end
  object Tabs: TTabControl
    Tabs.Strings = ('a' 'b')
    TabOrder = 1
    OnChange = TabsChange
    object EditB: TEdit
      TabOrder = 1
      OnExit = EditExit
    end
    object EditA: TEdit
      TabOrder = 0
      Font.Height = -15
      Font.Style = [fsBold]
      OnExit = EditExit
    end
  end
  object Go: TButton
    Caption = 'Go'
    TabOrder = 2
    OnClick = GoClick
  end
  object Off: TButton
    Enabled = False
    TabOrder = 3
  end
  object List: TListBox
    Items.Strings = ('x' 'y')
    TabWidth = 40
    TabOrder = 4
    OnClick = ListClick
  end
end
)";

class TForm9 : public TForm {
public:
  explicit TForm9(TComponent* owner, std::string_view layout = kLayout) : TForm(owner) {
    ReadLayout(layout, "Form9.dfm", Handlers());
  }
  static THandlerTable Handlers() {
    THandlerTable t;
    t.Notify("FormCreate", &TForm9::FormCreate)
        .Notify("GroupClick", &TForm9::GroupClick)
        .Notify("TabsChange", &TForm9::TabsChange)
        .Notify("EditExit", &TForm9::EditExit)
        .Notify("GoClick", &TForm9::GoClick)
        .Notify("ListClick", &TForm9::ListClick)
        .Close("FormClose", &TForm9::FormClose);
    return t;
  }
  void FormCreate(TObject*) { log.push_back("FormCreate"); }
  void GroupClick(TObject*) { log.push_back("GroupClick"); }
  void TabsChange(TObject*) { log.push_back("TabsChange"); }
  void EditExit(TObject* sender) {
    auto* edit = static_cast<TEdit*>(sender);
    log.push_back(edit->Name().str() + "Exit");
    if (edit->Text() == "boom") throw EConvertError("'boom' は有効な整数値ではありません");
    if (edit->Text() == "loud") Application->MessageBox("loud", "入力確認", MB_OK | MB_ICONINFORMATION);
  }
  void GoClick(TObject*) { log.push_back("GoClick"); }
  void ListClick(TObject*) { log.push_back("ListClick"); }
  void FormClose(TObject*, TCloseAction&) { log.push_back("FormClose"); }
  std::vector<std::string> log;
};

class FormLayer : public ::testing::Test {
protected:
  headless::THeadlessWidgetSet& ws = headless::Install();
  TApplication app;
  TForm9* form = nullptr;
  void SetUp() override {
    app.SetExeName("/usr/bin/saveedit");
    app.CreateForm(form);
    form->Show();
  }
};

TEST_F(FormLayer, LayoutSetsPropertiesFontsAndBindings) {
  EXPECT_EQ(form->Caption(), "テスト");
  EXPECT_EQ(form->Left(), (1024 - 300) / 2);  // centred when shown
  auto& a = *form->Find<TEdit>("EditA");
  auto& b = *form->Find<TEdit>("EditB");
  EXPECT_EQ(a.Parent(), form->Find<TTabControl>("Tabs"));
  EXPECT_EQ(b.Font()->Height(), -12);  // follows the form's font
  EXPECT_EQ(a.Font()->Height(), -15);
  EXPECT_EQ(a.Font()->Style(), TFontStyles{fsBold});
  EXPECT_EQ(form->log, (std::vector<std::string>{"FormCreate"}));
}

// The title keeps the name's first character and lowers the rest.
TEST(ApplicationTitle, IsTheProgramsNameCutAtItsFirstDot) {
  const struct { const char* exe; const char* title; } cases[] = {
      {"/usr/bin/saveedit", "saveedit"},        {"C:\\TOOLS\\SAVEEDIT.EXE", "Saveedit"},
      {"C:\\TOOLS\\saveEdit.v2.exe", "saveedit"}, {"/opt/x/Tool", "Tool"},
      {"edit.exe", "edit"},
  };
  for (const auto& c : cases) {
    TApplication app;
    app.SetExeName(c.exe);
    EXPECT_EQ(app.Title(), c.title) << c.exe;
  }
}

TEST_F(FormLayer, ExitRunsBeforeTheClickThatMovedTheFocus) {
  headless::THeadlessDriver d(*form);
  d.Type("EditA", "1");
  d.Click("Go");
  d.Type("EditB", "2");
  d.SelectRadio("Group", 1);
  d.Type("EditA", "3");
  d.SelectTab("Tabs", 1);
  d.Click("Off");  // disabled: nothing happens, the focus stays
  d.Type("EditA", "4");
  d.SelectItem("List", 1);
  d.SelectItem("List", 1);  // the line chosen already: no click
  EXPECT_EQ(form->log, (std::vector<std::string>{"FormCreate", "EditAExit", "GoClick", "EditBExit", "GroupClick",
                                                 "EditAExit", "TabsChange", "EditAExit", "ListClick"}));
  EXPECT_EQ(form->Find<TListBox>("List")->ItemIndex(), 1);
  // Setting properties from code fires nothing.
  form->Find<TTabControl>("Tabs")->SetTabIndex(0);
  form->Find<TRadioGroup>("Group")->SetItemIndex(0);
  form->Find<TListBox>("List")->SetItemIndex(0);
  EXPECT_EQ(form->log.size(), 9u);
}

TEST_F(FormLayer, TabKeyFollowsTabOrderDepthFirstAndSkipsDisabled) {
  headless::THeadlessDriver d(*form);
  std::vector<std::string> order;
  for (int i = 0; i < 6; ++i) {
    d.Tab();
    order.push_back(form->ActiveControl()->Name().str());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Group", "Tabs", "EditA", "EditB", "Go", "List"}));
  d.Tab(false);
  EXPECT_EQ(form->ActiveControl()->Name(), "Go");
  form->Find<TTabControl>("Tabs")->Hide();
  d.Tab(false);
  EXPECT_EQ(form->ActiveControl()->Name(), "Group");
}

// The layer chooses the tab for Ctrl+Tab and the arrow keys: the strip
// must be told, as the widget shows nothing of it by itself.
TEST_F(FormLayer, CtrlTabAndTheArrowsChooseATabAndTheStripShowsIt) {
  headless::THeadlessDriver d(*form);
  auto& tabs = *form->Find<TTabControl>("Tabs");
  tabs.Tabs()->Add("c");
  const auto chosen = [&](int index) {
    EXPECT_EQ(tabs.TabIndex(), index);
    EXPECT_EQ(ws.Shown(tabs).TabIndex, index);
  };
  d.SelectRadio("Group", 1);  // the focus outside the tab control
  d.CtrlTab();
  chosen(1);
  EXPECT_EQ(form->ActiveControl(), &tabs);  // as a click on the tab
  d.CtrlTab();
  d.CtrlTab();  // round to the first
  chosen(0);
  d.CtrlTab(false);
  chosen(2);
  d.Arrow(false);
  chosen(1);
  d.Arrow(false);
  d.Arrow(false);  // nothing before the first
  chosen(0);
  d.Arrow();
  chosen(1);
  EXPECT_EQ(form->log, (std::vector<std::string>{"FormCreate", "GroupClick", "TabsChange", "TabsChange", "TabsChange",
                                                 "TabsChange", "TabsChange", "TabsChange", "TabsChange"}));
  tabs.Hide();
  d.CtrlTab();
  chosen(1);
}

// An exit handler that has something to tell the user (a message box, or an
// error the layer reports) keeps the focus in the box being left, and the
// action that would have moved it away does not happen, whichever it is.
TEST_F(FormLayer, AnExitThatShowsAMessageKeepsTheFocusAndDropsTheAction) {
  headless::THeadlessDriver d(*form);
  auto& group = *form->Find<TRadioGroup>("Group");
  auto& tabs = *form->Find<TTabControl>("Tabs");
  using Act = void (*)(headless::THeadlessDriver&);
  const struct {
    const char* action;
    Act act;
    const char* handler;  // the action's own handler, if it has one
    const char* focused;  // where the focus goes when nothing is said
  } actions[] = {
      {"click on a button", [](headless::THeadlessDriver& u) { u.Click("Go"); }, "GoClick", "Go"},
      {"click into another box", [](headless::THeadlessDriver& u) { u.Click("EditB"); }, nullptr, "EditB"},
      {"radio item", [](headless::THeadlessDriver& u) { u.SelectRadio("Group", 1); }, "GroupClick", "Group"},
      {"tab", [](headless::THeadlessDriver& u) { u.SelectTab("Tabs", 1); }, "TabsChange", "Tabs"},
      {"Tab key", [](headless::THeadlessDriver& u) { u.Tab(); }, nullptr, "EditB"},
      {"Ctrl+Tab", [](headless::THeadlessDriver& u) { u.CtrlTab(); }, "TabsChange", "Tabs"},
  };
  const struct {
    const char* typed;
    const char* message;  // nullptr: the exit handler says nothing
    unsigned icon;
  } exits[] = {
      {"1", nullptr, 0},
      {"loud", "loud", MB_ICONINFORMATION},
      {"boom", "'boom' は有効な整数値ではありません.", MB_ICONERROR},
  };
  for (const auto& a : actions) {
    for (const auto& e : exits) {
      SCOPED_TRACE(std::string(a.action) + ", exit with '" + e.typed + "'");
      group.SetItemIndex(0);
      tabs.SetTabIndex(0);
      d.Type("EditA", e.typed);
      form->log.clear();
      ws.ClearMessages();
      a.act(d);
      std::vector<std::string> expected{"EditAExit"};
      if (!e.message) {
        if (a.handler) expected.push_back(a.handler);
        EXPECT_EQ(form->log, expected);
        EXPECT_TRUE(ws.Messages().empty());
        EXPECT_EQ(form->ActiveControl()->Name(), a.focused);
        continue;
      }
      EXPECT_EQ(form->log, expected);
      ASSERT_EQ(ws.Messages().size(), 1u);
      EXPECT_EQ(ws.Messages()[0].Text, e.message);
      EXPECT_EQ(ws.Messages()[0].Icon, e.icon);
      EXPECT_EQ(form->ActiveControl()->Name(), "EditA");
      EXPECT_EQ(group.ItemIndex(), 0);
      EXPECT_EQ(tabs.TabIndex(), 0);
      // The widgets show it too: a choice not taken is told back to them.
      EXPECT_EQ(ws.Focused(), form->Find<TEdit>("EditA"));
      EXPECT_EQ(ws.Shown(group).ItemIndex, 0);
      EXPECT_EQ(ws.Shown(tabs).TabIndex, 0);
    }
  }
}

// A button that says it is not held by a refusal acts after the exit
// handler's message; the focus stays in the box, and the Tab key is held.
TEST_F(FormLayer, AButtonNotHeldByARefusalActsAfterTheMessage) {
  headless::THeadlessDriver d(*form);
  auto& go = *form->Find<TButton>("Go");
  auto& edit = *form->Find<TEdit>("EditA");
  EXPECT_TRUE(go.HeldByRefusal());
  go.SetHeldByRefusal(false);
  for (const char* typed : {"loud", "boom"}) {
    SCOPED_TRACE(typed);
    d.Type("EditA", typed);
    form->log.clear();
    ws.ClearMessages();
    d.Click("Go");
    EXPECT_EQ(form->log, (std::vector<std::string>{"EditAExit", "GoClick"}));
    EXPECT_EQ(ws.Messages().size(), 1u);
    EXPECT_EQ(form->ActiveControl(), &edit);
    d.Tab();
    EXPECT_EQ(form->ActiveControl(), &edit);
  }
  // A handler that sends the focus elsewhere still drops the click.
  edit.OnExit = [&](TObject*) { form->Find<TRadioGroup>("Group")->SetFocus(); };
  form->log.clear();
  d.Click("Go");
  EXPECT_TRUE(form->log.empty());
}

// Every property set from code reaches what the screen shows, and a form's
// widgets show all that was stored before they were made.
TEST_F(FormLayer, WhatIsSetFromCodeReachesTheWidgets) {
  auto& group = *form->Find<TRadioGroup>("Group");
  auto& tabs = *form->Find<TTabControl>("Tabs");
  auto& edit = *form->Find<TEdit>("EditA");
  auto& go = *form->Find<TButton>("Go");
  auto& list = *form->Find<TListBox>("List");
  EXPECT_EQ(ws.Shown(*form).Text, "テスト");
  EXPECT_EQ(ws.Shown(group).Items, (std::vector<std::string>{"１", "２"}));
  EXPECT_EQ(ws.Shown(tabs).Tabs, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ws.Shown(edit).FontHeight, -15);
  EXPECT_FALSE(ws.Shown(*form->Find<TButton>("Off")).Enabled);

  const struct {
    const char* what;
    std::function<void()> set;
    std::function<bool(const headless::THeadlessWidgetSet&)> shown;
  } cases[] = {
      {"a caption", [&] { go.SetCaption("行く"); }, [&](auto& w) { return w.Shown(go).Text == "行く"; }},
      {"a box's text", [&] { edit.SetText("42"); }, [&](auto& w) { return w.Shown(edit).Text == "42"; }},
      {"the tab index", [&] { tabs.SetTabIndex(1); }, [&](auto& w) { return w.Shown(tabs).TabIndex == 1; }},
      {"the item index", [&] { group.SetItemIndex(1); }, [&](auto& w) { return w.Shown(group).ItemIndex == 1; }},
      {"the items", [&] { group.Items()->Add("３"); }, [&](auto& w) { return w.Shown(group).Items.size() == 3; }},
      {"the tabs", [&] { tabs.Tabs()->Add("c"); }, [&](auto& w) { return w.Shown(tabs).Tabs.size() == 3; }},
      {"a list's lines", [&] { list.Items()->Assign({"p", "q", "r"}); },
       [&](auto& w) { return w.Shown(list).Items == std::vector<std::string>{"p", "q", "r"}; }},
      {"a list's choice", [&] { list.SetItemIndex(2); }, [&](auto& w) { return w.Shown(list).ItemIndex == 2; }},
      {"enabled", [&] { go.SetEnabled(false); }, [&](auto& w) { return !w.Shown(go).Enabled; }},
      {"visible", [&] { tabs.Hide(); }, [&](auto& w) { return !w.OnScreen(edit); }},
      {"bounds", [&] { go.SetBounds(1, 2, 30, 40); }, [&](auto& w) { return w.Shown(go).Bounds == TRect{1, 2, 31, 42}; }},
      {"the font", [&] { edit.Font()->SetHeight(-20); }, [&](auto& w) { return w.Shown(edit).FontHeight == -20; }},
      {"the focus", [&] { group.SetFocus(); }, [&](auto& w) { return w.Focused() == &group; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.shown(ws)) << "shown before it was set";
    c.set();
    EXPECT_TRUE(c.shown(ws));
  }
}

// A box that is hidden with the focus in it gives the focus up, whatever its
// exit handler says: there is nothing to go back to.
TEST_F(FormLayer, AHiddenBoxGivesUpTheFocusEvenWhenItsExitSpeaks) {
  headless::THeadlessDriver d(*form);
  d.Type("EditA", "loud");
  form->Find<TTabControl>("Tabs")->Hide();
  EXPECT_EQ(form->log.back(), "EditAExit");
  EXPECT_EQ(ws.Messages().size(), 1u);
  EXPECT_EQ(form->ActiveControl(), nullptr);
}

TEST_F(FormLayer, CloseBoxOfTheMainFormEndsTheProgramUnlessItsQuerySaysNo) {
  headless::THeadlessDriver d(*form);
  bool canClose = false;
  form->OnCloseQuery = [&](TObject*, bool& answer) {
    form->log.push_back("FormCloseQuery");
    answer = canClose;
  };
  d.CloseBox();
  form->Close();
  EXPECT_EQ(form->log, (std::vector<std::string>{"FormCreate", "FormCloseQuery", "FormCloseQuery"}));
  EXPECT_FALSE(app.Terminated());
  EXPECT_TRUE(form->Visible());
  canClose = true;
  d.CloseBox();
  EXPECT_EQ(form->log.back(), "FormClose");
  EXPECT_TRUE(app.Terminated());
  EXPECT_FALSE(form->Visible());
}

TEST(LayoutErrors, NameTheFileLineAndName) {
  headless::Install();
  TApplication app;
  const struct { const char* layout; const char* message; } cases[] = {
      {"object F: TForm9\n  object X: TWidget\n  end\nend\n", "Form9.dfm(2): 不明なクラス \"TWidget\""},
      {"object F: TForm9\n  Colour = 5\nend\n", "Form9.dfm(2): \"F\" に不明なプロパティ \"Colour\""},
      {"object F: TForm9\n  object B: TButton\n    OnClick = Missing\n  end\nend\n",
       "Form9.dfm(3): 不明なイベントハンドラ \"Missing\""},
      // A handler of another kind is no drop handler.
      {"object F: TForm9\n  OnDropFiles = FormCreate\nend\n", "Form9.dfm(2): 不明なイベントハンドラ \"FormCreate\""},
      {"object F: TForm9\n  Width = 'wide'\nend\n", "Form9.dfm(2): \"Width\" には整数を指定して下さい"},
  };
  for (const auto& c : cases) {
    try {
      TForm9 f(&app, c.layout);
      ADD_FAILURE() << c.layout;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message().str().rfind(c.message, 0), 0u) << e.Message();
    }
  }
}

TEST(MatchesMask, IgnoresCaseAndHandlesWildcards) {
  EXPECT_TRUE(MatchesMask("SAVEDATA.DAT", "savedata.dat"));
  EXPECT_TRUE(MatchesMask("savedata.dat", "savedata.dat"));
  EXPECT_FALSE(MatchesMask("savedata.dat.bak", "savedata.dat"));
  EXPECT_TRUE(MatchesMask("a.txt", "*.TXT"));
  EXPECT_TRUE(MatchesMask("abc", "a?c"));
  EXPECT_FALSE(MatchesMask("ac", "a?c"));
}

// A backend keeps a converted copy of a picture for as long as its stamp
// stays the same: every change must give a new one, and no two bitmaps may
// share one unless they hold the same pixels.
TEST(Bitmap, ChangeStampMarksEveryChange) {
  TBitmap a, b;
  EXPECT_NE(a.ChangeStamp(), b.ChangeStamp());
  std::vector<uint64_t> seen{a.ChangeStamp(), b.ChangeStamp()};
  auto changed = [&](const TBitmap& bmp) {
    const bool fresh = std::find(seen.begin(), seen.end(), bmp.ChangeStamp()) == seen.end();
    seen.push_back(bmp.ChangeStamp());
    return fresh;
  };
  a.SetSize(2, 2);
  EXPECT_TRUE(changed(a));
  a.SetPixel(1, 1, clBlack);
  EXPECT_TRUE(changed(a));
  // 1 x 1, 24 bits: a 54-byte header and one padded row.
  std::string bmp(58, '\0');
  bmp[0] = 'B', bmp[1] = 'M', bmp[10] = 54, bmp[14] = 40, bmp[18] = 1, bmp[22] = 1, bmp[26] = 1, bmp[28] = 24;
  a.LoadFromMemory(bmp);
  EXPECT_TRUE(changed(a));
  TBitmap copy = a;
  EXPECT_EQ(copy.ChangeStamp(), a.ChangeStamp());
  copy.SetPixel(0, 0, clWhite);
  EXPECT_TRUE(changed(copy));
  EXPECT_EQ(a.Pixel(0, 0), clBlack);
}

// The layouts' units as pixels of a screen: rounded half away from zero,
// rectangles by their edges so that controls that touch still touch, and
// a scale factor held to quarter steps from 1 to 4.
TEST(Scaling, LayoutUnitsBecomePixelsOfTheScreen) {
  const struct { int value, ppi, pixels; } lengths[] = {
      {15, 96, 15}, {15, 192, 30}, {15, 120, 19}, {15, 144, 23}, {-15, 144, -23}, {1, 120, 1}, {2, 120, 3},
      {INT32_MAX, 192, INT32_MAX}, {INT32_MIN, 192, INT32_MIN},
  };
  for (const auto& c : lengths) EXPECT_EQ(ScaleToPPI(c.value, c.ppi), c.pixels) << c.value << " at " << c.ppi;
  for (const int ppi : {96, 120, 144, 168, 192, 384})
    for (const int v : {-547, -1, 0, 1, 7, 539})
      EXPECT_NEAR(ScaleFromPPI(ScaleToPPI(v, ppi), ppi), v, 0) << v << " at " << ppi;
  // Two boxes side by side at 1.25: the second starts where the first ends.
  const TRect a = ScaleRectToPPI(TRect{136, 88, 193, 111}, 120), b = ScaleRectToPPI(TRect{193, 88, 240, 111}, 120);
  EXPECT_EQ(a.Right, b.Left);
  const struct { double scale; int ppi; } scales[] = {
      {1.0, 96}, {1.2, 120}, {1.25, 120}, {1.4, 144}, {2.0, 192}, {0.5, 96}, {9.0, 384}, {std::nan(""), 96}};
  for (const auto& c : scales) EXPECT_EQ(PPIForScale(c.scale), c.ppi) << c.scale;
}

// A window (here of the help viewer's 560 x 440) centred over its owner on
// a 1024 x 768 screen, and pushed back onto the screen where it would leave it.
TEST(CentredOver, AWindowGoesOverItsOwnerAndStaysOnTheScreen) {
  struct Case {
    TRect owner;
    TRect expected;
  };
  const TRect screen{0, 0, 1024, 768};
  const Case cases[] = {
      {{200, 100, 747, 477}, {194, 69, 754, 509}},   // the editor, centred on the screen
      {{0, 0, 0, 0}, {232, 164, 792, 604}},          // no owner: the screen's centre
      {{-300, -200, 247, 177}, {0, 0, 560, 440}},    // off the top left corner
      {{800, 600, 1347, 977}, {464, 328, 1024, 768}},  // off the bottom right
  };
  for (const Case& c : cases) EXPECT_EQ(CentredOver(c.owner, 560, 440, screen), c.expected) << c.owner.Left;
}

// A picture's copy for a higher resolution is what a backend draws there;
// a change of the pixels drops it. Resampling averages what a pixel covers.
TEST(Bitmap, ResolutionsAndResampling) {
  TBitmap design, sharp;
  design.SetSize(2, 1, clBlack);
  sharp.SetSize(4, 2, clWhite);
  design.AddResolution(192, sharp);
  EXPECT_EQ(&design.ForPPI(96), &design);
  EXPECT_EQ(design.ForPPI(144).Width(), 4);  // the least at or above
  EXPECT_EQ(design.ForPPI(384).Width(), 4);  // else the largest
  design.SetPixel(0, 0, clWhite);
  EXPECT_EQ(&design.ForPPI(192), &design);

  TBitmap checks;
  checks.SetSize(4, 2, clBlack);
  for (int x = 0; x < 4; x += 2) checks.SetPixel(x, 0, clWhite), checks.SetPixel(x + 1, 1, clWhite);
  const TBitmap half = Resampled(checks, TRect{0, 0, 4, 2}, 2, 1);
  ASSERT_EQ(half.Width(), 2);
  EXPECT_EQ(half.Pixel(0, 0), RGB(128, 128, 128));
  const TBitmap same = Resampled(checks, TRect{1, 0, 3, 2}, 2, 2);
  EXPECT_EQ(same.Pixel(0, 0), clBlack);
  EXPECT_EQ(same.Pixel(1, 0), clWhite);
  const TBitmap twice = Resampled(checks, TRect{0, 0, 1, 1}, 2, 2);  // one white pixel, enlarged
  EXPECT_EQ(twice.Pixels(), std::vector<TColor>(4, clWhite));
  EXPECT_TRUE(Resampled(checks, TRect{5, 5, 9, 9}, 2, 2).Empty());
}

// A button's short cut from the layout, in the classic words; a text that
// names no key stops the reading.
TEST(ShortCuts, ReadFromTheirText) {
  const struct { const char* text; TShortCut key; } cases[] = {
      {"Ctrl+O", scCtrl | 'O'}, {"Ctrl+Shift+S", scCtrl | scShift | 'S'}, {"F1", KeyF1}, {"Alt+F12", scAlt | (KeyF1 + 11)},
      {"7", '7'}, {"Ctrl+", 0}, {"Ctrl+o", 0}, {"F13", 0}, {"Meta+O", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(TextToShortCut(c.text), c.key) << c.text;
}

}  // namespace


// A panel's text fits its panel by losing the middle of its path, never the
// file name or the folder it lies in, nor what stands before the path.
TEST(FitPanelText, ALongPathLosesItsMiddle) {
  // One unit a character, as wide as Room.
  const auto fitsIn = [](std::size_t room) {
    return [room](const AnsiString& t) {
      std::size_t characters = 0;
      for (unsigned char c : t.str()) characters += (c & 0xC0) != 0x80;
      return characters <= room;
    };
  };
  const struct {
    const char* text;
    std::size_t room;
    const char* shown;
  } cases[] = {
      {"/home/player/game2/savedata.dat", 40, "/home/player/game2/savedata.dat"},  // fits
      {"/home/player/game2/savedata.dat", 26, "/home/…/game2/savedata.dat"},
      {"/home/player/game2/savedata.dat", 24, "/hom…/game2/savedata.dat"},
      {"/home/player/game2/savedata.dat", 21, "/…/game2/savedata.dat"},
      {"/home/player/game2/savedata.dat", 20, "/home/…/savedata.dat"},  // the folder goes too
      {"/home/player/game2/savedata.dat", 16, "/h…/savedata.dat"},
      {"/home/player/game2/savedata.dat", 8, "/…/savedata.dat"},  // the panel cuts the rest
      {"＊未書き込み　Z:\\ゲーム\\セーブ\\二番目\\savedata.dat", 28, "＊未書き込み　Z:\\…\\二番目\\savedata.dat"},
      {"短いファイル（6 バイト）　C:\\a\\notes.txt", 20, "短いファイル（6 バイト）　C:\\…\\notes.txt"},
      {"no path, only a long warning that the panel cuts", 10, "no path, only a long warning that the panel cuts"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FitPanelText(AnsiString(c.text), fitsIn(c.room)).str(), c.shown) << c.text << " in " << c.room;
}
