// The editor window's layout: every control where the layout puts it, the
// tips of the value boxes, and the keyboard's order.
#include "editor/unit1_fixture.h"

namespace {

using namespace unit1test;

// Each value box tips its range while the mouse rests on it.
TEST_F(EditorWindow, EachValueBoxTipsItsRange) {
  for (const auto& f : savelayout::Fields)
    EXPECT_EQ(Screen(&Edit(f.EditName)).Hint, std::to_string(f.Min) + "～" + std::to_string(f.Max)) << f.EditName;
  // A button stands for the controls without a range: its tip must stay empty.
  EXPECT_EQ(Screen(form->Button3).Hint, "");
}

// Checks the window as it stands before any file is loaded: first the form's own frame and font,
// then one table row per control, and last the lists, status panel and dialog filter that do not
// fit the table.
TEST_F(EditorWindow, LayoutPlacesEveryControl) {
  EXPECT_EQ(Screen(form).Text, "ヴェルノア");
  EXPECT_EQ(form->Width(), 547);
  EXPECT_EQ(form->Height(), 377);
  // The frame takes 8 pixels of the width (547 - 539) and 27 of the height (377 - 350).
  EXPECT_EQ(form->ClientWidth(), 539);
  EXPECT_EQ(form->ClientHeight(), 350);
  EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsSizeable);
  EXPECT_EQ(form->Position(), TPosition::poScreenCenter);
  // Centring assumes a 1024 by 768 screen, and the integer division rounds down: 477 / 2 gives
  // 238, and 391 / 2 below gives 195.
  EXPECT_EQ(form->Left(), (1024 - 547) / 2);
  EXPECT_EQ(form->Top(), (768 - 377) / 2);
  EXPECT_EQ(form->Font()->Name(), "ＭＳ Ｐゴシック");
  EXPECT_EQ(form->Font()->Height(), -12);
  EXPECT_EQ(form->Font()->Charset(), SHIFTJIS_CHARSET);

  // Positions are relative to the parent named in the row. Panel1 and TabControl1 share one
  // rectangle because one covers the other. The status bar's row follows from the client area: 331
  // + 19 = 350, at the full width of 539.
  const struct {
    const char* name;
    const char* parent;
    int left, top, width, height;
    const char* text;
    // A negative height gives the size of the characters without the internal leading, as in
    // Windows fonts.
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
    // A width of -1 marks a label whose size is not checked; its position still is.
    if (c.width >= 0) {
      EXPECT_EQ(control.Width(), c.width);
      EXPECT_EQ(control.Height(), c.height);
    }
    EXPECT_EQ(control.Text(), c.text);
    EXPECT_EQ(control.Font().Name(), "ＭＳ Ｐゴシック");
    EXPECT_EQ(control.Font().Height(), c.fontHeight);
    // The whole style set is compared, so an extra style such as italics fails too. The bold flag
    // also selects the expected colour on the next line.
    EXPECT_EQ(control.Font().Style(), c.bold ? TFontStyles{fsBold} : TFontStyles{0});
    EXPECT_EQ(control.Font().Color(), c.bold ? clBlack : clWindowText);
    EXPECT_EQ(control.Font().Charset(), SHIFTJIS_CHARSET);
  }

  const auto& items = Screen(form->RadioGroup1).Items;
  EXPECT_EQ(items, (Texts{"１", "２", "３", "４", "５", "６", "７", "８"}));
  EXPECT_EQ(Screen(form->RadioGroup1).Columns, 8);
  EXPECT_EQ(Screen(form->TabControl1).Tabs, Texts(savelayout::TabCaptions.begin(), savelayout::TabCaptions.end()));
  EXPECT_TRUE(form->TabControl1->MultiLine());
  // This has to be an ASSERT: the next line reads panel 0, which must exist. The filter count
  // below guards filters[0] in the same way.
  ASSERT_EQ(form->StatusBar1->Panels()->Count(), 1);
  EXPECT_EQ(form->StatusBar1->Panels()->Items(0)->Width(), 500);
  EXPECT_TRUE(form->StatusBar1->SizeGrip());
  const auto filters = form->OpenDialog1->Filters();
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0].Description, "セーブデータ（SAVEDATA.DAT）");
  EXPECT_EQ(filters[0].Patterns, (std::vector<AnsiString>{"savedata.dat"}));
}

TEST_F(EditorWindow, KeyboardOrderWhileEditing) {
  // A file must be open, or the tab control with its boxes is off the screen and some buttons are
  // disabled, which would shorten the order.
  auto d = Open(0, WithValidRecord(original, 0, 0));  // no box refuses to be left
  form->FocusControl(nullptr);
  Texts order;
  // There are 16 stops: the radio group, the tab control, seven boxes and seven buttons. The 17th
  // Tab shows that the order wraps to the first.
  for (int i = 0; i < 17; ++i) {
    d.Tab();
    order.push_back(ws.Focused()->Name().str());
  }
  EXPECT_EQ(order, (Texts{"RadioGroup1", "TabControl1", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7",
                          "Button1", "Button2", "Button3", "Button4", "Button5", "Button6", "Button7", "RadioGroup1"}));
  // Going backwards from the first stop must wrap to the last one.
  d.Tab(false);
  EXPECT_EQ(ws.Focused()->Name(), "Button7");
}

}  // namespace
