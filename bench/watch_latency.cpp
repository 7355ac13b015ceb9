// How soon the editor shows what the game saved: each round writes the save
// file anew, as a game does (a new file renamed over it) with another Att in
// the record the editor shows, and times until the editor's window shows
// that Att (its _SAVEEDIT_WIDGETS property, watched for changes, no
// polling). The reference, taken in the same round, is the floor of any
// watcher: the time until a watch of the folder of its own (inotify) has
// the report, and the file read then holds the new value.
//
//   watch_latency WINDOW SAVE ROUNDS QUIET_MS
//
// WINDOW is the editor's window (showing slot １, the first character),
// SAVE its file. Prints each round, the medians and what the editor adds
// beyond its quiet moment (QUIET_MS; target: under 150 ms). Exit status 0
// when the target is met, 3 when it is missed, 2 when a round failed.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Att of slot １, the first character: record 168, byte 4.
constexpr std::size_t kAtt = 168 + 4;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

std::string Property(Display* display, Window window, Atom name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string value;
  if (XGetWindowProperty(display, window, name, 0, 1 << 20, False, AnyPropertyType, &type, &format, &count, &after,
                         &data) == Success &&
      data)
    value.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return value;
}

bool ShowsAtt(const std::string& widgets, int att) {
  return widgets.find("\nEdit4=" + std::to_string(att) + "\n") != std::string::npos ||
         widgets.rfind("Edit4=" + std::to_string(att) + "\n", 0) == 0;
}

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: watch_latency WINDOW SAVE ROUNDS QUIET_MS\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const std::string save = argv[2];
  const int rounds = std::atoi(argv[3]);
  const double quiet = std::atof(argv[4]);
  const std::string folder = save.substr(0, save.rfind('/'));
  const std::string name = save.substr(save.rfind('/') + 1);

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "watch_latency: no display\n");
    return 2;
  }
  const Atom widgets = XInternAtom(display, "_SAVEEDIT_WIDGETS", False);
  XSelectInput(display, window, PropertyChangeMask);
  const int floorWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  inotify_add_watch(floorWatch, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);

  std::vector<char> content = ReadAll(save);
  if (content.size() <= kAtt) {
    std::fprintf(stderr, "watch_latency: %s is too short\n", save.c_str());
    return 2;
  }
  std::vector<double> editor, floor;
  std::printf("%5s %12s %12s\n", "round", "editor ms", "floor ms");
  for (int round = 0; round < rounds; ++round) {
    const int att = 10 + round % 80;
    content[kAtt] = static_cast<char>(att);
    const std::string temporary = folder + "/.game.tmp";
    std::ofstream(temporary, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    char drained[4096];
    while (read(floorWatch, drained, sizeof drained) > 0) {
    }
    XSync(display, False);
    const auto start = Clock::now();
    if (std::rename(temporary.c_str(), save.c_str()) != 0) return 2;

    // The floor: the report of the folder's watch, and the new value read.
    double floorMs = -1;
    for (pollfd p{floorWatch, POLLIN, 0}; floorMs < 0 && poll(&p, 1, 5000) == 1;) {
      bool named = false;
      for (ssize_t got; (got = read(floorWatch, drained, sizeof drained)) > 0;)
        for (ssize_t at = 0; at < got;) {
          const auto* event = reinterpret_cast<const inotify_event*>(drained + at);
          named = named || (event->len && name == event->name);
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      if (named && static_cast<unsigned char>(ReadAll(save).at(kAtt)) == att) floorMs = Ms(start);
    }

    // The editor: its window shows the new Att.
    double editorMs = -1;
    while (editorMs < 0 && Ms(start) < 10000) {
      while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == PropertyNotify && e.xproperty.atom == widgets &&
            ShowsAtt(Property(display, window, widgets), att))
          editorMs = Ms(start);
      }
      if (editorMs >= 0) break;
      pollfd p{ConnectionNumber(display), POLLIN, 0};
      poll(&p, 1, 100);
    }
    if (editorMs < 0 || floorMs < 0) {
      std::fprintf(stderr, "watch_latency: round %d: the %s never showed Att %d\n", round,
                   editorMs < 0 ? "editor" : "floor", att);
      return 2;
    }
    std::printf("%5d %12.1f %12.3f\n", round + 1, editorMs, floorMs);
    editor.push_back(editorMs);
    floor.push_back(floorMs);
    // Rounds apart, as saves of a game are.
    usleep(300 * 1000);
  }
  const double editorMedian = Median(editor), floorMedian = Median(floor);
  const double beyond = editorMedian - quiet;
  std::printf("median: editor %.1f ms, floor %.3f ms; the editor's quiet moment %.0f ms\n", editorMedian, floorMedian,
              quiet);
  std::printf("beyond the quiet moment: %.1f ms (target < 150 ms); ratio to quiet moment + floor: %.2f\n", beyond,
              editorMedian / (quiet + floorMedian));
  return beyond < 150 ? 0 : 3;
}
