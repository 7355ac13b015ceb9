// What every window test of the editor shares: the real program on its own
// X server, started in a fresh folder with a save file, driven with xdotool
// as a user would; the places of its controls, its message boxes and their
// buttons, and what its widgets publish.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "savecore/savelayout.h"
#include "forms/forms.h"
#include "support/tempdir.h"
#include "support/xsession.h"

namespace windowtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using savelayout::RecordOffset;
using testsupport::Bytes;
using testsupport::ReadFile;
using testsupport::TempDir;
using xtest::Process;
using xtest::Window;

// Places in the editor window's client area, from its layout.
struct Point {
  int x, y;
};
constexpr Point kLoad{452, 28}, kClear{452, 68}, kWrite{452, 108}, kHelp{452, 148}, kAbout{452, 188},
    kExit{452, 228};
// Inside TabControl1 (16, 64): the edit boxes of Level, Att and Def.
constexpr Point kLevel{16 + 136 + 28, 64 + 56 + 11}, kAtt{16 + 136 + 28, 64 + 120 + 11},
    kDef{16 + 136 + 28, 64 + 152 + 11};
// The radio group's items lie in eight cells of (353 - 10) / 8 pixels.
inline Point Slot(int index) { return Point{16 + 8 + 42 * index + 21, 8 + 27}; }

constexpr int kClientW = 539, kClientH = 350;

// The tab strip as the backend lays it out, measured in the same face.
Point Tab(const std::string& display, int tab, int selected);

// The widgets' values from the text a window publishes ("Name=value" lines).
std::map<std::string, std::string> Widgets(const std::string& text);

// The widgets of W once Holds is true of what they show (their "Name=value"
// lines); what they show at the last look, after at most 10 seconds.
std::map<std::string, std::string> WaitWidgets(xtest::XServer& x, Window w,
                                               const std::function<bool(std::map<std::string, std::string>&)>& holds);

// A file URI as a file manager writes it: every byte but the unreserved ones
// escaped.
std::string FileURI(const std::string& path);

class Editor : public ::testing::Test {
protected:
  Editor() : Editor(1024, 768) {}
  // On a screen of that size.
  Editor(int width, int height) : x(width, height) {}

  void SetUp() override;

  std::map<std::string, std::string> Env() const;

  Process Start(std::map<std::string, std::string> extra = {}, const std::string& exe = SAVEEDIT_EXE);
  // The program given these arguments, started in the folder Cwd of the
  // test's.
  Process StartWith(const std::vector<std::string>& args, const std::string& cwd = "data");

  // The program given these arguments, its standard error going to the
  // file that Stderr() reads.
  Process StartLogged(const std::vector<std::string>& args);
  std::string Stderr() const { return Text(dir.file("stderr.txt")); }

  static std::string Text(const std::string& file);
  std::string Registry() const { return Text(dir.file("state/saveedit/registry.reg")); }
  // The placement stored under Key (UNIT1, Aboutman) is, or soon is, the
  // outer frame of a window of that border style whose client area lay at G.
  void ExpectPlacementStored(const char* key, TFormBorderStyle style, xtest::XServer::Geometry g);
  // Moves W (there is no window manager: the move is the window's own) and
  // waits until it lies there.
  void MoveTo(Window w, int left, int top);

  // The same with no display at all ($DISPLAY unset), as a later start
  // from a terminal without one or a service would be.
  Process StartWithoutDisplay(const std::vector<std::string>& args, const std::string& cwd = "data");
  // The program run to its end with no display; its exit code and what it
  // wrote to its standard output and error.
  xtest::RunResult RunWithoutDisplay(const std::vector<std::string>& args);

  // Drops Text onto the window at a point, as a file manager does (XDND),
  // with the pointer there as in a real drag; xdnd_drop's exit code, 0 when
  // the drop was taken.
  int Drop(Window w, Point at, const std::string& text);

  Window MainWindow(Process& p);

  struct Box {
    Window window;
    std::string text;
  };
  // The next message box of P with that caption, and its text.
  Box Message(Process& p, const std::string& caption);
  // What P shows, for a failure's message; the main window's picture is
  // kept in the test's folder.
  std::string Windows(Process& p);

  void Answer(const Box& box, const std::string& key);
  // A box's buttons as it publishes them, left to right, and the one with
  // the focus when it opened (which Enter presses).
  struct Buttons {
    std::vector<std::string> captions;
    std::string focused;
  };
  Buttons ButtonsOf(const Box& box);
  // Answers a question with the button of that caption, by the keys: Tab
  // from the focused one to it, then Enter.
  void Choose(const Box& box, const std::string& caption);

  void Click(Window w, Point at) { x.Click(w, at.x, at.y); }
  void Type(Window w, Point at, const std::string& text);

  // The load button and the open-file dialog, with a name typed in: the
  // dialog starts in the program's folder. (xdotool types characters
  // outside the keyboard map by remapping a key for a moment, which races
  // with the program's reading of it: the name is kept to ASCII.)
  void Load(Process& p, Window w, const std::string& path);

  // Types 42 into Att of the shown record (slot Slot, the first tab) and
  // writes: File, the one loaded, has that byte changed and no other.
  void WriteAtt42(Process& p, Window w, int slot, const std::string& file);

  // Waits until the widgets of W show Expected (each named one); what they
  // show then.
  std::map<std::string, std::string> WaitShown(Window w, const std::map<std::string, std::string>& expected);
  // The widgets' values that show record (Slot, Tab) of Bytes, and the slot
  // and tab chosen.
  std::map<std::string, std::string> RecordOf(const Bytes& b, int slot, int tab);

  int32_t Byte(const Bytes& b, int slot, int tab, int position) {
    return static_cast<int8_t>(b.at(static_cast<std::size_t>(*RecordOffset(slot, tab) + position)));
  }

  xtest::XServer x;
  TempDir dir;
  Bytes original = testsupport::SaveFixture();
  std::string save;
};

}  // namespace windowtest
