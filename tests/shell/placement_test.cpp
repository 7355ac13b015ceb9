/*
 * Restores and stores window placements through a registry file in a test folder, with a plain
 * struct in place of a real window. A restore calls the form's setters, whose log shows which
 * values were applied and in what order; a store reads the getters, and the file's text is then
 * compared whole. Each test sets up its RegistryFolder before the calls that read or write it. The
 * later tests hold the lock, block the folder or forbid file growth, and expect both calls to give
 * up quietly with the old state intact.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../classes/registry_fixture.h"
#include "backends/headless/headless.h"
#include "classes/registry.h"
#include "shell/placement.h"

namespace {

// A stand-in with the members a form has, logging every change.
struct TestForm {
  enum class TPosition { poDesigned, poScreenCenter };
  // Four different values, so that a mix-up shows in the file, where 200, 300 and 400 appear as
  // c8, 12c and 190.
  int FTop = 100, FLeft = 200, FWidth = 300, FHeight = 400;
  // Starts centred, so a form still centred after a restore shows that the restore did not finish.
  TPosition FPosition = TPosition::poScreenCenter;
  std::vector<std::string> Log;

  int Top() const { return FTop; }
  int Left() const { return FLeft; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  TPosition Position() const { return FPosition; }
  // Logs every call, even one that sets the value already there. Tests that assign the F fields
  // directly leave no entry.
  void SetTop(int v) { FTop = v; Log.push_back("Top=" + std::to_string(v)); }
  void SetLeft(int v) { FLeft = v; Log.push_back("Left=" + std::to_string(v)); }
  void SetWidth(int v) { FWidth = v; Log.push_back("Width=" + std::to_string(v)); }
  void SetHeight(int v) { FHeight = v; Log.push_back("Height=" + std::to_string(v)); }
  void SetPosition(TPosition p) {
    FPosition = p;
    Log.push_back(p == TPosition::poDesigned ? "poDesigned" : "poScreenCenter");
  }
};

using Log = std::vector<std::string>;
const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
const std::string kUnit1 = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TARVOSEL\\UNIT1]\n";

// Values are applied in the order Top, Left, Width, Height, whatever their order in the file, and
// poDesigned comes last, after all four. A missing or wrongly typed value ends the pass: with
// Width stored as a string, the valid Height after it is not applied either.
TEST(RestorePlacement, ReadsAndAppliesInOrderAndStopsAtTheFirstFailure) {
  const struct { const char* what; const char* text; Log log; } cases[] = {
      {"no registry file", nullptr, {}},
      {"no key", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TARVOSEL\\Aboutman]\n\"Top\"=dword:00000001\n", {}},
      {"only Top and Left", "\"Top\"=dword:0000000a\n\"Left\"=dword:00000014\n", {"Top=10", "Left=20"}},
      {"Width as a string",
       "\"Top\"=dword:0000000a\n\"Left\"=dword:00000014\n\"Width\"=\"640\"\n\"Height\"=dword:000001e0\n",
       {"Top=10", "Left=20"}},
      {"no Top", "\"Left\"=dword:00000014\n\"Width\"=dword:00000280\n", {}},
      {"all four, in another order in the file",
       "\"Height\"=dword:000001e0\n\"Width\"=dword:00000280\n\"Left\"=dword:ffffff9c\n\"Top\"=dword:0000000a\n",
       {"Top=10", "Left=-100", "Width=640", "Height=480", "poDesigned"}},
  };
  for (const auto& c : cases) {
    RegistryFolder store;
    // Text starting with a bracket brings its own key line; other text is put under UNIT1. A null
    // text writes no file at all.
    if (c.text) store.SetText(c.text[0] == '[' ? kHeader + c.text : kHeader + kUnit1 + c.text);
    TestForm form;
    RestoreFormPlacement(form, "UNIT1");
    EXPECT_EQ(form.Log, c.log) << c.what;
    const bool designed = !c.log.empty() && c.log.back() == "poDesigned";
    EXPECT_EQ(form.Position(), designed ? TestForm::TPosition::poDesigned : TestForm::TPosition::poScreenCenter)
        << c.what;
    // Two entries mean that the position was applied and the size was not.
    if (c.log.size() == 2) {  // the designed size is kept
      EXPECT_EQ(form.Width(), 300) << c.what;
      EXPECT_EQ(form.Height(), 400) << c.what;
    }
  }
}

// The cast gives the two's complement digits that the file uses for negative numbers: -20 becomes
// ffffffec.
std::string Dword(int32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<uint32_t>(v));
  return text;
}

std::string PlacementValues(int32_t top, int32_t left, int32_t width, int32_t height) {
  return "\"Top\"=dword:" + Dword(top) + "\n\"Left\"=dword:" + Dword(left) + "\n\"Width\"=dword:" + Dword(width) +
         "\n\"Height\"=dword:" + Dword(height) + "\n";
}

// The expected numbers keep 32 pixels of the window on the screen. On 800 x 600 the largest Top is
// 600 - 32 = 568 and Left stays within 768 either way. Width depends on the Left already held: at
// -500, a width of 600 reaches 100 and stands, while 300 would end at -200 and is raised to 532,
// which ends at 32.
TEST(RestorePlacement, ValuesAreHeldToTheScreenBeforeTheyAreApplied) {
  struct Screen { int width, height; };
  // The stored values are in the order top, left, width, height. A screen width of 0 means that no
  // widget set is installed for the case.
  const struct { const char* what; Screen screen; int32_t stored[4]; Log log; } cases[] = {
      {"a sane placement stays", {800, 600}, {10, -20, 640, 480}, {"Top=10", "Left=-20", "Width=640", "Height=480"}},
      {"sizes beyond X's 16 bits", {800, 600}, {10, 20, 65536, 65536}, {"Top=10", "Left=20", "Width=800", "Height=600"}},
      {"no size", {800, 600}, {10, 20, 0, 0}, {"Top=10", "Left=20", "Width=120", "Height=60"}},
      {"negative sizes", {800, 600}, {10, 20, -1, -640}, {"Top=10", "Left=20", "Width=120", "Height=60"}},
      {"the largest values", {800, 600}, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
       {"Top=568", "Left=768", "Width=800", "Height=600"}},
      {"the smallest values", {800, 600}, {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
       {"Top=0", "Left=-768", "Width=800", "Height=60"}},
      {"far off the left, wide enough to reach back", {800, 600}, {10, -500, 600, 400},
       {"Top=10", "Left=-500", "Width=600", "Height=400"}},
      {"far off the left, too narrow", {800, 600}, {10, -500, 300, 400},
       {"Top=10", "Left=-500", "Width=532", "Height=400"}},
      {"no widget set: a 1024 x 768 screen", {0, 0}, {INT32_MAX, -1, 65536, 65536},
       {"Top=736", "Left=-1", "Width=1024", "Height=768"}},
  };
  for (const auto& c : cases) {
    if (c.screen.width) headless::Install().SetScreenSize(c.screen.width, c.screen.height);
    RegistryFolder store;
    store.SetText(kHeader + kUnit1 + PlacementValues(c.stored[0], c.stored[1], c.stored[2], c.stored[3]));
    TestForm form;
    RestoreFormPlacement(form, "UNIT1");
    Log expected = c.log;
    // Every row stores four readable values, so each restore runs to its end.
    expected.push_back("poDesigned");
    EXPECT_EQ(form.Log, expected) << c.what;
    // Removes the widget set so that its screen size does not carry over into the next case, above
    // all the last one, which needs none.
    InstallWidgetSet(nullptr);
  }
}

TEST(RestorePlacement, ADamagedFileLeavesTheWindowCentred) {
  RegistryFolder store;
  const auto garbage = testsupport::PatternBytes(3000, 5);
  // The damage starts in the middle of Left's digits, so Top, on the line before, can still be
  // read.
  store.SetText(kHeader + kUnit1 + "\"Top\"=dword:0000000a\n\"Left\"=dword:0000" + std::string(garbage.begin(), garbage.end()));
  TestForm form;
  RestoreFormPlacement(form, "UNIT1");
  EXPECT_EQ(form.Log, (Log{"Top=10"}));
  EXPECT_EQ(form.Position(), TestForm::TPosition::poScreenCenter);

  // Closing stores a clean file that the next start reads whole.
  StoreFormPlacement(form, "UNIT1");
  // Left is c8, the form's own 200, because the broken value was not applied. The garbage is gone
  // from the file, as the whole text is compared.
  EXPECT_EQ(store.Text(), kHeader + kUnit1 +
                              "\"Top\"=dword:0000000a\n\"Left\"=dword:000000c8\n"
                              "\"Width\"=dword:0000012c\n\"Height\"=dword:00000190\n");
  TestForm next;
  RestoreFormPlacement(next, "UNIT1");
  EXPECT_EQ(next.Log, (Log{"Top=10", "Left=200", "Width=300", "Height=400", "poDesigned"}));
}

// Another process holds the store's lock (here a second open of the lock
// file, which flock sets against the store's own).
TEST(PlacementFault, AHeldStoreCostsAPassAboutASecondAndLeavesTheWindowCentred) {
  using Clock = std::chrono::steady_clock;
  RegistryFolder store;
  store.SetText(kHeader + kUnit1 + PlacementValues(10, 20, 640, 480));
  const std::string before = store.Text();
  // O_CREAT because the lock file need not exist yet.
  const int lock = ::open(store.dir.file("state/saveedit/registry.reg.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);

  TestForm form;
  auto start = Clock::now();
  RestoreFormPlacement(form, "UNIT1");
  // Twice the expected second, which leaves room for a slow machine while still catching a wait
  // without end.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
  EXPECT_TRUE(form.Log.empty());
  EXPECT_EQ(form.Position(), TestForm::TPosition::poScreenCenter);

  // Differs from the stored 10, so a store that got past the lock would change the file and fail
  // the comparison below.
  form.FTop = 77;
  start = Clock::now();
  StoreFormPlacement(form, "UNIT1");
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
  EXPECT_EQ(store.Text(), before);

  ::close(lock);
  // Closing the descriptor released the lock, so the same file now restores in full: the earlier
  // failure left nothing behind.
  TestForm next;
  RestoreFormPlacement(next, "UNIT1");
  EXPECT_EQ(next.Log, (Log{"Top=10", "Left=20", "Width=640", "Height=480", "poDesigned"}));
}

TEST(StorePlacement, FirstCloseCreatesTheKeyAndKeepsOtherWindows) {
  RegistryFolder store;
  TestForm about;
  // A negative value has to survive as well: -5 is written as fffffffb.
  about.FTop = -5;
  StoreFormPlacement(about, "Aboutman");
  TestForm form;
  form.FWidth = 640;
  StoreFormPlacement(form, "UNIT1");
  form.FTop = 1;
  StoreFormPlacement(form, "UNIT1");  // a second close rewrites the values in place
  // The keys stand in the order they were first stored, with a blank line between them. The last
  // store changes Top to 1 without adding a second line, and Aboutman's values stay untouched.
  EXPECT_EQ(store.Text(), kHeader +
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TARVOSEL\\Aboutman]\n"
                              "\"Top\"=dword:fffffffb\n\"Left\"=dword:000000c8\n"
                              "\"Width\"=dword:0000012c\n\"Height\"=dword:00000190\n"
                              "\n" + kUnit1 +
                              "\"Top\"=dword:00000001\n\"Left\"=dword:000000c8\n"
                              "\"Width\"=dword:00000280\n\"Height\"=dword:00000190\n");
  EXPECT_TRUE(form.Log.empty());  // storing reads the window only
}

TEST(StorePlacement, AStoreThatCannotBeWrittenIsIgnored) {
  RegistryFolder store;
  // The state folder lies below a regular file: nothing can be created.
  testsupport::WriteFile(store.dir.file("file"), {1});
  // A path component that is a regular file makes creation fail for root too, which a folder
  // without write permission would not.
  testsupport::ScopedEnv state("XDG_STATE_HOME", store.dir.file("file/state").c_str());
  TestForm form;
  EXPECT_NO_THROW(StoreFormPlacement(form, "UNIT1"));
  EXPECT_NO_THROW(RestoreFormPlacement(form, "UNIT1"));
  EXPECT_TRUE(form.Log.empty());
}

TEST(StorePlacement, AFullDiskIsIgnoredAndKeepsTheOldPlacement) {
  RegistryFolder store;
  TestForm form;
  StoreFormPlacement(form, "UNIT1");
  const std::string before = store.Text();
  // The file size limit set below covers a whole process, and a lowered hard limit cannot be
  // raised again without privilege, so a child takes it on and the parent stays able to write.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // With a limit of 0, a write that would make a regular file grow fails. SIGXFSZ is ignored
    // first, since its default action would kill the child before the error could be returned.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &none);
    TestForm moved;
    moved.FTop = 7;
    // One store changes an existing key and the next would add a new one, so both ways of writing
    // meet the error.
    StoreFormPlacement(moved, "UNIT1");
    StoreFormPlacement(moved, "Aboutman");
    ::_exit(0);  // reached: the failure did not escape
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The parent reads the file after the child has ended: a failed write must not have truncated or
  // replaced it.
  EXPECT_EQ(store.Text(), before);
}

}  // namespace
