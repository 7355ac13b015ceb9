// Help and about: the help file and its context, the keys, and the about
// box.
#include "editor/unit1_fixture.h"

#include <filesystem>

#include "about/Aboutman.h"

namespace {

using namespace unit1test;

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

}  // namespace
