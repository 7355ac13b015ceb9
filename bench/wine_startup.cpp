// Start-up of a Windows program under Wine: the editor against a plain
// Win32 program with the same windows (plain_window.exe), started in
// alternating rounds on the same X server and the same running wineserver.
// Two times per start, from the fork: until the window is mapped, and until
// its first complete frame (the first picture of it that stays as it is,
// read back from the X server every few milliseconds). Prints each round,
// the medians and their ratios.
//
//   wine_startup EDITOR.exe PLAIN.exe [ROUNDS]
//
// DISPLAY must name a server with nothing else starting windows; WINEPREFIX
// and the rest of Wine's settings come from the environment (wine_bench.sh).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// A hash of the window's picture, or 0 when it cannot be read.
uint64_t Picture(Display* display, Window window, int w, int h) {
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return 0;
  uint64_t hash = 1469598103934665603ull;
  const std::size_t size = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(image->height);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<unsigned char>(image->data[i])) * 1099511628211ull;
  XDestroyImage(image);
  return hash | 1;
}

struct TStart {
  double map = -1, frame = -1;
};

// Starts "wine Program" and times it; a negative time when no window came
// within 20 s.
TStart TimeStart(Display* display, const std::string& program) {
  XSync(display, True);  // forget earlier events
  TStart result;
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("wine", "wine", program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Window window = 0;
  const int fd = ConnectionNumber(display);
  while (!window && Clock::now() - start < std::chrono::seconds(20)) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(display) && !e.xmap.override_redirect) {
        window = e.xmap.window;
        result.map = Ms(Clock::now() - start).count();
      }
    }
    if (window) break;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, 2000};
    select(fd + 1, &set, nullptr, nullptr, &tv);
  }
  if (window) {
    XWindowAttributes a{};
    XGetWindowAttributes(display, window, &a);
    // The picture every 2 ms, until it has stayed the same for 700 ms.
    std::vector<std::pair<double, uint64_t>> frames;
    for (;;) {
      const double t = Ms(Clock::now() - start).count();
      frames.emplace_back(t, Picture(display, window, a.width, a.height));
      std::size_t changed = frames.size() - 1;
      while (changed > 0 && frames[changed - 1].second == frames.back().second) --changed;
      if (t - frames[changed].first > 700 || t - result.map > 5000) {
        result.frame = frames.back().second ? frames[changed].first : -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  // Wine takes the killed program's windows away by itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: wine_startup EDITOR.exe PLAIN.exe [ROUNDS]\n");
    return 2;
  }
  const std::string editor = argv[1], plain = argv[2];
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 11;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "wine_startup: no display\n");
    return 2;
  }
  XSetErrorHandler(&IgnoreErrors);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  std::vector<double> editorMap, editorFrame, plainMap, plainFrame;
  // One untimed start of each, so that both find Wine's files cached.
  for (int round = -1; round < rounds; ++round) {
    TStart e, p;
    if (round % 2) {
      e = TimeStart(display, editor);
      p = TimeStart(display, plain);
    } else {
      p = TimeStart(display, plain);
      e = TimeStart(display, editor);
    }
    if (e.map < 0 || p.map < 0 || e.frame < 0 || p.frame < 0) {
      std::fprintf(stderr, "wine_startup: a window did not appear or could not be read\n");
      return 2;
    }
    if (round < 0) continue;
    editorMap.push_back(e.map);
    editorFrame.push_back(e.frame);
    plainMap.push_back(p.map);
    plainFrame.push_back(p.frame);
    std::printf("round %2d: editor %6.1f ms mapped, %6.1f ms drawn   plain %6.1f ms mapped, %6.1f ms drawn\n",
                round + 1, e.map, e.frame, p.map, p.frame);
  }
  const double em = Median(editorMap), ef = Median(editorFrame), pm = Median(plainMap), pf = Median(plainFrame);
  std::printf("median:   editor %6.1f ms mapped, %6.1f ms drawn   plain %6.1f ms mapped, %6.1f ms drawn\n", em, ef, pm,
              pf);
  std::printf("ratio:    mapped %.2f, first complete frame %.2f (target <= 1.3)\n", em / pm, ef / pf);
  return em / pm <= 1.3 && ef / pf <= 1.3 ? 0 : 3;
}
