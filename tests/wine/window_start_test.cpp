// saveedit.exe under Wine: its start in its size, a second start that says
// it is running, the options on the output or in a box, and a file on the
// command line and one handed over by a later start.
#include "wine/window_fixture.h"

#include <cctype>

namespace {

using namespace winetest;

TEST_F(WineWindow, StartsInItsSizeAndASecondStartSaysItIsRunning) {
  Process first = Start();
  const Window editor = Editor();
  const auto g = gX->GeometryOf(editor);
  EXPECT_EQ(g.width, 539);
  EXPECT_EQ(g.height, 350);
  Shot("start");

  Process second = Start();
  Answer("^saveedit$", "Return", "already-running", "すでに起動しています");
  EXPECT_EQ(WaitExit(second), 0) << "the second start";
  EXPECT_TRUE(first.Running()) << "the first copy ended";
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(first), 0);
}

// --version prints the version, an unknown option ends with 2, and --help
// started without an output (by start.exe, as from Explorer) shows its
// text in a message box.
TEST_F(WineWindow, OptionsOnTheOutputOrInABox) {
  const auto version = Wine({kExe, "--version"});
  EXPECT_EQ(version.out.rfind("saveedit ", 0), 0u) << version.out;
  EXPECT_TRUE(version.out.size() > 9 && std::isdigit(static_cast<unsigned char>(version.out[9]))) << version.out;
  auto bogus = Sh("exec wine " + Shell(kExe) + " --bogus </dev/null 2>&1 >/dev/null");
  EXPECT_EQ(bogus.exitCode, 2);
  EXPECT_NE(bogus.out.find("--bogus"), std::string::npos) << bogus.out;

  Process box({"sh", "-c", "exec wine start /wait /unix \"$0\" --help </dev/null >/dev/null 2>&1", kExe}, {}, data);
  Answer("^Saveedit$", "Return", "help-box");
  EXPECT_EQ(WaitExit(box), 0) << "--help in a box";
  EXPECT_FALSE(Visible(kEditor)) << "--help opened the editor";
}

// saveedit.exe FILE opens FILE; a later start given another file hands it to
// the running copy and ends with 0, and while the copy holds unsaved edits
// it asks first (Escape keeps them, 書き込まない throws them away).
TEST_F(WineWindow, AFileOnTheCommandLineAndOneHandedOver) {
  Copies({"given", "handed"});
  Process p = Start({ZPath(data + "/given/savedata.dat")});
  const Window editor = Editor(data + "/given/savedata.dat");
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);
  Shot("given");
  WriteAtt(editor, 42, "given-written");
  CheckAtt("given/savedata.dat", 42);

  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "50");  // not written
  Process later = Start({ZPath(data + "/handed/savedata.dat")});
  EXPECT_EQ(WaitExit(later), 0) << "the later start with a file";
  Question("Escape");        // keeps the edits, loads nothing
  ShowsEdit(4, "50");
  EXPECT_TRUE(StatusNamesFile(Read().status, data + "/given/savedata.dat")) << Read().status;
  Process again = Start({ZPath(data + "/handed/savedata.dat")});
  EXPECT_EQ(WaitExit(again), 0) << "the later start with a file";
  Question("Tab Return");    // 書き込まない: throws them away
  StatusNames(data + "/handed/savedata.dat");
  ShowsEdit(4, std::to_string(original[kAtt]));
  Shot("handed");
  WriteAtt(editor, 43, "handed-written");
  CheckAtt("handed/savedata.dat", 43);
  CheckAtt("given/savedata.dat", 42);
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

}  // namespace
