/*
 * Starts programs in forked children, gives a test an Xvfb to show them on, and acts on their
 * windows from outside. Both ways of running a command go through Spawn, which sets up
 * environment, descriptors and process group before the exec. The server is then reached over two
 * separate connections: input and window searches run xdotool as a short-lived child, while
 * properties, geometry and pixels are read over the Xlib connection opened in the constructor.
 * That connection and the server's pid live until Stop. Screenshot works on a file written by xwd
 * and needs the server only while it is constructed.
 */
#include "support/xsession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace xtest {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

// The test's own environment with extra laid over it. The map keeps one entry per name, so an
// override replaces the inherited value instead of standing beside it. Only the first "=" splits,
// so "A=b=c" is the name A with the value "b=c".
std::vector<std::string> Environment(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [k, v] : extra) env[k] = v;
  std::vector<std::string> out;
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

// The result points into the strings themselves, so the vector must stay alive and unchanged until
// the exec. The null at the end is how exec finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// Forks and execs Argv; the child's stdout goes to OutFd (or /dev/null), its
// stderr to the test's.
pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::string& cwd, int outFd, const std::vector<int>& keepOpen = {}, bool quiet = false) {
  std::vector<std::string> args = argv;
  std::vector<std::string> envStrings = Environment(env);
  // Everything that allocates is done before the fork: in a child forked from a process with
  // several threads, the heap's lock may be held by a thread that does not exist there.
  std::vector<char*> argp = Pointers(args), envp = Pointers(envStrings);
  const pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    // The child leads a process group of its own, which lets Run kill it together with whatever it
    // started.
    setpgid(0, 0);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(outFd >= 0 ? outFd : null, 1);
    if (quiet) dup2(null, 2);
    // Inherited descriptors are closed, or the child would hold on to the test's pipes and X
    // connection. A reader sees the end of a pipe only when its last write end is closed.
    for (int fd = 3; fd < 1024; ++fd) {
      bool keep = false;
      for (int k : keepOpen) keep = keep || k == fd;
      if (!keep) close(fd);
    }
    // _exit leaves without running the exit handlers and flushing the buffers copied from the
    // test. As in a shell, 126 and 127 mark a command that never ran; here 126 is a folder that
    // cannot be entered.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    execvpe(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// An exit with 3 gives 3; a death by SIGKILL (9) gives 137.
int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

Display* Dpy(void* connection) { return static_cast<Display*>(connection); }

// Xlib's default handler ends the whole process on a protocol error. A window may vanish between
// being found and being asked about, so errors are dropped here and the callers go by what the
// calls return.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

// ---- Process ----

Process::Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                 const std::string& cwd)
    : FPid(Spawn(argv, env, cwd, -1)) {}

// The source's pid becomes -1, so its destructor leaves the process to the new owner.
Process::Process(Process&& other) noexcept : FPid(other.FPid), FExit(other.FExit) { other.FPid = -1; }

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    if (FPid > 0 && !FExit) Kill(SIGKILL);
    FPid = other.FPid;
    FExit = other.FExit;
    other.FPid = -1;
  }
  return *this;
}

// The wait after the kill also collects the child, so that it does not stay behind as a zombie.
Process::~Process() {
  if (FPid > 0 && !FExit) {
    Kill(SIGKILL);
    Wait(5s);
  }
}

// A single look without waiting. It may be the call that collects the exit code, which FExit then
// keeps for later calls.
bool Process::Running() { return FPid > 0 && !Wait(0ms); }

std::optional<int> Process::Wait(std::chrono::milliseconds timeout) {
  // A child can be collected only once, so a known exit code is returned from FExit. The pid check
  // matters too: waitpid with -1 would collect any child of the test.
  if (FExit || FPid <= 0) return FExit;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(FPid, &status, WNOHANG);
    if (r == FPid) {
      FExit = ExitCodeOf(status);
      return FExit;
    }
    // The deadline is checked after the look, so a timeout of 0 still finds a process that has
    // already ended.
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
}

void Process::Kill(int signal) {
  // Once collected, the pid may belong to another process, and a pid of -1 would signal every
  // process the user may signal.
  if (FPid > 0 && !FExit) kill(FPid, signal);
}

// ---- Run ----

RunResult Run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
              std::chrono::milliseconds timeout) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) Fail("pipe");
  const pid_t pid = Spawn(argv, env, "", out[1]);
  // The test's copy of the write end must go, or read would never report the end of the output.
  close(out[1]);
  RunResult result;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      // The negative pid addresses the child's whole group. The output read so far is kept, and
      // the exit code becomes 137 if the signal ended the child.
      kill(-pid, SIGKILL);
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    // Covers a timeout and an interrupted poll alike: the loop's head works out the time left and
    // decides.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.out.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = ExitCodeOf(status);
  return result;
}

// ---- XServer ----

XServer::XServer(int width, int height) : FWidth(width), FHeight(height) {
  int fds[2];
  // Made without close-on-exec, unlike the pipe in Run, because Xvfb itself has to write to the
  // descriptor after the exec. Spawn is told to keep that one open.
  if (pipe(fds) != 0) Fail("pipe");
  // Xvfb picks a free display number and writes it to the descriptor.
  FPid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"},
               {}, "", -1, {fds[1]}, true);
  // With only Xvfb holding the write end, a server that dies early ends the read loop at once
  // instead of after 20 seconds.
  close(fds[1]);
  std::string number;
  const auto deadline = Clock::now() + 20s;
  // Only the newline shows that the number is complete: "1" could be the start of "12". "12" and a
  // newline give the display ":12".
  while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char c;
    if (read(fds[0], &c, 1) != 1) break;
    number += c;
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    Fail("Xvfb did not start (is the package xvfb installed? scripts/setup-deps.sh gui)");
  }
  FDisplay = ":" + number.substr(0, number.find('\n'));
  FConnection = XOpenDisplay(FDisplay.c_str());
  if (!FConnection) Fail("cannot connect to " + FDisplay);
  // The handler is set for the whole process, not for this connection alone.
  XSetErrorHandler(&IgnoreErrors);
}

XServer::~XServer() { Stop(); }

void XServer::Stop() {
  // The connection is closed before the server ends, because Xlib exits the process when it finds
  // a connection broken. Clearing it and the pid makes a second call, such as the destructor's, do
  // nothing.
  if (FConnection) XCloseDisplay(Dpy(FConnection));
  FConnection = nullptr;
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    const auto deadline = Clock::now() + 5s;
    // waitpid gives 0 only while the server still runs. It has 5 seconds to end on SIGTERM before
    // it is killed.
    while (waitpid(FPid, nullptr, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
  }
  FPid = -1;
}

void* XServer::Connection() { return FConnection; }

RunResult XServer::Xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv, {{"DISPLAY", FDisplay}});
}

std::vector<Window> XServer::FindWindows(pid_t pid, const std::string& titleRegex) {
  // With --all a window must match both pid and title; xdotool otherwise accepts a match of
  // either.
  std::vector<std::string> args = {"search", "--all", "--onlyvisible"};
  if (pid > 0) args.insert(args.end(), {"--pid", std::to_string(pid)});
  args.insert(args.end(), {"--name", titleRegex});
  const RunResult r = Xdotool(args);
  std::vector<Window> found;
  std::size_t start = 0;
  while (start < r.out.size()) {
    const auto end = r.out.find('\n', start);
    const std::string line = r.out.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // xdotool prints one decimal window id per line. No match leaves the output empty, and so the
    // result.
    if (!line.empty()) found.push_back(std::stoul(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return found;
}

std::optional<Window> XServer::WaitWindow(pid_t pid, const std::string& titleRegex, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Looks at least once, even with a timeout of 0.
  do {
    const auto found = FindWindows(pid, titleRegex);
    if (!found.empty()) return found.front();
    std::this_thread::sleep_for(20ms);
  } while (Clock::now() < deadline);
  return std::nullopt;
}

bool XServer::Exists(Window window) {
  XWindowAttributes a;
  XSync(Dpy(FConnection), False);
  // A window that exists but is not viewable, such as a hidden one, counts as gone, and so
  // WaitGone returns for it as well.
  return XGetWindowAttributes(Dpy(FConnection), window, &a) != 0 && a.map_state == IsViewable;
}

bool XServer::WaitGone(Window window, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  do {
    if (!Exists(window)) return true;
    std::this_thread::sleep_for(20ms);
  } while (Clock::now() < deadline);
  return false;
}

std::string XServer::Title(Window window) {
  return TextProperty(window, "_NET_WM_NAME", 0ms).value_or("");
}

std::optional<std::string> XServer::TextProperty(Window window, const char* name, std::chrono::milliseconds timeout) {
  ::Display* d = Dpy(FConnection);
  const Atom property = XInternAtom(d, name, False);
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so up to 256 KiB are read. Only data in 8-bit units is taken
    // as text; a missing property has format 0 and is asked for again until the deadline.
    if (XGetWindowProperty(d, window, property, 0, 65536, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 8) {
      std::string value(reinterpret_cast<char*>(data), count);
      XFree(data);
      return value;
    }
    if (data) XFree(data);
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
}

XServer::Geometry XServer::GeometryOf(Window window) {
  ::Display* d = Dpy(FConnection);
  XWindowAttributes a{};
  XGetWindowAttributes(d, window, &a);
  int x = 0, y = 0;
  ::Window child;
  // The attributes give a position relative to the parent window, so the window's own corner is
  // translated into root coordinates instead.
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return Geometry{x, y, a.width, a.height};
}

// Each input command ends with a query, a round trip that makes the server
// handle the input before the next command's (another connection) arrives.
// The query asks the root window, which is always there: a query about the
// window under the pointer or holding the focus fails when the click or key
// has just closed that window (an OK button, Return on a message box).
std::string XServer::RoundTrip() const {
  return std::to_string(DefaultRootWindow(Dpy(FConnection)));
}

bool XServer::Click(Window window, int x, int y) {
  return Xdotool({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y), "click", "1",
                  "getwindowname", RoundTrip()})
             .exitCode == 0;
}

void XServer::Focus(Window window) { Xdotool({"windowfocus", "--sync", std::to_string(window)}); }

void XServer::Type(Window window, const std::string& text, int delayMs) {
  Focus(window);
  // "type" takes all remaining arguments as text, so the closing query needs a command of its own.
  // The "--" lets the text begin with a dash.
  Xdotool({"type", "--delay", std::to_string(delayMs), "--", text});
  Xdotool({"getwindowname", RoundTrip()});
}

void XServer::Key(Window window, const std::string& keys, int delayMs) {
  Focus(window);
  std::vector<std::string> args = {"key", "--delay", std::to_string(delayMs)};
  // For "ctrl+a Delete" the first blank is at 6 and gives "ctrl+a"; the second search finds none,
  // so min ends the name at 13, the size. Doubled blanks give no empty key.
  for (std::size_t at = 0; at < keys.size();) {
    const auto end = std::min(keys.find(' ', at), keys.size());
    if (end > at) args.push_back(keys.substr(at, end - at));
    at = end + 1;
  }
  args.insert(args.end(), {"getwindowname", RoundTrip()});
  Xdotool(args);
}

void XServer::RequestClose(Window window) {
  ::Display* d = Dpy(FConnection);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With no event mask the event goes to the client that created the window. It is only a request,
  // which the program may answer with a question; WaitGone tells whether the window closed.
  XSendEvent(d, window, False, NoEventMask, &e);
  XFlush(d);
}

// ---- Screenshot ----

namespace {

uint32_t Be32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The position of the mask's lowest set bit: 0xFF00 gives 8. A mask of 0 gives 0 rather than
// looping forever.
int Shift(uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

}  // namespace

std::vector<std::uint32_t> XServer::Pixels(Window window, int x, int y, int width, int height) {
  std::vector<std::uint32_t> pixels;
  XImage* image = XGetImage(Dpy(FConnection), window, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), XAllPlanes(), ZPixmap);
  if (!image) return pixels;
  const int rs = Shift(static_cast<uint32_t>(image->red_mask)), gs = Shift(static_cast<uint32_t>(image->green_mask)),
            bs = Shift(static_cast<uint32_t>(image->blue_mask));
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const unsigned long p = XGetPixel(image, column, row);
      // Each channel is moved down by its own mask and then to its fixed place, so the result does
      // not depend on the server's channel order. This takes channels of 8 bits.
      pixels.push_back(static_cast<std::uint32_t>(((p & image->red_mask) >> rs) << 16 |
                                                  ((p & image->green_mask) >> gs) << 8 |
                                                  (p & image->blue_mask) >> bs));
    }
  XDestroyImage(image);
  return pixels;
}

std::vector<std::uint32_t> XServer::SettledPixels(Window window, int x, int y, int width, int height,
                                                  std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::vector<std::uint32_t> last = Pixels(window, x, y, width, height);
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
    std::vector<std::uint32_t> now = Pixels(window, x, y, width, height);
    // Two failed reads are equal as well, both being empty, and must not pass for a settled
    // picture.
    if (!now.empty() && now == last) return now;
    last = std::move(now);
  }
  return {};
}

Screenshot::Screenshot(XServer& x, Window window, const std::string& file) {
  const RunResult r = Run({"xwd", "-silent", "-id", std::to_string(window), "-out", file}, {{"DISPLAY", x.Display()}});
  if (r.exitCode != 0) Fail("xwd failed");
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 100) Fail("xwd wrote no picture");
  // The XWD header: 25 big-endian 32-bit fields.
  const auto field = [&](int i) { return Be32(data.data() + 4 * i); };
  const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
  const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12);
  const uint32_t redMask = field(14), greenMask = field(15), blueMask = field(16), colors = field(19);
  if (bitsPerPixel != 32 && bitsPerPixel != 24) Fail("unexpected xwd pixel format");
  // The pixels follow the header and a colour table of 12 bytes an entry: a header of 107 bytes
  // and 256 colours put them at 107 + 3072 = 3179.
  const std::size_t pixels = headerSize + std::size_t{colors} * 12;
  if (data.size() < pixels + std::size_t{bytesPerLine} * height) Fail("xwd picture cut short");
  FWidth = static_cast<int>(width);
  FHeight = static_cast<int>(height);
  FGray.resize(std::size_t{width} * height);
  const std::size_t step = bitsPerPixel / 8;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t xx = 0; xx < width; ++xx) {
      // Rows are bytesPerLine apart, which may be more than width * step because of padding.
      const unsigned char* p = data.data() + pixels + std::size_t{y} * bytesPerLine + xx * step;
      uint32_t v = 0;
      // Byte order 0 means lowest byte first: 56 34 12 00 (hex) becomes 0x123456.
      for (std::size_t b = 0; b < step; ++b)
        v |= byteOrder == 0 ? uint32_t(p[b]) << (8 * b) : uint32_t(p[b]) << (8 * (step - 1 - b));
      const uint32_t red = (v & redMask) >> Shift(redMask), green = (v & greenMask) >> Shift(greenMask),
                     blue = (v & blueMask) >> Shift(blueMask);
      // The weights add up to 100, so white stays 255. Pure red gives 76 and pure green 150, so at
      // the default threshold of Strokes red is dark and green is not.
      FGray[std::size_t{y} * width + xx] = static_cast<unsigned char>((red * 30 + green * 59 + blue * 11) / 100);
    }
  }
}

int Screenshot::Brightness(int x, int y) const {
  // Outside the picture all is white, so a rectangle reaching over the edge finds no strokes
  // there.
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 255;
  return FGray[static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) + static_cast<std::size_t>(x)];
}

std::vector<Screenshot::Stroke> Screenshot::Strokes(int left, int top, int right, int bottom, int threshold) const {
  std::vector<Stroke> strokes;
  const int w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return strokes;
  std::vector<int> seen(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  const auto dark = [&](int x, int y) { return Brightness(left + x, top + y) < threshold; };
  std::vector<std::pair<int, int>> stack, pixels;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!dark(x, y) || seen[static_cast<std::size_t>(y * w + x)]) continue;
      // A flood fill with a stack of its own instead of recursion. Pixels are marked as seen when
      // pushed, not when popped, so none is pushed twice by different neighbours.
      stack.push_back({x, y});
      pixels.clear();
      seen[static_cast<std::size_t>(y * w + x)] = 1;
      Stroke s{x, y, x + 1, y + 1, false};
      while (!stack.empty()) {
        const auto [cx, cy] = stack.back();
        stack.pop_back();
        pixels.push_back({cx, cy});
        s.left = std::min(s.left, cx);
        s.top = std::min(s.top, cy);
        s.right = std::max(s.right, cx + 1);
        s.bottom = std::max(s.bottom, cy + 1);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = cx + dx, ny = cy + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            if (seen[static_cast<std::size_t>(ny * w + nx)] || !dark(nx, ny)) continue;
            seen[static_cast<std::size_t>(ny * w + nx)] = 1;
            stack.push_back({nx, ny});
          }
      }
      // In a box less than 5 pixels wide or high no pixel lies more than 1 away from both sides,
      // so every dot would pass the test below.
      const bool big = s.right - s.left >= 6 && s.bottom - s.top >= 6;
      s.hollowBox = big;
      for (const auto& [px, py] : pixels)
        if (px - s.left > 1 && s.right - 1 - px > 1 && py - s.top > 1 && s.bottom - 1 - py > 1) s.hollowBox = false;
      // Until here the coordinates count from the rectangle's corner; the caller gets them in the
      // screenshot's.
      s.left += left;
      s.right += left;
      s.top += top;
      s.bottom += top;
      strokes.push_back(s);
    }
  }
  return strokes;
}

}  // namespace xtest
