// The Windows program saveedit.exe under Wine, on an X server of its own,
// driven as a user would with xdotool, through the same X driver as the
// native window tests (tests/support/xsession). Every wait is a wait for
// something to be so: a window shown or gone, what a control shows (read by
// tests/win32/readwidgets.exe from the controls themselves), which window
// takes the keys, a file's bytes, a program's end.
//
// One Wine prefix (made once, kept in the build folder), one wineserver and
// one Xvfb serve every case; each case has a data folder of its own, and
// the program's registry keys are cleared before it. The cases run one
// after the other (the program lets only one copy run). Screenshots of the
// steps are left in the work folder's screens/.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "rtl/unicode.h"
#include "support/tempdir.h"
#include "support/xsession.h"

// After the project's headers: X11 declares a global "Font".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <atomic>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::Bytes;
using testsupport::ReadFile;
using testsupport::WriteFile;
using xtest::Clock;
using xtest::Process;
using xtest::Window;

const std::string kSource = SAVEEDIT_SOURCE_DIR;
const std::string kWin32 = SAVEEDIT_WIN32_BUILD;
const std::string kWork = WINE_WORK_DIR;
const std::string kConfig = SAVEEDIT_CONFIG;
const std::string kXdndDrop = XDND_DROP_EXE;
const std::string kExe = kWin32 + "/shell/saveedit.exe";
const std::string kReadWidgets = kWin32 + "/tests/win32/readwidgets.exe";
const std::string kDpiChange = kWin32 + "/tests/win32/dpichange_test.exe";
// Large enough for the editor at 192 dots per inch.
constexpr int kScreenW = 2048, kScreenH = 1536;
// The editor's title; the others are those of its message boxes and dialogs.
const std::string kEditor = "^ヴェルノア$";

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

// Runs Condition every 50 ms until it holds; false after Timeout.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 30s) {
  for (const auto end = Clock::now() + timeout;; std::this_thread::sleep_for(50ms)) {
    if (condition()) return true;
    if (Clock::now() >= end) return false;
  }
}

std::string Shell(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A Linux path as Wine's drive Z: shows it.
std::string ZPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Whether a status bar's text names File (a Linux path): whole, or, where
// the path does not fit, its start, "…", and its folder and name (or its
// name alone, where even those do not fit).
bool StatusNamesFile(const std::string& status, const std::string& file) {
  const std::string path = ZPath(file);
  if (status.find(path) != std::string::npos) return true;
  const auto name = path.rfind('\\');
  if (name == std::string::npos || name == 0 || status.find("Z:\\") == std::string::npos) return false;
  const auto folder = path.rfind('\\', name - 1);
  return status.ends_with("…" + path.substr(name)) ||
         (folder != std::string::npos && status.ends_with("…" + path.substr(folder)));
}

// UTF-16 with a byte order mark, as the registry editor reads its files.
std::string Utf16(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (const char16_t unit : Utf8ToUtf16(utf8)) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

// The save file the cases start from: the edited records (slot ３; tabs 0,
// 1, 3 and 4) hold values in range, Level 1, Vitality 2 and 3, Att 4, Def
// 5, Dex 6, Mov 7; every other byte a pattern, with bytes above 127, which
// the fields keep as they are.
Bytes Original() {
  Bytes data(10000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 7 + 3) % 256);
  for (std::size_t record : {2880, 3024, 3000, 2928}) {
    int n = 1;
    for (std::size_t position : {8, 0, 1, 4, 6, 9, 11}) data[record + position] = static_cast<uint8_t>(n++);
  }
  return data;
}

// Where a record and its fields lie: slot 0 to 7, tab 0 to 7 (the tab
// strip's order); the fields as the edit boxes show them in reading order.
std::size_t Record(int slot, int tab) {
  constexpr int order[] = {0, 6, 3, 5, 2, 4, 1, 7};
  return static_cast<std::size_t>(168 + 1356 * slot + 24 * order[tab]);
}
constexpr std::size_t kFieldPositions[] = {8, 0, 1, 4, 6, 9, 11};  // Level, Vitality left and right, Att, Def, Dex, Mov
constexpr std::size_t kAtt = 2880 + 4, kDef = 2880 + 6;          // of slot ３, tab 0

// Centres of the editor's controls, in client coordinates (the layout's).
int SlotX(int n) { return 16 + 8 + (n - 1) * 42 + 10; }
constexpr int kSlotY = 34, kButtonX = 452;
int ButtonY(int n) { return 16 + (n - 1) * 40 + 12; }
constexpr int kEditX = 16 + 136 + 28;
// The edit box of row N: 1 Level, 2 Vitality (Edit2), 3 Att, 4 Def, 5 Dex, 6 Mov.
int EditY(int row) { return 64 + 56 + (row - 1) * 32 + 11; }
// タリム (tab 3) in the front row of the tab strip while ザンベルク is chosen.
constexpr int kTalimX = 328, kTalimY = 95;
// The editor's buttons, top to bottom.
enum Button { kLoad = 1, kClear = 2, kWrite = 3, kHelp = 4, kAbout = 5, kExit = 6, kHistory = 7 };

// ---- the session every case shares -----------------------------------------

// What a window manager does for WM_STATE and no more: Normal once a window
// is mapped, Withdrawn once it is unmapped. Wine waits for that change each
// time it hides one of its windows, two seconds when no one makes it; with
// this, a closed message box is gone at once, as on a desktop. Nothing is
// reparented or moved, so the windows stay where the program puts them.
class WmState {
public:
  explicit WmState(const std::string& display) : FDisplay(XOpenDisplay(display.c_str())) {
    if (!FDisplay) Fail("cannot connect to " + display);
    XSelectInput(FDisplay, DefaultRootWindow(FDisplay), SubstructureNotifyMask);
    XSync(FDisplay, False);
    FThread = std::thread([this] { Run(); });
  }
  ~WmState() {
    FStop = true;
    FThread.join();
    XCloseDisplay(FDisplay);
  }
  WmState(const WmState&) = delete;
  WmState& operator=(const WmState&) = delete;

private:
  void Run() {
    const Atom wmState = XInternAtom(FDisplay, "WM_STATE", False);
    while (!FStop) {
      while (XPending(FDisplay)) {
        XEvent e;
        XNextEvent(FDisplay, &e);
        ::Window w = 0;
        long state = 0;
        if (e.type == MapNotify && !e.xmap.override_redirect) w = e.xmap.window, state = NormalState;
        else if (e.type == UnmapNotify && !e.xunmap.send_event) w = e.xunmap.window, state = WithdrawnState;
        if (!w) continue;
        const long value[2] = {state, None};
        XChangeProperty(FDisplay, w, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(value), 2);
        XFlush(FDisplay);
      }
      pollfd p{ConnectionNumber(FDisplay), POLLIN, 0};
      poll(&p, 1, 100);
    }
  }
  Display* FDisplay;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

std::unique_ptr<xtest::XServer> gX;
std::unique_ptr<WmState> gWmState;

xtest::RunResult Sh(const std::string& command, std::chrono::milliseconds timeout = 60s) {
  return xtest::Run({"sh", "-c", command}, {}, timeout);
}

// wine with these arguments, run to its end: its exit code and standard
// output (carriage returns dropped), its standard error discarded.
xtest::RunResult Wine(const std::vector<std::string>& args, std::chrono::milliseconds timeout = 60s) {
  std::string command = "exec wine";
  for (const auto& a : args) command += " " + Shell(a);
  auto r = Sh(command + " </dev/null 2>/dev/null", timeout);
  r.out.erase(std::remove(r.out.begin(), r.out.end(), '\r'), r.out.end());
  return r;
}

// Imports registry lines (after the file's header) into the prefix.
void ImportRegistry(const std::vector<std::string>& lines) {
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
  for (const auto& l : lines) text += l + "\r\n";
  const std::string file = kWork + "/import.reg";
  std::ofstream(file, std::ios::binary) << Utf16(text);
  if (Wine({"reg", "import", ZPath(file)}).exitCode != 0) Fail("the registry did not take " + file);
}

class WineSession : public ::testing::Environment {
public:
  void SetUp() override {
    for (const char* tool : {"wine", "wineserver", "Xvfb", "xdotool", "xwd", "import"})
      ASSERT_EQ(Sh(std::string("command -v ") + tool + " >/dev/null").exitCode, 0)
          << tool << " is missing (scripts/setup-deps.sh gui wine)";
    fs::create_directories(kWork);
    fs::remove_all(kWork + "/screens");
    fs::remove_all(kWork + "/data");
    fs::create_directories(kWork + "/screens");
    fs::create_directories(kWork + "/data");

    // The program, built if needed (scripts/windows.sh keeps two builds of
    // the same folder from running at once).
    std::printf("--- build %s\n", kWin32.c_str());
    std::fflush(stdout);
    const auto build = Sh("SAVEEDIT_WINE_JOBS=${SAVEEDIT_WINE_JOBS:-8} exec bash " + Shell(kSource + "/scripts/windows.sh") +
                              " build " + Shell(kWin32) + " " + Shell(kConfig) + " >" + Shell(kWork + "/build.log") +
                              " 2>&1",
                          30min);
    if (build.exitCode != 0) {
      std::printf("%s", Sh("tail -n 40 " + Shell(kWork + "/build.log")).out.c_str());
      FAIL() << "the Windows build failed";
    }
    for (const auto& f : {kExe, kReadWidgets, kDpiChange}) ASSERT_TRUE(fs::exists(f)) << "no " << f;

    // A 32-bit prefix of the test's own: its wineserver and its registry
    // are nobody else's, so the mutex and the placement seen here are the
    // program's.
    setenv("WINEPREFIX", (kWork + "/wineprefix").c_str(), 1);
    setenv("WINEARCH", "win32", 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    if (!std::getenv("HOME")) setenv("HOME", kWork.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
    MakePrefix();

    gX = std::make_unique<xtest::XServer>(kScreenW, kScreenH);
    setenv("DISPLAY", gX->Display().c_str(), 1);
    gWmState = std::make_unique<WmState>(gX->Display());
    // One server for the whole run; it ends by itself 30 seconds after the
    // last program, should the clean-up not come.
    ASSERT_EQ(Sh("exec wineserver -p30").exitCode, 0);
  }

  void TearDown() override {
    // Ends this prefix's programs and server, then the X server.
    Sh("exec wineserver -k 2>/dev/null");
    gWmState.reset();
    gX.reset();
  }

private:
  // Made once: wineboot, then the Japanese fonts. The two window fonts of
  // the layouts are replaced by the IPA Gothic fonts; Wine's dialogs and
  // message boxes (Tahoma) find Japanese glyphs through the system font
  // link to "MS UI Gothic", which is IPA P Gothic here.
  static void MakePrefix() {
    const std::string prefix = kWork + "/wineprefix", ready = prefix + "/.saveedit-window-ready";
    const int lock = open((kWork + "/wineprefix.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) Fail("cannot lock the Wine prefix");
    if (!fs::exists(ready)) {
      std::printf("--- new Wine prefix %s\n", prefix.c_str());
      std::fflush(stdout);
      fs::remove_all(prefix);
      Sh("exec wineboot -i </dev/null >/dev/null 2>&1", 10min);
      const std::string fonts = prefix + "/drive_c/windows/Fonts", ipa = "/usr/share/fonts/opentype/ipafont-gothic";
      fs::create_directories(fonts);
      for (const char* face : {"ipag.ttf", "ipagp.ttf"}) {
        fs::remove(fonts + "/" + face);
        fs::create_symlink(ipa + "/" + face, fonts + "/" + face);
      }
      ImportRegistry({"[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]",
                      "\"ＭＳ Ｐゴシック\"=\"IPAPGothic\"", "\"ＭＳ ゴシック\"=\"IPAGothic\"", "",
                      "[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]", "\"MS UI Gothic\"=\"IPAPGothic\""});
      Sh("exec wineserver -w", 5min);
      std::ofstream{ready};
    }
    close(lock);
  }
};

// ---- one case ---------------------------------------------------------------

// What readwidgets.exe reads from the editor's controls.
struct Shown {
  int tab = -2, radio = -2;
  std::vector<std::string> edits;
  std::string status;
  // Each list box's chosen line and its lines.
  std::vector<int> chosen;
  std::vector<std::vector<std::string>> lists;
};

// While it lives, the programs run in a prefix made by wineboot alone, with
// its own server: no fonts linked in and no substitutes, as a player's new
// prefix. The program then finds its Japanese face among the system's.
class CleanPrefix {
public:
  CleanPrefix() : FShared(std::getenv("WINEPREFIX")) {
    const std::string prefix = kWork + "/cleanprefix", ready = prefix + "/.saveedit-clean-ready";
    setenv("WINEPREFIX", prefix.c_str(), 1);
    if (!fs::exists(ready)) {
      std::printf("--- new clean Wine prefix %s\n", prefix.c_str());
      std::fflush(stdout);
      fs::remove_all(prefix);
      Sh("exec env -u DISPLAY wineboot -i </dev/null >/dev/null 2>&1", 10min);
      Sh("exec wineserver -w", 5min);
      std::ofstream{ready};
    }
    Sh("exec wineserver -p30");
  }
  ~CleanPrefix() {
    Sh("exec wineserver -k 2>/dev/null");
    setenv("WINEPREFIX", FShared.c_str(), 1);
  }
  CleanPrefix(const CleanPrefix&) = delete;
  CleanPrefix& operator=(const CleanPrefix&) = delete;

private:
  std::string FShared;
};

class WineWindow : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(gX) << "no session";
    name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    data = kWork + "/data/" + name;
    fs::create_directories(data);
    WriteFile(data + "/savedata.dat", original);
    // The program's own keys go, and 96 dots per inch, whatever an earlier
    // case or run that stopped midway left.
    ImportRegistry({"[-HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR]", "[-HKEY_CURRENT_USER\\SOFTWARE\\QOR]",
                    "[HKEY_CURRENT_USER\\Control Panel\\Desktop]", "\"LogPixels\"=-"});
  }

  void TearDown() override {
    if (!HasFailure()) return;
    Shot("failed");
    // Whatever the case left open goes with its server; a new one serves
    // the next case.
    Sh("exec wineserver -k 2>/dev/null");
    Sh("exec wineserver -p30");
  }

  // ---- programs ----

  // saveedit.exe (or Exe) with these arguments, started in the case's data
  // folder; its output goes to program.log.
  Process Start(const std::vector<std::string>& args = {}, const std::string& exe = kExe) {
    std::vector<std::string> argv = {"sh", "-c", "exec wine \"$@\" </dev/null >>" + Shell(kWork + "/program.log") + " 2>&1",
                                     "wine", exe};
    argv.insert(argv.end(), args.begin(), args.end());
    return Process(argv, {}, data);
  }
  // The editor once it is shown with its buttons and takes the keys; with a
  // file on the command line, once the status bar names it.
  Window Editor(const std::string& loaded = "") {
    const Window w = WaitWindow(kEditor, 60s);
    Until([&] {
      const auto bounds = Lines(Wine({kReadWidgets, "ヴェルノア", "--bounds"}).out);
      return std::count_if(bounds.begin(), bounds.end(), [](const std::string& l) { return l.rfind("button ", 0) == 0; }) == 7 &&
             Foreground() == "ヴェルノア" && (loaded.empty() || StatusNamesFile(Read().status, loaded));
    },
          "the editor is not ready" + (loaded.empty() ? std::string() : " with " + loaded));
    return w;
  }
  int WaitExit(Process& p, std::chrono::milliseconds timeout = 30s) {
    const auto code = p.Wait(timeout);
    if (!code) Fail("a program did not end");
    return *code;
  }

  // ---- windows ----

  Window WaitWindow(const std::string& title, std::chrono::milliseconds timeout = 30s) {
    const auto w = gX->WaitWindow(0, title, timeout);
    if (!w) {
      Shot("missing");
      Fail("no window '" + title + "'");
    }
    return *w;
  }
  bool Visible(const std::string& title) { return !gX->FindWindows(0, title).empty(); }
  void WaitGone(Window w) {
    if (!gX->WaitGone(w, 30s)) {
      Shot("still-open");
      Fail("window '" + gX->Title(w) + "' is still open");
    }
  }
  void Until(const std::function<bool()>& condition, const std::string& what, std::chrono::milliseconds timeout = 30s) {
    if (!WaitFor(condition, timeout)) {
      Shot("not-so");
      Fail(what);
    }
  }

  void Shot(const std::string& what) {
    Sh("exec import -window root " + Shell(kWork + "/screens/" + name + "-" + std::to_string(++shots) + "-" + what + ".png") +
       " 2>/dev/null");
  }
  void ShotWindow(Window w, const std::string& what) {
    Sh("exec import -window " + std::to_string(w) + " " +
       Shell(kWork + "/screens/" + name + "-" + std::to_string(++shots) + "-" + what + ".png") + " 2>/dev/null");
  }

  // ---- input ----

  // A click at (X, Y) of W, once W has the X server's focus and the program
  // has put it in front: a click that comes while the program is still
  // giving the window back its place in front (after a window of its own
  // closed) may press a button that then never clicks.
  void Click(Window w, int x, int y) {
    Focus(w);
    if (!gX->Click(w, x, y)) Fail("xdotool could not click");
  }
  // The title of the window that takes the keys, as the program knows it.
  std::string Foreground() {
    const auto lines = Lines(Wine({kReadWidgets, "--foreground"}).out);
    return !lines.empty() && lines[0].rfind("foreground ", 0) == 0 ? lines[0].substr(11) : "";
  }
  // Gives W the keyboard and waits until the program has it there too.
  void Focus(Window w) {
    const std::string title = gX->Title(w);
    gX->Focus(w);
    Until([&] { return Foreground() == title; }, "'" + title + "' does not take the keys (they go to '" + Foreground() + "')");
  }
  // Keys (xdotool's names, separated by spaces) to W.
  void Keys(Window w, const std::string& keys) {
    Focus(w);
    gX->Key(w, keys, 40);
  }
  void Type(Window w, const std::string& text) {
    Focus(w);
    gX->Type(w, text, 30);
  }
  // The focused edit box (the N-th in reading order: 1 Level, 2 and 3
  // Vitality, 4 Att, 5 Def, 6 Dex, 7 Mov) gets Text as its whole text.
  void Replace(Window editor, int n, const std::string& text) {
    Keys(editor, "End shift+Home");
    Type(editor, text);
    ShowsEdit(n, text);
  }

  // ---- what the controls show ----

  Shown Read(const std::string& title = "ヴェルノア") {
    Shown s;
    for (const auto& line : Lines(Wine({kReadWidgets, title}).out)) {
      if (line.rfind("edit ", 0) == 0) s.edits.push_back(line.substr(5));
      else if (line.rfind("tab ", 0) == 0) s.tab = std::stoi(line.substr(4));
      else if (line.rfind("radio ", 0) == 0) s.radio = std::stoi(line.substr(6));
      else if (line.rfind("status ", 0) == 0) s.status = line.substr(7);
      else if (line.rfind("list ", 0) == 0) {
        s.chosen.push_back(std::stoi(line.substr(5)));
        s.lists.emplace_back();
      } else if (line.rfind("line ", 0) == 0 && !s.lists.empty()) s.lists.back().push_back(line.substr(5));
    }
    return s;
  }
  static std::string Describe(const Shown& s) {
    std::string d = "tab " + std::to_string(s.tab) + ", radio " + std::to_string(s.radio) + ", edits";
    for (const auto& e : s.edits) d += " '" + e + "'";
    return d + ", status '" + s.status + "'";
  }
  // The edit boxes show the record of slot Slot (0 to 7), tab Tab of File,
  // the radio group Slot and the tab control Tab.
  void ShowsRecord(int slot, int tab, const Bytes& file) {
    Shown want;
    want.tab = tab;
    want.radio = slot;
    for (std::size_t p : kFieldPositions) want.edits.push_back(std::to_string(static_cast<int8_t>(file.at(Record(slot, tab) + p))));
    Shown got;
    Until([&] {
      got = Read();
      return got.tab == want.tab && got.radio == want.radio && got.edits == want.edits;
    }, "the controls show " + Describe(got) + ", not " + Describe(want));
  }
  void ShowsTab(int tab) {
    Shown got;
    Until([&] { return (got = Read()).tab == tab; }, "the tab strip shows tab " + std::to_string(got.tab) + ", not " + std::to_string(tab));
  }
  void ShowsEdit(int n, const std::string& text) {
    Shown got;
    Until([&] {
      got = Read();
      return static_cast<int>(got.edits.size()) >= n && got.edits[static_cast<std::size_t>(n - 1)] == text;
    }, "edit box " + std::to_string(n) + " does not show '" + text + "': " + Describe(got));
  }
  void StatusNames(const std::string& file) {
    Shown got;
    Until([&] { return StatusNamesFile((got = Read()).status, file); },
          "the status bar says '" + got.status + "', not " + ZPath(file));
  }
  // The text of the message box with that title.
  std::string MessageText(const std::string& title) {
    std::string text;
    for (const auto& line : Lines(Wine({kReadWidgets, title, "text"}).out))
      if (line.rfind("text ", 0) == 0) text += line.substr(5);
    return text;
  }

  // ---- message boxes ----

  // The push buttons of the box with that title, left to right, as
  // readwidgets reads them: "button CAPTION", and "default CAPTION" for the
  // one Enter presses.
  std::vector<std::string> ButtonsOf(const std::string& title) {
    std::vector<std::string> buttons;
    for (const auto& line : Lines(Wine({kReadWidgets, title, "text"}).out))
      if (line.rfind("button ", 0) == 0 || line.rfind("default ", 0) == 0) buttons.push_back(line);
    return buttons;
  }

  // A message box whose title matches appears, its text holds Says, its
  // buttons are Buttons (when given), and it gets Key.
  void Answer(const std::string& title, const std::string& key, const std::string& shot, const std::string& says = "",
              const std::vector<std::string>& buttons = {}) {
    const Window box = WaitWindow(title);
    Shot(shot);
    if (!says.empty()) {
      std::string text;
      Until([&] { return (text = MessageText(gX->Title(box))).find(says) != std::string::npos; },
            "the box '" + gX->Title(box) + "' says '" + text + "', not '" + says + "'");
    }
    if (!buttons.empty()) {
      std::vector<std::string> shown;
      if (!WaitFor([&] { return (shown = ButtonsOf(gX->Title(box))) == buttons; }, 30s)) {
        std::string list;
        for (const auto& b : shown) list += " '" + b + "'";
        Until([] { return false; }, "the box '" + gX->Title(box) + "' has the buttons" + list, 0ms);
      }
    }
    Keys(box, key);
    WaitGone(box);
  }
  // The question about unsaved edits: Enter writes them first, Tab Enter
  // throws them away, Escape cancels.
  void Question(const std::string& keys) {
    Answer("^書き込みの確認$", keys, "question", "まだ書き込んでいない変更があります",
           {"default 書き込む", "button 書き込まない", "button キャンセル"});
  }
  // The question about a file changed since the load: Enter writes the
  // values changed onto the newer file, Tab Enter loads it again.
  void OutsideChange(const std::string& keys, const std::string& shot = "outside-change") {
    Answer("^ファイルが書き換えられています$", keys, shot, "ほかのプログラム",
           {"default 重ねて書き込む", "button 読み込み直す", "button キャンセル"});
  }

  // ---- files ----

  // File (in the data folder) is Base (in the data folder; the original
  // when empty) with those bytes changed, and nothing else.
  void ExpectSaved(const std::string& file, const Bytes& base, const std::vector<std::pair<std::size_t, int>>& changes) {
    Bytes expected = base;
    for (const auto& [position, value] : changes) expected.at(position) = static_cast<uint8_t>(value);
    const Bytes saved = ReadFile(data + "/" + file);
    ASSERT_EQ(saved.size(), expected.size()) << file;
    for (std::size_t i = 0; i < saved.size(); ++i)
      EXPECT_EQ(int(saved[i]), int(expected[i])) << file << ": byte " << i;
  }
  // Att of slot ３, tab 0 in File is Value, every other byte as in the
  // original file.
  void CheckAtt(const std::string& file, int value) {
    Bytes expected = original;
    expected[kAtt] = static_cast<uint8_t>(value);
    EXPECT_TRUE(ReadFile(data + "/" + file) == expected) << file << " is not the original with Att " << value;
  }
  // With slot ３ chosen, Att becomes Value and the file is written.
  void WriteAtt(Window editor, int value, const std::string& shot) {
    Click(editor, kEditX, EditY(3));
    Replace(editor, 4, std::to_string(value));
    Click(editor, kButtonX, ButtonY(kWrite));
    Answer("^saveedit$", "Return", shot, "データを書き換えました");
  }
  // Copies of the original in sub-folders of the data folder.
  void Copies(const std::vector<std::string>& folders) {
    for (const auto& f : folders) {
      fs::create_directories(data + "/" + f);
      WriteFile(data + "/" + f + "/savedata.dat", original);
    }
  }

  // "Top Left Width Height" stored under the key (HKLM, else the HKCU
  // fallback); nullopt when there is none.
  std::optional<std::array<long, 4>> Placement(const std::string& key) {
    for (const char* root : {"HKLM", "HKCU"}) {
      const auto r = Wine({"reg", "query", std::string(root) + "\\SOFTWARE\\QOR\\TARVOSEL\\" + key});
      if (r.exitCode != 0) continue;
      std::map<std::string, long> values;
      for (const auto& line : Lines(r.out)) {
        std::istringstream words(line);
        std::string value, type, number;
        if (words >> value >> type >> number && type == "REG_DWORD") {
          const long v = std::stol(number, nullptr, 16);
          values[value] = v >= (1L << 31) ? v - (1L << 32) : v;
        }
      }
      for (const char* k : {"Top", "Left", "Width", "Height"})
        if (!values.count(k)) return std::nullopt;
      return std::array<long, 4>{values["Top"], values["Left"], values["Width"], values["Height"]};
    }
    return std::nullopt;
  }

  std::vector<std::uint32_t> Pixels(Window w, int x, int y, int width, int height) {
    return gX->Pixels(w, x, y, width, height);
  }
  // The pixels of a rectangle once the window has been drawn.
  std::vector<std::uint32_t> Settled(Window w, int x, int y, int width, int height) {
    auto pixels = gX->SettledPixels(w, x, y, width, height, 30s);
    if (pixels.empty()) Fail("the window is never still");
    return pixels;
  }

  // At Scale, the editor's client area and its controls at their layout's
  // places times Scale (readwidgets.exe --bounds), and every caption of a
  // button, a label and a radio button whole inside its control: none
  // touches the control's edge, as one cut off by it does.
  void ExpectScaled(Window editor, int scale, const std::string& shot) {
    struct Control {
      std::string kind;
      int x, y, w, h;
      bool operator==(const Control&) const = default;
    };
    std::vector<Control> designed;
    for (int i = 0; i < 7; ++i) designed.push_back({"button", 384, 16 + 40 * i, 137, 25});
    for (int i = 0; i < 6; ++i) designed.push_back({"edit", 16 + 136, 64 + 56 + 32 * i, 57, 23});
    designed.push_back({"edit", 16 + 240, 64 + 88, 57, 23});
    designed.push_back({"group", 16, 8, 353, 41});
    designed.push_back({"tab", 16, 64, 353, 257});
    std::vector<Control> controls;
    std::string problems;
    Until([&] {
      controls.clear();
      problems.clear();
      int clientW = 0, clientH = 0;
      for (const auto& line : Lines(Wine({kReadWidgets, "ヴェルノア", "--bounds"}).out)) {
        std::istringstream words(line);
        Control c;
        if (!(words >> c.kind)) continue;
        if (c.kind == "client") words >> clientW >> clientH;
        else if (words >> c.x >> c.y >> c.w >> c.h) controls.push_back(c);
      }
      if (clientW != 539 * scale || clientH != 350 * scale)
        problems += "client " + std::to_string(clientW) + " x " + std::to_string(clientH) + "; ";
      for (const Control& d : designed)
        if (std::find(controls.begin(), controls.end(), Control{d.kind, d.x * scale, d.y * scale, d.w * scale, d.h * scale}) ==
            controls.end())
          problems += d.kind + " " + std::to_string(d.x) + "," + std::to_string(d.y) + " is not at its place; ";
      const xtest::Screenshot picture(*gX, editor, kWork + "/screens/" + name + "-scaled.xwd");
      for (const Control& c : controls) {
        if (c.kind != "button" && c.kind != "label" && c.kind != "radio") continue;
        const int inset = c.kind == "button" ? 3 * scale : 0;
        const int x0 = c.x + inset, x1 = c.x + c.w - inset, y0 = c.y + inset, y1 = c.y + c.h - inset;
        std::vector<int> columns;
        for (int cx = std::max(x0, 0); cx < std::min(x1, picture.Width()); ++cx)
          for (int cy = std::max(y0, 0); cy < std::min(y1, picture.Height()); ++cy)
            if (picture.Brightness(cx, cy) < 110) {
              columns.push_back(cx);
              break;
            }
        const std::string at = c.kind + " at " + std::to_string(c.x) + "," + std::to_string(c.y);
        if (columns.empty()) problems += at + ": no caption; ";
        else if ((c.kind == "button" && columns.front() <= x0) || columns.back() >= x1 - 1)
          problems += at + ": its caption " + std::to_string(columns.front()) + ".." + std::to_string(columns.back()) +
                      " reaches its edge; ";
      }
      return problems.empty();
    }, "at scale " + std::to_string(scale) + " the controls are not where the layout puts them, or a caption is cut: " +
           problems);
    fs::remove(kWork + "/screens/" + name + "-scaled.xwd");
    ShotWindow(editor, shot);
  }

  std::string name, data;
  Bytes original = Original();
  int shots = 0;
};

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

// The open-file dialog, the record shown, edits with the range check and a
// switch of tab; a refused value gives the box its old value and stops the
// write, a tab click, a slot click and Ctrl+Tab; then the write: only the
// edited bytes change and the backup holds the original.
TEST_F(WineWindow, DialogEditsRefusedValuesAndTheWrite) {
  Process p = Start();
  const Window editor = Editor();

  // Slot ３, then the open-file dialog: a missing name, then the save file.
  Click(editor, SlotX(3), kSlotY);
  const auto typeIntoDialog = [&](const std::string& path) {
    Click(editor, kButtonX, ButtonY(kLoad));
    const Window dialog = WaitWindow("^ファイルを開く$");
    Type(dialog, ZPath(path));
    Until([&] {
      const auto edits = Read("ファイルを開く").edits;
      return std::find(edits.begin(), edits.end(), ZPath(path)) != edits.end();
    }, "the dialog's name box does not hold " + ZPath(path));
    Shot("open-dialog");
    Keys(dialog, "Return");
    WaitGone(dialog);
  };
  typeIntoDialog(data + "/missing.dat");
  Answer("^saveedit$", "Return", "missing", "を開けません");
  typeIntoDialog(data + "/savedata.dat");
  StatusNames(data + "/savedata.dat");
  Shot("loaded");
  ShowsRecord(2, 0, original);

  // クリアー after text that is no number gives the record back.
  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "abc");
  Click(editor, kButtonX, ButtonY(kClear));
  Answer("^saveedit$", "Return", "not-a-number");
  ShowsRecord(2, 0, original);

  // Level out of range keeps the keys; Att; a tab and back.
  Click(editor, kEditX, EditY(1));
  Replace(editor, 1, "5");
  Click(editor, kEditX, EditY(3));  // into Att: Level's check refuses the click
  Answer("^入力確認$", "Return", "level-range");
  ShowsEdit(1, "1");                // Level's value is back, not 0
  Replace(editor, 1, "2");          // still Level
  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "42");
  Keys(editor, "shift+Tab shift+Tab shift+Tab shift+Tab Right");  // to the tab strip, next tab
  ShowsRecord(2, 1, original);
  Shot("tab-1");
  Keys(editor, "Tab");              // Level of tab 1
  Replace(editor, 1, "3");
  Keys(editor, "shift+Tab Left");   // back to tab 0: tab 1's boxes go into the image
  ShowsTab(0);

  // A refused Def stops the write, a tab click, a slot click and Ctrl+Tab.
  Click(editor, kEditX, EditY(4));
  Replace(editor, 5, "150");
  const auto strip = Settled(editor, 16, 64, 353, 40), slots = Settled(editor, 16, 8, 353, 41);
  Shot("before");
  const auto looksAsBefore = [&](const std::vector<std::uint32_t>& before, int x, int y, int w, int h,
                                 const std::string& what) {
    Until([&] { return Pixels(editor, x, y, w, h) == before; }, what + ": the screen changed there");
  };
  Click(editor, kButtonX, ButtonY(kWrite));
  Answer("^入力確認$", "Return", "def-range");
  ShowsEdit(5, "5");                // Def's value is back
  // Keys typed after the answer reach the box: had the write gone on, its
  // message would be up by then and take them.
  Replace(editor, 5, "120");
  EXPECT_FALSE(Visible("^saveedit$")) << "the write went on after the refused value";
  EXPECT_TRUE(ReadFile(data + "/savedata.dat") == original) << "the refused write changed the save file";
  EXPECT_FALSE(fs::exists(data + "/savedata.BAK")) << "the refused write made a backup";
  Click(editor, kTalimX, kTalimY);
  Answer("^入力確認$", "Return", "tab-refused");
  looksAsBefore(strip, 16, 64, 353, 40, "after the tab click");
  Replace(editor, 5, "130");
  Click(editor, SlotX(5), kSlotY);
  Answer("^入力確認$", "Return", "slot-refused");
  looksAsBefore(slots, 16, 8, 353, 41, "after the slot click");
  Replace(editor, 5, "140");
  Keys(editor, "ctrl+Tab");
  Answer("^入力確認$", "Return", "ctrl-tab-refused");
  looksAsBefore(strip, 16, 64, 353, 40, "after Ctrl+Tab");
  ShowsTab(0);
  Replace(editor, 5, "77");
  Click(editor, kButtonX, ButtonY(kWrite));
  Answer("^saveedit$", "Return", "written", "データを書き換えました");

  EXPECT_TRUE(ReadFile(data + "/savedata.BAK") == original) << "the backup differs from the original file";
  // Level 2 (5 was refused), Att 42, Def 77 (every refused value left out),
  // Level 3 of tab 1 (stored by the switch back).
  ExpectSaved("savedata.dat", original, {{2880 + 8, 2}, {kAtt, 42}, {kDef, 77}, {3024 + 8, 3}});
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

// A click on a tab takes the keys (← → switch tabs, a digit reaches no
// box), and Ctrl+Tab switches tabs from the slots; the strip shows each tab
// chosen, and the values typed go to the tabs the strip shows.
TEST_F(WineWindow, ATabClickTakesTheKeysAndCtrlTabWorksFromTheSlots) {
  Process p = Start({ZPath(data + "/savedata.dat")});
  const Window editor = Editor(data + "/savedata.dat");
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);
  Click(editor, kTalimX, kTalimY);  // タリム
  ShowsTab(3);
  Keys(editor, "9");                // reaches no edit box
  Keys(editor, "Right");            // フェネラ
  ShowsTab(4);
  Keys(editor, "Left Left");        // エルシア
  ShowsTab(2);
  Keys(editor, "ctrl+Tab");         // タリム
  ShowsTab(3);
  Keys(editor, "ctrl+Tab");         // フェネラ
  ShowsTab(4);
  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "33");
  Click(editor, SlotX(3), kSlotY);  // the slot already chosen: the keys go to the slots
  Keys(editor, "ctrl+shift+Tab");   // back to タリム
  ShowsTab(3);
  Click(editor, kEditX, EditY(4));
  Replace(editor, 5, "44");
  Shot("talim");
  Click(editor, kButtonX, ButtonY(kWrite));
  Answer("^saveedit$", "Return", "written", "データを書き換えました");
  // Att of フェネラ, Def of タリム.
  ExpectSaved("savedata.dat", original, {{2928 + 4, 33}, {3000 + 6, 44}});
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

// The about box's credits scroll, and the box's placement is kept.
TEST_F(WineWindow, TheAboutBoxsCreditsScroll) {
  Process p = Start();
  const Window editor = Editor();
  Click(editor, kButtonX, ButtonY(kAbout));
  const Window about = WaitWindow("^About\\.\\.\\.$");
  Shot("about");
  // The credits area (pbxView: 300 x 200 at 20, 56 of the box) changes
  // again and again as the text rises; a picture drawn once changes once.
  auto last = Pixels(about, 20, 56, 300, 200);
  for (int change = 0; change < 3; ++change)
    Until([&] {
      const auto now = Pixels(about, 20, 56, 300, 200);
      if (now.empty() || now == last) return false;
      last = now;
      return true;
    }, "the credits do not move");
  ShotWindow(about, "about-window");
  Keys(about, "Escape");  // its OK button is also the cancel button
  WaitGone(about);
  EXPECT_TRUE(Placement("Aboutman")) << "no placement of the about box in the registry";
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

TEST_F(WineWindow, TheHelpViewerOpensCentredAndClosesThreeWays) {
  Process p = Start();
  const Window editor = Editor();
  // Away from the screen's centre, where the viewer would be anyway.
  gX->Xdotool({"windowmove", std::to_string(editor), "100", "260"});
  Until([&] { return Lines(Wine({kReadWidgets, "ヴェルノア", "--origin"}).out) == std::vector<std::string>{"origin 100 260"}; },
        "the editor did not move");
  const auto e = gX->GeometryOf(editor);
  const auto openHelp = [&] {
    Click(editor, kButtonX, ButtonY(kHelp));
    const Window help = WaitWindow("ヘルプ$");
    Focus(help);
    return help;
  };
  Window help = openHelp();
  xtest::XServer::Geometry h;
  Until([&] {
    h = gX->GeometryOf(help);
    return std::abs(h.x + h.width / 2 - e.x - e.width / 2) <= 1 && std::abs(h.y + h.height / 2 - e.y - e.height / 2) <= 1;
  }, "the help viewer is not centred over the editor");
  ShotWindow(help, "help");
  Click(help, h.width - 8 - 44, h.height - 37 + 18);  // 閉じる: 88 x 25, 8 from the right, in a 37-pixel bar
  WaitGone(help);
  help = openHelp();
  Keys(help, "Escape");
  WaitGone(help);
  help = openHelp();
  Keys(help, "alt+F4");
  WaitGone(help);
  EXPECT_TRUE(p.Running()) << "the editor closed with the viewer";
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

// The exit through 終了's question stores the placement, and the next start
// puts the window back there; the close box keeps it.
TEST_F(WineWindow, ThePlacementIsStoredAndTheNextStartUsesIt) {
  Process first = Start();
  Window editor = Editor();
  gX->Xdotool({"windowmove", std::to_string(editor), "60", "40"});
  Until([&] { return Lines(Wine({kReadWidgets, "ヴェルノア", "--origin"}).out) == std::vector<std::string>{"origin 60 40"}; },
        "the editor did not move");
  Click(editor, kButtonX, ButtonY(kExit));
  Answer("^終了$", "Return", "exit-question");
  EXPECT_EQ(WaitExit(first), 0);
  const auto stored = Placement("UNIT1");
  ASSERT_TRUE(stored) << "no placement stored";
  EXPECT_EQ((*stored)[2], 547);
  EXPECT_EQ((*stored)[3], 377);

  Process again = Start();
  editor = Editor();
  xtest::XServer::Geometry g;
  Until([&] {
    g = gX->GeometryOf(editor);
    return g.x == 60 && g.y == 40 && g.width == 539 && g.height == 350;
  }, "the editor came back elsewhere");
  Shot("restored");
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(again), 0) << "after the close box";
  EXPECT_EQ(Placement("UNIT1"), stored) << "the placement changed";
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

// Ctrl+S writes from an edit box, F1 opens the help, Ctrl+O the dialog; a
// file dropped onto the window (XDND, which Wine turns into WM_DROPFILES)
// opens too; Alt+F4 with unsaved edits asks, and without them closes.
TEST_F(WineWindow, KeysADropAndAltF4WithUnsavedEdits) {
  Copies({"given", "dropped"});
  Process p = Start({ZPath(data + "/given/savedata.dat")});
  const Window editor = Editor(data + "/given/savedata.dat");
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);

  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "45");
  Keys(editor, "ctrl+s");
  Answer("^Saveedit$", "Return", "ctrl-s", "データを書き換えました");
  CheckAtt("given/savedata.dat", 45);
  Keys(editor, "F1");
  const Window help = WaitWindow("ヘルプ$");
  Keys(help, "Escape");
  WaitGone(help);
  gX->Xdotool({"windowmove", std::to_string(editor), "100", "150"});  // away from the screen's centre
  Until([&] { return Lines(Wine({kReadWidgets, "ヴェルノア", "--origin"}).out) == std::vector<std::string>{"origin 100 150"}; },
        "the editor did not move");
  Keys(editor, "ctrl+o");
  const Window dialog = WaitWindow("^ファイルを開く$");
  Shot("ctrl-o");
  // Centred over the editor, whose window test put it off the screen's
  // centre: the two client areas share their middle.
  {
    const auto e = gX->GeometryOf(editor), d = gX->GeometryOf(dialog);
    EXPECT_LE(std::abs(d.x + d.width / 2 - (e.x + e.width / 2)), 4) << d.x << "+" << d.width << " over " << e.x << "+" << e.width;
    EXPECT_LE(std::abs(d.y + d.height / 2 - (e.y + e.height / 2)), 4) << d.y << "+" << d.height << " over " << e.y << "+" << e.height;
  }
  Keys(dialog, "Escape");
  WaitGone(dialog);

  ASSERT_EQ(xtest::Run({kXdndDrop, std::to_string(editor), "300", "200", "file://" + data + "/dropped/savedata.dat\r\n"},
                       {})
                .exitCode,
            0)
      << "the drop was not taken";
  StatusNames(data + "/dropped/savedata.dat");
  Shot("dropped");
  WriteAtt(editor, 44, "dropped-written");
  CheckAtt("dropped/savedata.dat", 44);
  CheckAtt("given/savedata.dat", 45);

  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "60");
  Keys(editor, "alt+F4");
  Question("Escape");
  EXPECT_TRUE(p.Running()) << "the editor ended after Escape";
  Click(editor, kButtonX, ButtonY(kExit));  // 終了 asks the same with unsaved edits
  Question("Escape");
  EXPECT_TRUE(p.Running()) << "the editor ended after Escape";
  Keys(editor, "alt+F4");
  Question("Tab Return");  // 書き込まない
  EXPECT_EQ(WaitExit(p), 0);
  CheckAtt("dropped/savedata.dat", 44);
}

// The session ends (log off, shut down; here wineboot --end-session) over
// unsaved edits: the editor asks first, as its close box does. Escape keeps
// the edits and the session; はい writes them, and the editor ends.
TEST_F(WineWindow, TheSessionsEndAsksAboutUnsavedEditsFirst) {
  Process p = Start({ZPath(data + "/savedata.dat")});
  const Window editor = Editor(data + "/savedata.dat");
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);
  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "45");
  const auto endSession = [&] {
    return Process({"sh", "-c", "exec wine wineboot --end-session </dev/null >>" + Shell(kWork + "/program.log") + " 2>&1"},
                   {}, data);
  };

  Process refused = endSession();
  Question("Escape");
  EXPECT_NE(WaitExit(refused, 60s), 0) << "the session ended over the unsaved edits";
  EXPECT_TRUE(p.Running());
  ShowsEdit(4, "45");
  EXPECT_TRUE(ReadFile(data + "/savedata.dat") == original);

  Process ended = endSession();
  Question("Return");  // はい
  Answer("^saveedit$", "Return", "session-written", "データを書き換えました");
  EXPECT_EQ(WaitExit(p), 0);
  EXPECT_EQ(WaitExit(ended, 60s), 0);
  CheckAtt("savedata.dat", 45);
}

// The game saves while the editor is open: the write asks first, and each
// answer does what it says: Escape writes nothing, 重ねて書き込む writes only
// the value typed onto the game's file, 読み込み直す loads the game's file and
// drops the edit.
TEST_F(WineWindow, TheGameSavesWhileTheEditorIsOpen) {
  Copies({"changed"});
  // The game replaces the file, as games do, by a newer one: the original
  // with that Att and Def in the record of slot ３, and another byte
  // changed too.
  const auto game = [&](int att, int def) {
    Bytes b = original;
    b[kAtt] = static_cast<uint8_t>(att);
    b[kDef] = static_cast<uint8_t>(def);
    b[100] ^= 0x5A;
    return b;
  };
  const auto gameSaves = [&](int att, int def) {
    WriteFile(data + "/changed/game.tmp", game(att, def));
    fs::rename(data + "/changed/game.tmp", data + "/changed/savedata.dat");
  };
  const auto holds = [&](int att, int def) {
    EXPECT_TRUE(ReadFile(data + "/changed/savedata.dat") == game(att, def))
        << "changed/savedata.dat does not hold Att " << att << " and Def " << def << " over the game's file";
  };
  Process p = Start({ZPath(data + "/changed/savedata.dat")});
  const Window editor = Editor(data + "/changed/savedata.dat");
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);
  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "50");
  gameSaves(30, 12);
  Click(editor, kButtonX, ButtonY(kWrite));
  OutsideChange("Escape", "outside-change");  // nothing written, the edit stays
  holds(30, 12);
  ShowsEdit(4, "50");
  Click(editor, kButtonX, ButtonY(kWrite));
  OutsideChange("Return");                    // 重ねて書き込む: only the Att typed, onto the game's file
  Answer("^saveedit$", "Return", "merged", "データを書き換えました");
  holds(50, 12);
  ShowsEdit(5, "12");
  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "55");
  gameSaves(31, 13);
  Click(editor, kButtonX, ButtonY(kWrite));
  OutsideChange("Tab Return");                // 読み込み直す: the game's file again, the edit gone
  holds(31, 13);
  ShowsEdit(4, "31");
  ShowsEdit(5, "13");

  // The save moved away: キャンセル does nothing, 新しく作る (Enter) makes it
  // anew from the window's content.
  Click(editor, kEditX, EditY(3));
  Replace(editor, 4, "57");
  const Bytes shown = ReadFile(data + "/changed/savedata.dat");
  fs::rename(data + "/changed/savedata.dat", data + "/changed/moved.dat");
  Click(editor, kButtonX, ButtonY(kWrite));
  Answer("^ファイルがありません$", "Tab Return", "gone", "削除されたか、別の場所に移されています");
  EXPECT_FALSE(fs::exists(data + "/changed/savedata.dat"));
  ShowsEdit(4, "57");
  Click(editor, kButtonX, ButtonY(kWrite));
  Answer("^ファイルがありません$", "Return", "gone-again");
  Answer("^saveedit$", "Return", "made-anew", "データを書き換えました");
  Bytes anew = shown;
  anew[kAtt] = 57;
  EXPECT_TRUE(ReadFile(data + "/changed/savedata.dat") == anew) << "the file made anew is not the window's content";
  Keys(editor, "alt+F4");                     // nothing unsaved: no question
  EXPECT_EQ(WaitExit(p), 0);
}

// A refused box keeps the focus whatever key or click would leave it, and
// Enter leaves it not at all: the digit typed after the answer lands in the
// box the player was in.
TEST_F(WineWindow, TheDigitTypedAfterARefusalLandsInTheRefusedBox) {
  Process p = Start({ZPath(data + "/savedata.dat")});
  const Window editor = Editor(data + "/savedata.dat");
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);
  const struct {
    const char* how;
    const char* typed;
    const char* key;      // the key that leaves, or nullptr for a click into Def
    const char* message;  // the refusal's title; nullptr: none
  } cases[] = {
      {"tab", "4", "Tab", "^入力確認$"},
      {"shift-tab", "a", "shift+Tab", "^saveedit$"},
      {"enter", "a", "Return", nullptr},
      {"click", "4", nullptr, "^入力確認$"},
  };
  Bytes expected = original;
  expected[Record(2, 0) + 8] = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Click(editor, kEditX, EditY(1));
    Replace(editor, 1, c.typed);
    if (c.key) Keys(editor, c.key);
    else Click(editor, kEditX, EditY(4));
    if (c.message) Answer(c.message, "Return", std::string("refused-") + c.how);
    Replace(editor, 1, "2");  // the focused box: Level, or Replace fails
    ShowsRecord(2, 0, expected);
  }
  Keys(editor, "ctrl+s");
  Answer("^saveedit$", "Return", "written", "データを書き換えました");
  EXPECT_TRUE(ReadFile(data + "/savedata.dat") == expected);
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

// A file shorter than a save is lengthened only when the player says so;
// Enter keeps it as it is.
TEST_F(WineWindow, AShortFileIsLengthenedOnlyWhenThePlayerSaysSo) {
  const Bytes notes{'n', 'o', 't', 'e', 's', '\n'};
  WriteFile(data + "/notes.txt", notes);
  Process p = Start({ZPath(data + "/notes.txt")});
  const Window editor = Editor(data + "/notes.txt");
  Click(editor, SlotX(3), kSlotY);
  const std::size_t grown = Record(2, 0) + 12;
  Keys(editor, "ctrl+s");
  Answer("^短いファイルへの書き込み$", "Return", "short-file", std::to_string(grown) + " バイトのファイルになります",
         {"button 書き込む", "default キャンセル"});
  EXPECT_TRUE(ReadFile(data + "/notes.txt") == notes);
  Keys(editor, "ctrl+s");
  Answer("^短いファイルへの書き込み$", "shift+Tab Return", "short-file-written");
  Answer("^saveedit$", "Return", "written", "データを書き換えました");
  EXPECT_EQ(ReadFile(data + "/notes.txt").size(), grown);
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

// In a clean prefix, where a face with Japanese glyphs and no Latin ones is
// installed (Droid Sans Fallback, which common packages bring), the window's
// face still draws both: the status bar's path is letters, not empty boxes,
// and no caption is cut.
TEST_F(WineWindow, InACleanPrefixTheWindowsFaceDrawsLatinLettersToo) {
  if (Sh("fc-list | grep -q 'Droid Sans Fallback'").exitCode != 0)
    GTEST_SKIP() << "Droid Sans Fallback is not installed (scripts/setup-deps.sh wine)";
  CleanPrefix clean;
  Process p = Start({ZPath(data + "/savedata.dat")});
  const Window editor = Editor(data + "/savedata.dat");
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);
  ExpectScaled(editor, 1, "clean-prefix");
  Settled(editor, 0, 331, 500, 19);
  const xtest::Screenshot shot(*gX, editor, kWork + "/screens/" + name + "-status.xwd");
  // Empty boxes are one stroke a character, each the same hollow box; a
  // path's letters and digits are strokes of many heights, few of them
  // boxes.
  const auto strokes = shot.Strokes(4, 333, 495, 349);
  const auto boxes = std::count_if(strokes.begin(), strokes.end(), [](const auto& s) { return s.hollowBox; });
  std::set<int> heights;
  for (const auto& s : strokes) heights.insert(s.bottom - s.top);
  EXPECT_GE(strokes.size(), 30u) << "the status bar draws no path";
  EXPECT_LT(boxes * 4, static_cast<long>(strokes.size())) << boxes << " of " << strokes.size() << " strokes are empty boxes";
  EXPECT_GE(heights.size(), 4u) << "the status bar's strokes are all of " << heights.size() << " heights";
  // Ｖｉｔａｌｉｔｙ, its label sized to its text, ends before its edit box
  // begins (at 152), not under it.
  bool found = false;
  for (const auto& line : Lines(Wine({kReadWidgets, "ヴェルノア", "--bounds"}).out)) {
    std::istringstream words(line);
    std::string kind;
    int x = 0, y = 0, w = 0, h = 0;
    if (!(words >> kind >> x >> y >> w >> h) || kind != "label" || x != 72 || y != 64 + 88) continue;
    found = true;
    EXPECT_LE(x + w, 150) << "Ｖｉｔａｌｉｔｙ runs under its edit box";
  }
  EXPECT_TRUE(found) << "no label of Ｖｉｔａｌｉｔｙ";
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

// The game saves while the editor is open, and the window follows: read
// again with nothing unsaved, the player's edit kept and named when the
// game changed it too, a removed file told of.
TEST_F(WineWindow, TheWindowFollowsTheGamesSaves) {
  Copies({"followed"});
  const std::string save = data + "/followed/savedata.dat";
  Process p = Start({ZPath(save)});
  const Window editor = Editor(save);
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);
  const auto statusSays = [&](const std::string& text) {
    Shown got;
    Until([&] { return (got = Read()).status.find(text) != std::string::npos; },
          "the status bar says '" + got.status + "', not '" + text + "'");
    return got;
  };

  Bytes newer = original;
  newer[kAtt] = 31;
  WriteFile(save, newer);  // in place
  statusSays("読み込み直しました");
  ShowsRecord(2, 0, newer);

  Click(editor, kEditX, EditY(4));
  Replace(editor, 5, "7");  // Def, the player's, unsaved
  newer[kAtt] = 32;
  newer[kDef] = 33;
  WriteFile(data + "/followed/game.tmp", newer);
  fs::rename(data + "/followed/game.tmp", save);  // by rename
  const Shown both = statusSays("（重なる変更: ３ ザンベルク Ｄｅｆ）");
  EXPECT_EQ(both.status.rfind("＊未書き込み", 0), 0u) << both.status;
  ShowsEdit(5, "7");
  ShowsEdit(4, "31");

  fs::remove(save);
  statusSays("削除されたか、別の場所に移されました");
  Keys(editor, "Escape");
  Keys(editor, "alt+F4");
  Question("Tab Return");  // 書き込まない
  EXPECT_EQ(WaitExit(p), 0);
}

// Three writes, the history window: its list and the differences read back
// from the list boxes, the first content taken back and written.
TEST_F(WineWindow, TheHistoryWindowTakesTheFirstContentBack) {
  Copies({"history"});
  const std::string save = data + "/history/savedata.dat";
  // The history's folders of this save (from an earlier run too): named by
  // the origin file in them.
  const auto folders = [&] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(kWork + "/wineprefix/drive_c/users"))
      if (entry.path().filename() == "origin" && entry.path().parent_path().parent_path().filename() == "backups") {
        std::ifstream in(entry.path());
        const std::string origin((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (origin.find(name + "\\history\\savedata.dat") != std::string::npos) found.push_back(entry.path().parent_path());
      }
    return found;
  };
  for (const fs::path& folder : folders()) fs::remove_all(folder);
  Process p = Start({ZPath(save)});
  const Window editor = Editor(save);
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);
  for (int att : {11, 12, 13}) WriteAtt(editor, att, "written");
  const Bytes third = ReadFile(save);

  Keys(editor, "ctrl+h");
  const Window history = WaitWindow("^バックアップ履歴$");
  Shown got;
  Until([&] { return (got = Read("バックアップ履歴")).lists.size() == 2 && got.lists[0].size() == 3; },
        "the history window does not list three copies");
  EXPECT_EQ(got.chosen[0], 0);
  for (const std::string& line : got.lists[0]) EXPECT_TRUE(line.ends_with(" バイト\t1")) << line;
  Keys(history, "Down Down");
  Until([&] { return (got = Read("バックアップ履歴")).chosen.size() == 2 && got.chosen[0] == 2; },
        "the oldest copy is not chosen");
  EXPECT_EQ(got.lists[1], (std::vector<std::string>{"３\tザンベルク\tＡｔｔ\t4\t13"}));
  ShotWindow(history, "history");
  Click(history, 226 + 76, 368 + 12);  // この内容に戻す
  WaitGone(history);
  ShowsEdit(4, "4");
  Until([&] { return Read().status.rfind("＊未書き込み", 0) == 0; }, "the copy taken back is not unsaved");
  EXPECT_TRUE(ReadFile(save) == third) << "written before ファイル書き込み";

  Click(editor, kButtonX, ButtonY(kWrite));
  Answer("^saveedit$", "Return", "restored", "データを書き換えました");
  EXPECT_TRUE(ReadFile(save) == original);
  // The history now holds the third write's content as its newest, four in all.
  std::vector<fs::path> kept;
  for (const fs::path& folder : folders())
    for (const auto& copy : fs::directory_iterator(folder))
      if (copy.path().extension() == ".dat") kept.push_back(copy.path());
  std::sort(kept.begin(), kept.end());
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_TRUE(ReadFile(kept.back().string()) == third);

  Keys(editor, "ctrl+h");
  const Window again = WaitWindow("^バックアップ履歴$");
  Keys(again, "Escape");
  WaitGone(again);
  Keys(editor, "alt+F4");  // nothing unsaved: no question
  EXPECT_EQ(WaitExit(p), 0);
}

// A help file of the classic help system gets a message, not a page.
TEST_F(WineWindow, AClassicHelpFileGetsAMessage) {
  fs::create_directories(data + "/winhelp");
  fs::copy_file(kExe, data + "/winhelp/saveedit.exe");
  WriteFile(data + "/winhelp/saveedit.HLP", {'?', '_', 3, 0, 0xFF, 0, 0x10, 0});
  Process p = Start({}, data + "/winhelp/saveedit.exe");
  const Window editor = Editor();
  Click(editor, kButtonX, ButtonY(kHelp));
  Answer("^ヘルプ$", "Return", "winhelp", "Windows ヘルプ形式");
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

// A placement no window can have gives a window on the screen, and what is
// stored afterwards fits the screen.
TEST_F(WineWindow, ADamagedPlacementGivesAWindowOnTheScreen) {
  ImportRegistry({"[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TARVOSEL\\UNIT1]", "\"Top\"=dword:80000000",
                  "\"Left\"=dword:7fffffff", "\"Width\"=dword:00010000", "\"Height\"=dword:7fffffff"});
  ASSERT_EQ(Placement("UNIT1"), (std::array<long, 4>{-2147483648L, 2147483647L, 65536L, 2147483647L}));
  Process p = Start();
  const Window editor = Editor();
  const auto g = gX->GeometryOf(editor);
  Shot("damaged-placement");
  EXPECT_TRUE(g.width <= kScreenW && g.height <= kScreenH && g.x < kScreenW && g.x + g.width > 0 && g.y >= 0 &&
              g.y < kScreenH)
      << "the editor is at " << g.x << "," << g.y << " " << g.width << "x" << g.height << ", not on the screen";
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0) << "after the close box";
  const auto stored = Placement("UNIT1");
  ASSERT_TRUE(stored);
  EXPECT_LE((*stored)[2], kScreenW);
  EXPECT_LE((*stored)[3], kScreenH);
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

// A form moved to a monitor of another DPI places and sizes everything
// anew (WM_DPICHANGED).
TEST_F(WineWindow, AFormFollowsItsWindowToAnotherDpi) {
  const auto r = Sh("exec wine " + Shell(kDpiChange) + " </dev/null 2>&1", 5min);
  EXPECT_EQ(r.exitCode, 0) << r.out;
}

// At 96 and at 192 dots per inch the window and its controls have the
// layout's places times the scale, and no caption is cut; at 192 the about
// box is twice as large too.
TEST_F(WineWindow, At96DotsPerInchTheLayoutsPlaces) {
  Process p = Start({ZPath(data + "/savedata.dat")});
  const Window editor = Editor(data + "/savedata.dat");
  Click(editor, SlotX(3), kSlotY);
  ShowsRecord(2, 0, original);
  ExpectScaled(editor, 1, "96dpi");
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

// A window manager's resize below the layout's size (an Alt+drag: Wine
// tells the manager no least size) comes back to the least size.
TEST_F(WineWindow, AWindowManagerCannotMakeTheWindowSmallerThanItsLayout) {
  Process p = Start();
  const Window editor = Editor();
  gX->Xdotool({"windowsize", std::to_string(editor), "438", "220"});
  xtest::XServer::Geometry g;
  Until([&] {
    g = gX->GeometryOf(editor);
    return g.width == 539 && g.height == 350;
  }, "the editor stays at " + std::to_string(g.width) + " x " + std::to_string(g.height));
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

// A window closed at 192 dots per inch comes back at 96 in its size, not
// twice it.
TEST_F(WineWindow, APlacementStoredAt192KeepsItsSizeAt96) {
  ImportRegistry({"[HKEY_CURRENT_USER\\Control Panel\\Desktop]", "\"LogPixels\"=dword:000000c0"});
  Process big = Start();
  Window editor = Editor();
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(big), 0);
  const auto stored = Placement("UNIT1");
  ASSERT_TRUE(stored) << "no placement stored";
  EXPECT_EQ((*stored)[2], 1094);
  ImportRegistry({"[HKEY_CURRENT_USER\\Control Panel\\Desktop]", "\"LogPixels\"=-"});
  Process small = Start();
  editor = Editor();
  xtest::XServer::Geometry g;
  Until([&] {
    g = gX->GeometryOf(editor);
    return g.width == 539 && g.height == 350;
  }, "the editor came back at " + std::to_string(g.width) + " x " + std::to_string(g.height));
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(small), 0);
}

TEST_F(WineWindow, At192DotsPerInchEverythingTwiceAsLarge) {
  ImportRegistry({"[HKEY_CURRENT_USER\\Control Panel\\Desktop]", "\"LogPixels\"=dword:000000c0"});
  Process p = Start({ZPath(data + "/savedata.dat")});
  const Window editor = Editor(data + "/savedata.dat");
  Click(editor, 2 * SlotX(3), 2 * kSlotY);
  ShowsRecord(2, 0, original);
  ExpectScaled(editor, 2, "192dpi");
  Click(editor, 2 * kButtonX, 2 * ButtonY(kAbout));
  const Window about = WaitWindow("^About\\.\\.\\.$");
  xtest::XServer::Geometry g;
  Until([&] {
    g = gX->GeometryOf(about);
    return g.width == 688 && g.height == 604;
  }, "the about box's client area is not 688x604 at 192 dpi");
  ShotWindow(about, "about-192dpi");
  Keys(about, "Escape");
  WaitGone(about);
  Keys(editor, "alt+F4");
  EXPECT_EQ(WaitExit(p), 0);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new WineSession);
  return RUN_ALL_TESTS();
}
