// Loading a save into the editor window: the window before any file, the
// slot chosen before or after the load, a cancelled or failed load, another
// file, and files dropped onto the window.
#include "editor/unit1_fixture.h"

#include <filesystem>

#include "forms/userinput.h"

namespace {

using namespace unit1test;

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

}  // namespace
