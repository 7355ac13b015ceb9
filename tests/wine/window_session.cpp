// The window test under Wine: the session its cases share, and its main().
//
// One Wine prefix (made once, kept in the build folder), one wineserver and
// one Xvfb serve every case; each case has a data folder of its own, and
// the program's registry keys are cleared before it. The cases run one
// after the other (the program lets only one copy run). Screenshots of the
// steps are left in the work folder's screens/.
#include "wine/window_session.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "rtl/unicode.h"

// After the project's headers: X11 declares a global "Font".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

namespace winetest {

namespace {

// UTF-16 with a byte order mark, as the registry editor reads its files.
std::string Utf16(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (const char16_t unit : Utf8ToUtf16(utf8)) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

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

std::unique_ptr<WmState> gWmState;

}  // namespace

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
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

std::unique_ptr<xtest::XServer> gX;

xtest::RunResult Sh(const std::string& command, std::chrono::milliseconds timeout) {
  return xtest::Run({"sh", "-c", command}, {}, timeout);
}

xtest::RunResult Wine(const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
  std::string command = "exec wine";
  for (const auto& a : args) command += " " + Shell(a);
  auto r = Sh(command + " </dev/null 2>/dev/null", timeout);
  r.out.erase(std::remove(r.out.begin(), r.out.end(), '\r'), r.out.end());
  return r;
}

void ImportRegistry(const std::vector<std::string>& lines) {
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
  for (const auto& l : lines) text += l + "\r\n";
  const std::string file = kWork + "/import.reg";
  std::ofstream(file, std::ios::binary) << Utf16(text);
  if (Wine({"reg", "import", ZPath(file)}).exitCode != 0) Fail("the registry did not take " + file);
}

namespace {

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

}  // namespace

}  // namespace winetest

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new winetest::WineSession);
  return RUN_ALL_TESTS();
}
