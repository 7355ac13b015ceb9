// Start-up time until the window is mapped: the editor against a minimal
// FLTK program with one window of the same size, started in alternating
// rounds on the same X server. Prints each round, the medians and their
// ratio.
//
//   window_startup EDITOR MINIMAL [ROUNDS]
//
// DISPLAY must name a server with nothing else starting windows. Each round
// of the editor gets fresh state and runtime folders, so that no placement
// is restored and no other copy holds the single-instance marker.

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Starts Program and returns the milliseconds until a top-level window is
// mapped on Display, or a negative value when none is within 20 s.
double TimeToMap(Display* display, const std::string& program, const std::string& folder) {
  XSync(display, True);  // forget earlier events
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!folder.empty()) {
      setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (folder + "/run").c_str(), 1);
      setenv("HOME", folder.c_str(), 1);
    }
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  double ms = -1;
  const int fd = ConnectionNumber(display);
  while (ms < 0) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(display) && !e.xmap.override_redirect)
        ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    if (ms >= 0) break;
    if (Clock::now() - start > std::chrono::seconds(20)) break;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, 100000};
    select(fd + 1, &set, nullptr, nullptr, &tv);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_startup EDITOR MINIMAL [ROUNDS]\n");
    return 2;
  }
  const std::string editor = argv[1], minimal = argv[2];
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 15;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_startup: no display\n");
    return 2;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  const std::string base = std::filesystem::temp_directory_path() / ("window_startup." + std::to_string(getpid()));
  std::vector<double> editorTimes, minimalTimes;
  // One untimed start of each, so that both find the libraries and fonts cached.
  for (int round = -1; round < rounds; ++round) {
    const std::string folder = base + "/" + std::to_string(round + 1);
    std::filesystem::create_directories(folder + "/state");
    std::filesystem::create_directories(folder + "/run");
    std::filesystem::permissions(folder + "/run", std::filesystem::perms::owner_all);
    // Alternating which goes first, so that neither always starts while the
    // server still clears away the other.
    double e, m;
    if (round % 2) {
      e = TimeToMap(display, editor, folder);
      m = TimeToMap(display, minimal, "");
    } else {
      m = TimeToMap(display, minimal, "");
      e = TimeToMap(display, editor, folder);
    }
    if (e < 0 || m < 0) {
      std::fprintf(stderr, "window_startup: a window did not appear\n");
      return 2;
    }
    if (round < 0) continue;
    editorTimes.push_back(e);
    minimalTimes.push_back(m);
    std::printf("round %2d: editor %7.1f ms   minimal %7.1f ms\n", round + 1, e, m);
  }
  std::filesystem::remove_all(base);
  const double me = Median(editorTimes), mm = Median(minimalTimes);
  std::printf("median:   editor %7.1f ms   minimal %7.1f ms   ratio %.2f (target <= 1.5)\n", me, mm, me / mm);
  return me / mm <= 1.5 ? 0 : 3;
}
