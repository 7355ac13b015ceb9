// The about box in the real program on its own X server, driven with xdotool
// as a user would: the credits scroll over the background picture, and the
// box opens again where the user last moved it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "forms/forms.h"
#include "forms/graphics.h"
#include "support/tempdir.h"

// After the project's headers and GoogleTest's: X11 defines "None", "Bool"
// and a global "Font".
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The about box's client area, from its layout: the paint box lies at (8, 52)
// inside Panel1 at (12, 4); OK is 101 x 25 at (120, 268).
constexpr int kBoxW = 344, kBoxH = 302;
constexpr int kViewX = 12 + 8, kViewY = 4 + 52, kViewW = 300, kViewH = 200;
constexpr int kOkX = 120 + 50, kOkY = 268 + 12;
// The editor's about button: 137 x 25 at (384, 176).
constexpr int kAboutX = 384 + 68, kAboutY = 176 + 12;
const char* const kEditorTitle = "ヴェルノア";
const char* const kBoxTitle = "^About\\.\\.\\.$";

std::vector<std::string> Environment(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (const auto eq = entry.find('='); eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [k, v] : extra) env[k] = v;
  std::vector<std::string> out;
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

// Starts Argv in a process group of its own with stdout to OutFd, stderr to
// ErrFd (or /dev/null), and KeepFd left open.
pid_t Spawn(std::vector<std::string> argv, const std::map<std::string, std::string>& env, int outFd, int errFd,
            int keepFd = -1) {
  std::vector<std::string> envStrings = Environment(env);
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) {
    if (pid > 0) setpgid(pid, pid);  // either side may come first
    return pid;
  }
  setpgid(0, 0);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(outFd >= 0 ? outFd : null, 1);
  dup2(errFd >= 0 ? errFd : null, 2);
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != keepFd) close(fd);
  execvpe(args[0], args.data(), envp.data());
  _exit(127);
}

// A process of the test's, ended with its whole group when the test is over.
class Child {
public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Stop(); }

  void Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
             const std::string& logPath, int keepFd = -1) {
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FPid = Spawn(argv, env, log, log, keepFd);
    if (log >= 0) close(log);
  }
  bool Running() {
    if (FPid <= 0) return false;
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == 0) return true;
    FPid = -1;
    return false;
  }
  void Stop() {
    if (FPid <= 0) return;
    kill(-FPid, SIGTERM);
    for (auto end = Clock::now() + 3s; Clock::now() < end;) {
      if (!Running()) return;
      std::this_thread::sleep_for(20ms);
    }
    kill(-FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
  }

private:
  pid_t FPid = -1;
};

struct ToolResult {
  int code = -1;  // -1: did not finish in time
  std::string out;
};

// Runs a tool to its end, or kills it after Timeout.
ToolResult RunTool(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               std::chrono::milliseconds timeout = 10s) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  const pid_t pid = Spawn(argv, env, out[1], -1);
  close(out[1]);
  ToolResult result;
  const auto end = Clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.out.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  if (Clock::now() >= end) {
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
    return result;
  }
  waitpid(pid, &status, 0);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

bool HasTool(const char* name) {
  return RunTool({"sh", "-c", std::string("command -v ") + name}, {}, 5s).code == 0;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Polls Condition every 50 ms until it holds or Timeout has passed.
template <class F>
bool WaitFor(F&& condition, std::chrono::milliseconds timeout) {
  for (auto end = Clock::now() + timeout;; std::this_thread::sleep_for(50ms)) {
    if (condition()) return true;
    if (Clock::now() >= end) return false;
  }
}

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

struct Geometry {
  int x = 0, y = 0, w = 0, h = 0;
  bool viewable = false;
};

// An RGB picture, one TColor per pixel.
struct Shot {
  int w = 0, h = 0;
  std::vector<TColor> pixels;
  TColor at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]; }
};

int Shift(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

class AboutWindow : public ::testing::Test {
protected:
  testsupport::TempDir dir;
  Child xvfb, program;
  Display* display = nullptr;
  std::string displayName;

  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      ASSERT_TRUE(HasTool(tool)) << tool << " is missing (scripts/setup-deps.sh gui)";
    for (const char* sub : {"state", "run", "home"}) fs::create_directory(dir.path() / sub);
    fs::permissions(dir.path() / "run", fs::perms::owner_all);
    background.LoadFromFile(SAVEEDIT_ABOUT_BACKGROUND);
    ASSERT_EQ(background.Width(), kViewW);
    ASSERT_EQ(background.Height(), kViewH);

    // Xvfb picks a free display and writes its number once it is ready.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {},
               dir.file("xvfb.log"), fds[1]);
    close(fds[1]);
    std::string number;
    for (auto end = Clock::now() + 15s; Clock::now() < end && number.find('\n') == std::string::npos;) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char c[16];
      const ssize_t n = read(fds[0], c, sizeof c);
      if (n <= 0) break;
      number.append(c, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start: " << ReadText(dir.path() / "xvfb.log");
    displayName = ":" + number.substr(0, number.find('\n'));
    display = XOpenDisplay(displayName.c_str());
    ASSERT_NE(display, nullptr) << "cannot connect to " << displayName;
    // A window may go away between a look-up and a look at it.
    XSetErrorHandler(&IgnoreXErrors);

    program.Start({SAVEEDIT_EXE},
                  {{"DISPLAY", displayName},
                   {"XDG_STATE_HOME", dir.file("state")},
                   {"XDG_RUNTIME_DIR", dir.file("run")},
                   {"HOME", dir.file("home")}},
                  dir.file("program.log"));
    editor = FindWindow(kEditorTitle);
    ASSERT_NE(editor, 0u) << "the editor window did not appear";
  }

  void TearDown() override {
    if (HasFailure()) std::fprintf(stderr, "program output:\n%s\n", ReadText(dir.path() / "program.log").c_str());
    program.Stop();
    if (display) XCloseDisplay(display);
    xvfb.Stop();
  }

  ToolResult Xdotool(std::vector<std::string> args, std::chrono::milliseconds timeout = 10s) {
    args.insert(args.begin(), "xdotool");
    return RunTool(args, {{"DISPLAY", displayName}}, timeout);
  }

  // The first visible window whose title matches Pattern, waiting for it up
  // to ten seconds; 0 when none came.
  Window FindWindow(const std::string& pattern) {
    const ToolResult r = Xdotool({"search", "--sync", "--onlyvisible", "--name", pattern}, 10s);
    if (r.code != 0) return 0;
    return std::stoul(r.out.substr(0, r.out.find('\n')));
  }

  bool WindowShown(const std::string& pattern) {
    return Xdotool({"search", "--onlyvisible", "--name", pattern}, 5s).code == 0;
  }

  void Click(Window window, int x, int y) {
    ASSERT_EQ(Xdotool({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y), "click",
                       "1"})
                  .code,
              0);
  }

  Window OpenAboutBox() {
    Click(editor, kAboutX, kAboutY);
    return FindWindow(kBoxTitle);
  }

  void CloseWithOk(Window box) {
    Click(box, kOkX, kOkY);
    EXPECT_TRUE(WaitFor([&] { return !WindowShown(kBoxTitle); }, 5s)) << "OK did not close the about box";
  }

  Geometry GeometryOf(Window window) {
    Geometry g;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) return g;
    Window child;
    XTranslateCoordinates(display, window, XDefaultRootWindow(display), 0, 0, &g.x, &g.y, &child);
    g.w = a.width;
    g.h = a.height;
    g.viewable = a.map_state == IsViewable;
    return g;
  }

  // The paint box as it is on the screen.
  Shot GrabView(Window box) {
    Shot shot;
    XImage* image = XGetImage(display, box, kViewX, kViewY, kViewW, kViewH, XAllPlanes(), ZPixmap);
    if (!image) return shot;
    shot.w = kViewW;
    shot.h = kViewH;
    const int rs = Shift(image->red_mask), gs = Shift(image->green_mask), bs = Shift(image->blue_mask);
    for (int y = 0; y < kViewH; ++y)
      for (int x = 0; x < kViewW; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        shot.pixels.push_back(RGB((p & image->red_mask) >> rs, (p & image->green_mask) >> gs,
                                  (p & image->blue_mask) >> bs));
      }
    XDestroyImage(image);
    return shot;
  }

  // Where the shot differs from the background picture: the credits.
  std::vector<bool> TextMask(const Shot& shot) const {
    std::vector<bool> mask(shot.pixels.size());
    for (int y = 0; y < shot.h; ++y)
      for (int x = 0; x < shot.w; ++x)
        mask[static_cast<std::size_t>(y * shot.w + x)] = shot.at(x, y) != background.Pixel(x, y);
    return mask;
  }

  TBitmap background;
  Window editor = 0;
};

int Count(const std::vector<bool>& mask) {
  int n = 0;
  for (bool b : mask) n += b;
  return n;
}

// How well Later's text pixels lie Up pixels above Earlier's: the share of
// Later's (in rows that Earlier covers shifted) found there in Earlier.
double Match(const std::vector<bool>& earlier, const std::vector<bool>& later, int up) {
  int hits = 0, total = 0;
  for (int y = 0; y + up < kViewH; ++y)
    for (int x = 0; x < kViewW; ++x) {
      if (!later[static_cast<std::size_t>(y * kViewW + x)]) continue;
      ++total;
      hits += earlier[static_cast<std::size_t>((y + up) * kViewW + x)];
    }
  return total ? static_cast<double>(hits) / total : 0;
}

TEST_F(AboutWindow, CreditsScrollUpOverTheBackgroundPicture) {
  const Window box = OpenAboutBox();
  ASSERT_NE(box, 0u) << "the about button did not open the box";

  // The credits come in from below: wait until a good part of a line shows.
  Shot first;
  ASSERT_TRUE(WaitFor(
      [&] {
        first = GrabView(box);
        if (first.pixels.empty()) return false;
        // Until the first frame the box shows its plain face, which differs
        // from the picture everywhere; on a busy machine (font loading) that
        // can take seconds.
        const int text = Count(TextMask(first));
        return text > 400 && text < kViewW * kViewH / 2;
      },
      15s))
      << "no credits appeared in the paint box";
  std::this_thread::sleep_for(2s);
  const Shot second = GrabView(box);
  ASSERT_FALSE(second.pixels.empty());

  // Moved up: the later text is the earlier text some pixels higher (ten a
  // second; fewer on a busy machine).
  const std::vector<bool> before = TextMask(first), after = TextMask(second);
  int best = 0;
  double bestMatch = 0;
  for (int up = 0; up <= 60; ++up)
    if (const double m = Match(before, after, up); m > bestMatch) {
      bestMatch = m;
      best = up;
    }
  EXPECT_GE(best, 3) << "the credits did not move up (best match " << bestMatch << " at " << best << " px)";
  EXPECT_GT(bestMatch, 0.8) << "the later picture is not the earlier one moved (" << best << " px)";
  EXPECT_LT(Match(before, after, 0), 0.6) << "the credits stayed where they were";

  // The picture shows around and between the letters: inside the rows the
  // text covers, most pixels are the bitmap's own; the strokes are dark.
  int top = kViewH, bottom = -1, dark = 0;
  for (int y = 0; y < kViewH; ++y)
    for (int x = 0; x < kViewW; ++x)
      if (after[static_cast<std::size_t>(y * kViewW + x)]) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        const TColor c = second.at(x, y);
        dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 64;
      }
  ASSERT_GE(bottom, top);
  int same = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < kViewW; ++x) same += second.at(x, y) == background.Pixel(x, y);
  const int area = (bottom - top + 1) * kViewW;
  EXPECT_GT(same, area / 2) << "between the letters: " << same << " of " << area << " pixels are the picture's";
  EXPECT_GT(kViewW * kViewH - Count(after), kViewW * kViewH * 4 / 5) << "the picture hardly shows";
  EXPECT_GT(dark, 40) << "the credits are not drawn in black";

  CloseWithOk(box);
}

TEST_F(AboutWindow, OpensWhereItWasMovedTo) {
  const Window box = OpenAboutBox();
  ASSERT_NE(box, 0u) << "the about button did not open the box";
  // Centred on the 1024 x 768 screen, before any placement is remembered.
  const TFrameExtents frame = FrameExtents(TFormBorderStyle::bsDialog);
  const int outerW = kBoxW + frame.Left + frame.Right, outerH = kBoxH + frame.Top + frame.Bottom;
  ASSERT_TRUE(WaitFor([&] { return GeometryOf(box).viewable; }, 5s));
  Geometry g = GeometryOf(box);
  EXPECT_EQ(g.x, (1024 - outerW) / 2 + frame.Left);
  EXPECT_EQ(g.y, (768 - outerH) / 2 + frame.Top);

  // Without a window manager the move is the window's own; the backend
  // reports it to the form, which stores it when the box closes.
  constexpr int kMovedX = 100, kMovedY = 80;
  ASSERT_EQ(Xdotool({"windowmove", std::to_string(box), std::to_string(kMovedX), std::to_string(kMovedY)}).code, 0);
  ASSERT_TRUE(WaitFor(
      [&] {
        g = GeometryOf(box);
        return g.x == kMovedX && g.y == kMovedY;
      },
      5s))
      << "the box is at " << g.x << "," << g.y;
  CloseWithOk(box);

  const fs::path registry = dir.path() / "state" / "saveedit" / "registry.reg";
  char expected[512];
  std::snprintf(expected, sizeof expected,
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TARVOSEL\\Aboutman]\n"
                "\"Top\"=dword:%08x\n\"Left\"=dword:%08x\n\"Width\"=dword:%08x\n\"Height\"=dword:%08x\n",
                kMovedY - frame.Top, kMovedX - frame.Left, outerW, outerH);
  EXPECT_TRUE(WaitFor([&] { return ReadText(registry).find(expected) != std::string::npos; }, 5s))
      << "expected\n" << expected << "in\n" << ReadText(registry);

  // The next box appears there at once, in its own size.
  const Window again = OpenAboutBox();
  ASSERT_NE(again, 0u) << "the about button did not open the box again";
  ASSERT_TRUE(WaitFor([&] { return GeometryOf(again).viewable; }, 5s));
  g = GeometryOf(again);
  EXPECT_EQ(g.x, kMovedX);
  EXPECT_EQ(g.y, kMovedY);
  EXPECT_EQ(g.w, kBoxW);
  EXPECT_EQ(g.h, kBoxH);
  CloseWithOk(again);
}

}  // namespace
