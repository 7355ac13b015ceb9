// One case of the window test under Wine: saveedit.exe started in the
// case's own data folder, driven as a user would with xdotool, through the
// same X driver as the native window tests (tests/support/xsession). Every
// wait is a wait for something to be so: a window shown or gone, what a
// control shows (read by tests/support/readwidgets.exe from the controls
// themselves), which window takes the keys, a file's bytes, a program's end.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wine/window_session.h"

namespace winetest {

// The save file the cases start from: the edited records (slot ３; tabs 0,
// 1, 3 and 4) hold values in range, Level 1, Vitality 2 and 3, Att 4, Def
// 5, Dex 6, Mov 7; every other byte a pattern, with bytes above 127, which
// the fields keep as they are.
Bytes Original();

// Where a record and its fields lie: slot 0 to 7, tab 0 to 7 (the tab
// strip's order); the fields as the edit boxes show them in reading order.
inline std::size_t Record(int slot, int tab) {
  constexpr int order[] = {0, 6, 3, 5, 2, 4, 1, 7};
  return static_cast<std::size_t>(168 + 1356 * slot + 24 * order[tab]);
}
constexpr std::size_t kFieldPositions[] = {8, 0, 1, 4, 6, 9, 11};  // Level, Vitality left and right, Att, Def, Dex, Mov
constexpr std::size_t kAtt = 2880 + 4, kDef = 2880 + 6;          // of slot ３, tab 0

// Centres of the editor's controls, in client coordinates (the layout's).
inline int SlotX(int n) { return 16 + 8 + (n - 1) * 42 + 10; }
constexpr int kSlotY = 34, kButtonX = 452;
inline int ButtonY(int n) { return 16 + (n - 1) * 40 + 12; }
constexpr int kEditX = 16 + 136 + 28;
// The edit box of row N: 1 Level, 2 Vitality (Edit2), 3 Att, 4 Def, 5 Dex, 6 Mov.
inline int EditY(int row) { return 64 + 56 + (row - 1) * 32 + 11; }
// タリム (tab 3) in the front row of the tab strip while ザンベルク is chosen.
constexpr int kTalimX = 328, kTalimY = 95;
// The editor's buttons, top to bottom.
enum Button { kLoad = 1, kClear = 2, kWrite = 3, kHelp = 4, kAbout = 5, kExit = 6, kHistory = 7 };

// Whether a status bar's text names File (a Linux path): whole, or, where
// the path does not fit, its start, "…", and its folder and name (or its
// name alone, where even those do not fit).
bool StatusNamesFile(const std::string& status, const std::string& file);

// What readwidgets.exe reads from the editor's controls.
struct Shown {
  int tab = -2, radio = -2;
  std::vector<std::string> edits;
  std::string status;
  // Each list box's chosen line and its lines.
  std::vector<int> chosen;
  std::vector<std::vector<std::string>> lists;
};

class WineWindow : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // ---- programs ----

  // saveedit.exe (or Exe) with these arguments, started in the case's data
  // folder; its output goes to program.log.
  Process Start(const std::vector<std::string>& args = {}, const std::string& exe = kExe);
  // The editor once it is shown with its buttons and takes the keys; with a
  // file on the command line, once the status bar names it.
  Window Editor(const std::string& loaded = "");
  int WaitExit(Process& p, std::chrono::milliseconds timeout = 30s);

  // ---- windows ----

  Window WaitWindow(const std::string& title, std::chrono::milliseconds timeout = 30s);
  bool Visible(const std::string& title) { return !gX->FindWindows(0, title).empty(); }
  void WaitGone(Window w);
  void Until(const std::function<bool()>& condition, const std::string& what, std::chrono::milliseconds timeout = 30s);

  void Shot(const std::string& what);
  void ShotWindow(Window w, const std::string& what);

  // ---- input ----

  // A click at (X, Y) of W, once W has the X server's focus and the program
  // has put it in front: a click that comes while the program is still
  // giving the window back its place in front (after a window of its own
  // closed) may press a button that then never clicks.
  void Click(Window w, int x, int y);
  // The title of the window that takes the keys, as the program knows it.
  std::string Foreground();
  // Gives W the keyboard and waits until the program has it there too.
  void Focus(Window w);
  // Keys (xdotool's names, separated by spaces) to W.
  void Keys(Window w, const std::string& keys);
  void Type(Window w, const std::string& text);
  // The focused edit box (the N-th in reading order: 1 Level, 2 and 3
  // Vitality, 4 Att, 5 Def, 6 Dex, 7 Mov) gets Text as its whole text.
  void Replace(Window editor, int n, const std::string& text);

  // ---- what the controls show ----

  Shown Read(const std::string& title = "ヴェルノア");
  static std::string Describe(const Shown& s);
  // The edit boxes show the record of slot Slot (0 to 7), tab Tab of File,
  // the radio group Slot and the tab control Tab.
  void ShowsRecord(int slot, int tab, const Bytes& file);
  void ShowsTab(int tab);
  void ShowsEdit(int n, const std::string& text);
  void StatusNames(const std::string& file);
  // The text of the message box with that title.
  std::string MessageText(const std::string& title);

  // ---- message boxes ----

  // The push buttons of the box with that title, left to right, as
  // readwidgets reads them: "button CAPTION", and "default CAPTION" for the
  // one Enter presses.
  std::vector<std::string> ButtonsOf(const std::string& title);

  // A message box whose title matches appears, its text holds Says, its
  // buttons are Buttons (when given), and it gets Key.
  void Answer(const std::string& title, const std::string& key, const std::string& shot, const std::string& says = "",
              const std::vector<std::string>& buttons = {});
  // The question about unsaved edits: Enter writes them first, Tab Enter
  // throws them away, Escape cancels.
  void Question(const std::string& keys);
  // The question about a file changed since the load: Enter writes the
  // values changed onto the newer file, Tab Enter loads it again.
  void OutsideChange(const std::string& keys, const std::string& shot = "outside-change");

  // ---- files ----

  // File (in the data folder) is Base (in the data folder; the original
  // when empty) with those bytes changed, and nothing else.
  void ExpectSaved(const std::string& file, const Bytes& base, const std::vector<std::pair<std::size_t, int>>& changes);
  // Att of slot ３, tab 0 in File is Value, every other byte as in the
  // original file.
  void CheckAtt(const std::string& file, int value);
  // With slot ３ chosen, Att becomes Value and the file is written.
  void WriteAtt(Window editor, int value, const std::string& shot);
  // Copies of the original in sub-folders of the data folder.
  void Copies(const std::vector<std::string>& folders);

  // "Top Left Width Height" stored under the key (HKLM, else the HKCU
  // fallback); nullopt when there is none.
  std::optional<std::array<long, 4>> Placement(const std::string& key);

  std::vector<std::uint32_t> Pixels(Window w, int x, int y, int width, int height) {
    return gX->Pixels(w, x, y, width, height);
  }
  // The pixels of a rectangle once the window has been drawn.
  std::vector<std::uint32_t> Settled(Window w, int x, int y, int width, int height);

  // At Scale, the editor's client area and its controls at their layout's
  // places times Scale (readwidgets.exe --bounds), and every caption of a
  // button, a label and a radio button whole inside its control: none
  // touches the control's edge, as one cut off by it does.
  void ExpectScaled(Window editor, int scale, const std::string& shot);

  std::string name, data;
  Bytes original = Original();
  int shots = 0;
};

}  // namespace winetest
