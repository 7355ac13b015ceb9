#pragma once
// What the window tests need around the real program: their own X server,
// processes started with a private environment, xdotool to act as the user,
// and a look at windows, their properties and their pixels.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace xtest {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Window = unsigned long;

// A process started by a test, killed at the end if still running.
class Process {
public:
  Process() = default;
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          const std::string& cwd = "");
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  ~Process();

  pid_t Pid() const noexcept { return FPid; }
  bool Running();
  // The exit code, or nullopt if the process is still running at Timeout;
  // a process killed by a signal gives 128 + the signal.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  void Kill(int signal);

private:
  pid_t FPid = -1;
  std::optional<int> FExit;
};

// Runs a command to its end (killed at Timeout) and returns its output.
struct RunResult {
  int exitCode = -1;
  std::string out;
};
RunResult Run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
              std::chrono::milliseconds timeout = 20s);

// An Xvfb of its own on a free display number, for one test.
class XServer {
public:
  XServer(int width = 1024, int height = 768);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& Display() const noexcept { return FDisplay; }
  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }

  // xdotool with these arguments; its output.
  RunResult Xdotool(const std::vector<std::string>& args);
  // The visible windows of Pid whose title matches the regular expression
  // (xdotool's: case does not count); with Pid 0 those of any program.
  std::vector<Window> FindWindows(pid_t pid, const std::string& titleRegex);
  // Waits for such a window; nullopt at Timeout.
  std::optional<Window> WaitWindow(pid_t pid, const std::string& titleRegex, std::chrono::milliseconds timeout = 15s);
  bool WaitGone(Window window, std::chrono::milliseconds timeout = 15s);
  bool Exists(Window window);

  std::string Title(Window window);
  // A UTF8_STRING property, polled for until it is there (or Timeout).
  std::optional<std::string> TextProperty(Window window, const char* name, std::chrono::milliseconds timeout = 5s);
  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
  };
  Geometry GeometryOf(Window window);

  // The pixels of a rectangle inside Window as 0xRRGGBB, row by row; empty
  // when the window cannot be read.
  std::vector<std::uint32_t> Pixels(Window window, int x, int y, int width, int height);
  // The same once two pictures of the rectangle taken 100 ms apart agree
  // (the window has been drawn, nothing in it moves); empty at Timeout.
  std::vector<std::uint32_t> SettledPixels(Window window, int x, int y, int width, int height,
                                           std::chrono::milliseconds timeout = 10s);

  // A click at (x, y) inside Window; false when xdotool failed.
  bool Click(Window window, int x, int y);
  // Gives Window the keyboard focus (there is no window manager).
  void Focus(Window window);
  // Text typed, and Keys pressed (xdotool's key names, separated by
  // spaces), DelayMs apart, into Window.
  void Type(Window window, const std::string& text, int delayMs = 8);
  void Key(Window window, const std::string& keys, int delayMs = 8);
  // The window manager's close request (the close box).
  void RequestClose(Window window);

  // Ends the server, as when a session ends under its programs; nothing
  // above may be used after it.
  void Stop();

private:
  void* Connection();
  // The root window, as xdotool names it: what the query after each input
  // command asks about.
  std::string RoundTrip() const;
  int FWidth, FHeight;
  pid_t FPid = -1;
  std::string FDisplay;
  void* FConnection = nullptr;
};

// A screenshot of a window, taken with xwd.
class Screenshot {
public:
  Screenshot(XServer& x, Window window, const std::string& file);
  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }
  // 0 (black) to 255 (white).
  int Brightness(int x, int y) const;
  // The separate strokes (8-connected groups of dark pixels) in the
  // rectangle. A line of real Japanese glyphs has at least one per
  // character; a face without those glyphs draws one empty box each.
  struct Stroke {
    int left, top, right, bottom;  // bounding box, right and bottom exclusive
    bool hollowBox;                // all of it on the edge of its box, as an empty box is
  };
  std::vector<Stroke> Strokes(int left, int top, int right, int bottom, int threshold = 110) const;

private:
  int FWidth = 0, FHeight = 0;
  std::vector<unsigned char> FGray;
};

}  // namespace xtest
