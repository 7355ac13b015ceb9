// The editor window's placement: stored at the close, used at the next
// start, never smaller than the layout; the dialog's folder.
#include "editor/unit1_fixture.h"

#include <cstdio>
#include <utility>

#include "forms/userinput.h"

namespace {

using namespace unit1test;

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
