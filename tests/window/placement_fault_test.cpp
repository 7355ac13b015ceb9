// The real program on its own X server with a hostile placement store: values
// no window can have, under the editor's key and the about box's, and a store
// whose lock another process holds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>

#include "support/tempdir.h"
#include "support/xsession.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xtest::Clock;
using xtest::Process;
using xtest::Window;

constexpr int kScreenW = 1024, kScreenH = 768;
// The editor's about button, 137 x 25 at (384, 176) of its client area.
constexpr int kAboutX = 384 + 68, kAboutY = 176 + 12;

struct Placement {
  int32_t top, left, width, height;
};

std::string Key(const std::string& unit, const Placement& p) {
  char text[512];
  std::snprintf(text, sizeof text,
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TARVOSEL\\%s]\n\"Top\"=dword:%08x\n\"Left\"=dword:%08x\n"
                "\"Width\"=dword:%08x\n\"Height\"=dword:%08x\n\n",
                unit.c_str(), static_cast<uint32_t>(p.top), static_cast<uint32_t>(p.left),
                static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height));
  return text;
}

class PlacementFault : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* sub : {"state/saveedit", "run", "home"}) fs::create_directories(dir.path() / sub);
    fs::permissions(dir.path() / "run", fs::perms::owner_all);
  }

  std::string Registry() const { return dir.file("state/saveedit/registry.reg"); }
  void SetRegistry(const std::string& keys) const {
    const std::string text = "Windows Registry Editor Version 5.00\n\n" + keys;
    testsupport::WriteFile(Registry(), testsupport::Bytes(text.begin(), text.end()));
  }
  std::string RegistryText() const {
    const auto bytes = testsupport::ReadFile(Registry());
    return std::string(bytes.begin(), bytes.end());
  }
  // The values stored under the unit's key, if all four are there.
  std::optional<Placement> Stored(const std::string& unit) const {
    const std::string text = RegistryText();
    const auto key = text.find("\\" + unit + "]\n");
    if (key == std::string::npos) return std::nullopt;
    const std::regex values("\"Top\"=dword:(\\w{8})\n\"Left\"=dword:(\\w{8})\n\"Width\"=dword:(\\w{8})\n"
                            "\"Height\"=dword:(\\w{8})\n");
    std::smatch m;
    const std::string rest = text.substr(key);
    if (!std::regex_search(rest, m, values)) return std::nullopt;
    const auto v = [&](int i) { return static_cast<int32_t>(std::stoul(m[i].str(), nullptr, 16)); };
    return Placement{v(1), v(2), v(3), v(4)};
  }

  Process Start() {
    return Process({SAVEEDIT_EXE}, {{"DISPLAY", x.Display()},
                                    {"XDG_STATE_HOME", dir.file("state")},
                                    {"XDG_RUNTIME_DIR", dir.file("run")},
                                    {"HOME", dir.file("home")}});
  }

  // A window that the user can see and take: no larger than the screen, at
  // least a little of it on the screen, its top edge inside.
  static void ExpectOnScreen(const xtest::XServer::Geometry& g, const std::string& what) {
    EXPECT_GT(g.width, 1) << what;
    EXPECT_GT(g.height, 1) << what;
    EXPECT_LE(g.width, kScreenW) << what;
    EXPECT_LE(g.height, kScreenH) << what;
    EXPECT_LT(g.x, kScreenW) << what;
    EXPECT_GT(g.x + g.width, 0) << what;
    EXPECT_GE(g.y, 0) << what;
    EXPECT_LT(g.y, kScreenH) << what;
  }
  static void ExpectSane(const std::optional<Placement>& p, const std::string& what) {
    ASSERT_TRUE(p) << what;
    EXPECT_TRUE(p->width > 1 && p->width <= kScreenW && p->height > 1 && p->height <= kScreenH)
        << what << ": stored " << p->width << " x " << p->height;
  }

  xtest::XServer x{kScreenW, kScreenH};
  testsupport::TempDir dir;
};

const struct {
  const char* what;
  Placement stored;
} kDamaged[] = {
    {"sizes beyond 16 bits", {10, 20, 65536, 65536}},
    {"no size", {10, 20, 0, 0}},
    {"the largest values", {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}},
    {"the smallest values", {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}},
    {"around 2^31", {-5, 100, INT32_MAX - 3, INT32_MIN + 3}},
};

TEST_F(PlacementFault, TheEditorStartsOnTheScreenWhateverTheStoredValues) {
  for (const auto& c : kDamaged) {
    SetRegistry(Key("UNIT1", c.stored));
    Process p = Start();
    const auto w = x.WaitWindow(p.Pid(), "^ヴェルノア$");
    ASSERT_TRUE(w) << c.what << ": no editor window, exit " << p.Wait(2s).value_or(-1);
    ExpectOnScreen(x.GeometryOf(*w), c.what);

    // Closing stores what the window has: the next start reads sane values.
    x.RequestClose(*w);
    EXPECT_EQ(p.Wait(10s), 0) << c.what;
    ExpectSane(Stored("UNIT1"), c.what);
  }
}

TEST_F(PlacementFault, TheAboutBoxOpensOnTheScreenAndTheEditorKeepsRunning) {
  for (const auto& c : kDamaged) {
    SetRegistry(Key("Aboutman", c.stored));
    Process p = Start();
    const auto editor = x.WaitWindow(p.Pid(), "^ヴェルノア$");
    ASSERT_TRUE(editor) << c.what;
    x.Click(*editor, kAboutX, kAboutY);
    const auto box = x.WaitWindow(p.Pid(), "^About\\.\\.\\.$");
    ASSERT_TRUE(box) << c.what << ": no about box, exit " << p.Wait(2s).value_or(-1);
    ExpectOnScreen(x.GeometryOf(*box), c.what);

    x.Key(*box, "Escape");  // OK is also the cancel button; the box may be too small to show it
    EXPECT_TRUE(x.WaitGone(*box)) << c.what;
    EXPECT_TRUE(p.Running()) << c.what;
    ExpectSane(Stored("Aboutman"), c.what);
    x.RequestClose(*editor);
    EXPECT_EQ(p.Wait(10s), 0) << c.what;
  }
}

// Another process holds registry.reg.lock (the test itself, through an open
// of its own). The editor waits about a second at start and at close, comes
// up centred instead of at the stored place, and stores nothing.
TEST_F(PlacementFault, AHeldStoreCostsAboutASecondAtStartAndAtClose) {
  SetRegistry(Key("UNIT1", {10, 20, 600, 400}));
  struct Times {
    Clock::duration start, close;
    xtest::XServer::Geometry at;
  };
  const auto run = [&](const char* what) {
    Times t{};
    const auto begin = Clock::now();
    Process p = Start();
    const auto w = x.WaitWindow(p.Pid(), "^ヴェルノア$", 40s);
    if (!w) {
      ADD_FAILURE() << what << ": no editor window";
      return t;
    }
    t.start = Clock::now() - begin;
    t.at = x.GeometryOf(*w);
    const auto closing = Clock::now();
    x.RequestClose(*w);
    EXPECT_EQ(p.Wait(40s), 0) << what;
    t.close = Clock::now() - closing;
    return t;
  };
  const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };

  const Times free = run("free store");
  EXPECT_EQ(free.at.x, 20 + 4);  // where the store put it, inside the frame
  EXPECT_EQ(free.at.y, 10 + 23);
  const std::string before = RegistryText();

  const int lock = ::open(dir.file("state/saveedit/registry.reg.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const Times held = run("held store");
  ::close(lock);

  std::printf("start %lld ms, close %lld ms; with the store held: start %lld ms, close %lld ms\n",
              static_cast<long long>(ms(free.start)), static_cast<long long>(ms(free.close)),
              static_cast<long long>(ms(held.start)), static_cast<long long>(ms(held.close)));
  EXPECT_LT(held.start, free.start + 2s);
  EXPECT_LT(held.close, free.close + 2s);
  EXPECT_EQ(held.at.x, (kScreenW - 547) / 2 + 4);  // centred in its designed size
  EXPECT_EQ(held.at.y, (kScreenH - 377) / 2 + 23);
  EXPECT_EQ(held.at.width, 539);
  EXPECT_EQ(RegistryText(), before);
}

}  // namespace
