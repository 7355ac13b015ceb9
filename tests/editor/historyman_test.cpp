// The backup history window on the headless backend, over a real history
// folder: the copies newest first with their differences from what the
// editor shows, the chosen copy's statistics with both values, the copy
// taken back, Escape, and a history that cannot be read named in the window.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backends/headless/driver.h"
#include "editor/Historyman.h"
#include "savecore/savelayout.h"
#include "support/tempdir.h"

namespace {

using testsupport::Bytes;
using Lines = std::vector<std::string>;

std::size_t At(int slot, int tab, int field) {
  return static_cast<std::size_t>(*savelayout::RecordOffset(slot, tab) + savelayout::Fields[field].Position);
}

class HistoryWindow : public ::testing::Test {
protected:
  void SetUp() override {
    // Three contents of the save, one a millisecond after the other: Att of
    // slot １, ザンベルク at 10, 20, 30.
    int64_t now = 1736868612000;
    history.SetClock([&now] { return now++; });
    for (uint8_t att : {10, 20, 30}) {
      Bytes content = base;
      content[At(0, 0, 3)] = att;
      testsupport::WriteFile(save, content);
      history.Keep(AnsiString(save));
    }
    copies = history.Entries(AnsiString(save));
    // What the editor shows: the newest, with Level and the right-hand
    // Vitality of slot ８, ユラン changed, one of them to a byte above 127.
    shown = base;
    shown.resize(static_cast<std::size_t>(savelayout::LastFieldByte) + 1);
    shown[At(0, 0, 3)] = 30;
    shown[At(7, 7, 0)] = 3;
    shown[At(7, 7, 2)] = 0xC8;
    app.CreateForm(form);
  }

  // A copy's line in the list: when, its size, how many statistics differ.
  std::string CopyLine(std::size_t index, const std::string& differing) const {
    return savehistory::TimeText(copies[index].Time, false) + "\t" + std::to_string(copies[index].Size) + " バイト\t" +
           differing;
  }

  headless::THeadlessWidgetSet& ws = headless::Install();
  TApplication app;
  testsupport::TempDir dir;
  std::string root = dir.file("history");
  std::string save = dir.file("savedata.dat");
  TBackUpHistory history{AnsiString(root)};
  Bytes base = testsupport::SaveFixture();
  std::vector<THistoryEntry> copies;
  Bytes shown;
  TfrmHistoryMan* form = nullptr;
};

TEST_F(HistoryWindow, ListsTheCopiesAndTakesTheChosenOneBack) {
  form->List(AnsiString(root), AnsiString(save), shown);
  form->Show();
  headless::THeadlessDriver d(*form);
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(ws.Shown(*form->ListBox1).Items, (Lines{CopyLine(0, "2"), CopyLine(1, "3"), CopyLine(2, "3")}));
  // The newest is chosen, its differences shown.
  EXPECT_EQ(ws.Shown(*form->ListBox1).ItemIndex, 0);
  EXPECT_EQ(ws.Shown(*form->ListBox2).Items,
            (Lines{"８\tユラン\tＬｅｖｅｌ\t" + std::to_string(static_cast<int8_t>(base[At(7, 7, 0)])) + "\t3",
                   "８\tユラン\tＶｉｔａｌｉｔｙ（右）\t" + std::to_string(static_cast<int8_t>(base[At(7, 7, 2)])) +
                       "\t-56"}));
  EXPECT_NE(ws.Shown(*form->Label11).Text.find(history.FolderOf(AnsiString(save)).str()), std::string::npos);

  d.SelectItem("ListBox1", 2);
  const Lines oldest = ws.Shown(*form->ListBox2).Items;
  ASSERT_EQ(oldest.size(), 3u);
  EXPECT_EQ(oldest[0], "１\tザンベルク\tＡｔｔ\t10\t30");
  EXPECT_TRUE(ws.Usable(*form->Button1));

  form->Hide();
  ws.WhileModal([](TForm& modal) { headless::THeadlessDriver(modal).Click("Button1"); });
  EXPECT_EQ(form->ShowModal(), mrOk);
  ASSERT_TRUE(form->Chosen());
  EXPECT_EQ(form->Chosen()->Id, copies[2].Id);
}

TEST_F(HistoryWindow, EscapeAndCloseChooseNothing) {
  form->List(AnsiString(root), AnsiString(save), shown);
  for (const auto& leave : {+[](headless::THeadlessDriver& d) { d.Escape(); },
                            +[](headless::THeadlessDriver& d) { d.Click("Button2"); }}) {
    ws.WhileModal([leave](TForm& modal) {
      headless::THeadlessDriver d(modal);
      d.SelectItem("ListBox1", 1);
      leave(d);
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_FALSE(form->Chosen());
  }
}

TEST_F(HistoryWindow, WhatCannotBeListedIsNamed) {
  // No copies of this file yet: the window says where they will be.
  form->List(AnsiString(root), AnsiString(dir.file("other.dat")), shown);
  form->Show();
  EXPECT_TRUE(ws.Shown(*form->ListBox1).Items.empty());
  EXPECT_FALSE(ws.Usable(*form->Button1));
  EXPECT_NE(ws.Shown(*form->Label11).Text.find("まだありません"), std::string::npos);

  // A file where the history's folder should be.
  testsupport::WriteFile(dir.file("notafolder"), Bytes(3, 0));
  form->List(AnsiString(dir.file("notafolder")), AnsiString(save), shown);
  const std::string note = ws.Shown(*form->Label11).Text;
  EXPECT_EQ(note.rfind("バックアップ履歴を読めません。\n", 0), 0u) << note;
  EXPECT_NE(note.find("notafolder"), std::string::npos) << note;
  EXPECT_TRUE(ws.Shown(*form->ListBox1).Items.empty());
}

}  // namespace
