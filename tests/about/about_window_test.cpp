// The about box in the real program on its own X server, driven with xdotool
// as a user would: the credits scroll over the background picture, and the
// box opens again where the user last moved it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "forms/forms.h"
#include "forms/graphics.h"
#include "support/tempdir.h"
#include "support/xsession.h"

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

using xtest::Window;

bool HasTool(const char* name) {
  return xtest::Run({"sh", "-c", std::string("command -v ") + name}, {}, 5s).exitCode == 0;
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

// An RGB picture, one TColor per pixel.
struct Shot {
  int w = 0, h = 0;
  std::vector<TColor> pixels;
  TColor at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]; }
};

class AboutWindow : public ::testing::Test {
protected:
  testsupport::TempDir dir;
  std::optional<xtest::XServer> server;  // started once the tools are known to be there
  xtest::Process program;

  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      ASSERT_TRUE(HasTool(tool)) << tool << " is missing (scripts/setup-deps.sh gui)";
    for (const char* sub : {"state", "run", "home"}) fs::create_directory(dir.path() / sub);
    fs::permissions(dir.path() / "run", fs::perms::owner_all);
    background.LoadFromFile(SAVEEDIT_ABOUT_BACKGROUND);
    ASSERT_EQ(background.Width(), kViewW);
    ASSERT_EQ(background.Height(), kViewH);

    server.emplace();
    program = xtest::Process({SAVEEDIT_EXE}, {{"DISPLAY", server->Display()},
                                              {"XDG_STATE_HOME", dir.file("state")},
                                              {"XDG_RUNTIME_DIR", dir.file("run")},
                                              {"HOME", dir.file("home")}});
    editor = FindWindow(kEditorTitle);
    ASSERT_NE(editor, 0u) << "the editor window did not appear";
  }

  // The first visible window of the program whose title matches Pattern,
  // waiting for it up to ten seconds; 0 when none came.
  Window FindWindow(const std::string& pattern) { return server->WaitWindow(program.Pid(), pattern, 10s).value_or(0); }

  bool WindowShown(const std::string& pattern) { return !server->FindWindows(program.Pid(), pattern).empty(); }

  void Click(Window window, int x, int y) { ASSERT_TRUE(server->Click(window, x, y)); }

  Window OpenAboutBox() {
    Click(editor, kAboutX, kAboutY);
    return FindWindow(kBoxTitle);
  }

  void CloseWithOk(Window box) {
    Click(box, kOkX, kOkY);
    EXPECT_TRUE(WaitFor([&] { return !WindowShown(kBoxTitle); }, 5s)) << "OK did not close the about box";
  }

  // The paint box as it is on the screen.
  Shot GrabView(Window box) {
    Shot shot;
    const std::vector<std::uint32_t> rgb = server->Pixels(box, kViewX, kViewY, kViewW, kViewH);
    if (rgb.empty()) return shot;
    shot.w = kViewW;
    shot.h = kViewH;
    for (const std::uint32_t p : rgb) shot.pixels.push_back(RGB(p >> 16 & 0xff, p >> 8 & 0xff, p & 0xff));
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
  ASSERT_TRUE(WaitFor([&] { return server->Exists(box); }, 5s));
  xtest::XServer::Geometry g = server->GeometryOf(box);
  EXPECT_EQ(g.x, (1024 - outerW) / 2 + frame.Left);
  EXPECT_EQ(g.y, (768 - outerH) / 2 + frame.Top);

  // Without a window manager the move is the window's own; the backend
  // reports it to the form, which stores it when the box closes.
  constexpr int kMovedX = 100, kMovedY = 80;
  ASSERT_EQ(
      server->Xdotool({"windowmove", std::to_string(box), std::to_string(kMovedX), std::to_string(kMovedY)}).exitCode,
      0);
  ASSERT_TRUE(WaitFor(
      [&] {
        g = server->GeometryOf(box);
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
  ASSERT_TRUE(WaitFor([&] { return server->Exists(again); }, 5s));
  g = server->GeometryOf(again);
  EXPECT_EQ(g.x, kMovedX);
  EXPECT_EQ(g.y, kMovedY);
  EXPECT_EQ(g.width, kBoxW);
  EXPECT_EQ(g.height, kBoxH);
  CloseWithOk(again);
}

}  // namespace
