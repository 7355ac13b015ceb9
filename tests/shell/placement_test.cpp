#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../classes/registry_fixture.h"
#include "classes/registry.h"
#include "shell/placement.h"

namespace {

// A stand-in with the members a form has, logging every change.
struct TestForm {
  enum class TPosition { poDesigned, poScreenCenter };
  int FTop = 100, FLeft = 200, FWidth = 300, FHeight = 400;
  TPosition FPosition = TPosition::poScreenCenter;
  std::vector<std::string> Log;

  int Top() const { return FTop; }
  int Left() const { return FLeft; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  TPosition Position() const { return FPosition; }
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
    if (c.text) store.SetText(c.text[0] == '[' ? kHeader + c.text : kHeader + kUnit1 + c.text);
    TestForm form;
    RestoreFormPlacement(form, "UNIT1");
    EXPECT_EQ(form.Log, c.log) << c.what;
    const bool designed = !c.log.empty() && c.log.back() == "poDesigned";
    EXPECT_EQ(form.Position(), designed ? TestForm::TPosition::poDesigned : TestForm::TPosition::poScreenCenter)
        << c.what;
    if (c.log.size() == 2) {  // the designed size is kept
      EXPECT_EQ(form.Width(), 300) << c.what;
      EXPECT_EQ(form.Height(), 400) << c.what;
    }
  }
}

TEST(RestorePlacement, ADamagedFileLeavesTheWindowCentred) {
  RegistryFolder store;
  const auto garbage = testsupport::PatternBytes(3000, 5);
  store.SetText(kHeader + kUnit1 + "\"Top\"=dword:0000000a\n\"Left\"=dword:0000" + std::string(garbage.begin(), garbage.end()));
  TestForm form;
  RestoreFormPlacement(form, "UNIT1");
  EXPECT_EQ(form.Log, (Log{"Top=10"}));
  EXPECT_EQ(form.Position(), TestForm::TPosition::poScreenCenter);

  // Closing stores a clean file that the next start reads whole.
  StoreFormPlacement(form, "UNIT1");
  EXPECT_EQ(store.Text(), kHeader + kUnit1 +
                              "\"Top\"=dword:0000000a\n\"Left\"=dword:000000c8\n"
                              "\"Width\"=dword:0000012c\n\"Height\"=dword:00000190\n");
  TestForm next;
  RestoreFormPlacement(next, "UNIT1");
  EXPECT_EQ(next.Log, (Log{"Top=10", "Left=200", "Width=300", "Height=400", "poDesigned"}));
}

TEST(StorePlacement, FirstCloseCreatesTheKeyAndKeepsOtherWindows) {
  RegistryFolder store;
  TestForm about;
  about.FTop = -5;
  StoreFormPlacement(about, "Aboutman");
  TestForm form;
  form.FWidth = 640;
  StoreFormPlacement(form, "UNIT1");
  form.FTop = 1;
  StoreFormPlacement(form, "UNIT1");  // a second close rewrites the values in place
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
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &none);
    TestForm moved;
    moved.FTop = 7;
    StoreFormPlacement(moved, "UNIT1");
    StoreFormPlacement(moved, "Aboutman");
    ::_exit(0);  // reached: the failure did not escape
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(store.Text(), before);
}

}  // namespace
