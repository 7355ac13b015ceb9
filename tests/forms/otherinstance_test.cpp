// One copy holds the single-instance marker until it is gone. Files handed
// over by later starts, through the real channel, reach OnOtherInstance on
// a later turn of the main loop: of a burst only the newest, and while one
// is being opened (its message or question open) at most one more waits;
// none once serving has stopped. The same on POSIX (the lock file, the
// socket served from the loop's descriptor) and on Windows (a named mutex,
// WM_COPYDATA).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <poll.h>

#include <atomic>
#include <thread>
#endif

#include "backends/headless/headless.h"
#include "forms/singleinstance.h"
#include "support/env.h"
#include "sys/handover.h"
#include "support/tempdir.h"

namespace {

// An absolute path of this system.
std::string Absolute(const std::string& name) {
#ifdef _WIN32
  return "C:\\" + name;
#else
  return "/" + name;
#endif
}

class OtherInstances : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
    application.SetAppName("saveedit-test");
    ASSERT_TRUE(instance.Claim());
    ASSERT_TRUE(instance.ServeOtherInstances());
  }

  // A later start hands Path over, waiting Wait milliseconds, and is told
  // whether it was taken.
  bool HandOver(const std::string& path, sys::DWORD wait = sys::DefaultHandOverWaitMs) {
#ifdef _WIN32
    // Sent to a window of this thread, WM_COPYDATA is delivered at once.
    return laterStart.HandOver(AnsiString(path), wait);
#else
    // The sender waits for its answer, which this thread's loop gives.
    std::atomic<bool> done = false, taken = false;
    std::thread sender([&] {
      taken = laterStart.HandOver(AnsiString(path), wait);
      done = true;
    });
    const std::vector<int> watched = ws.WatchedDescriptors();
    while (!done) {
      pollfd p{watched.empty() ? -1 : watched.front(), POLLIN, 0};
      if (poll(&p, 1, 10) > 0) ws.DescriptorReady(p.fd);
    }
    sender.join();
    return taken;
#endif
  }

  testsupport::TempDir runtime;
  testsupport::ScopedEnv env{"XDG_RUNTIME_DIR", runtime.str().c_str()};
  TApplication application;
  headless::THeadlessWidgetSet& ws = headless::Install();
  TSingleInstance instance{"AppMutex"};
  // What a later start of the program makes of the same name.
  TSingleInstance laterStart{"AppMutex"};
};

TEST_F(OtherInstances, OfABurstOnlyTheNewestIsOpenedAndOneWaitsWhileItIsBusy) {
  std::vector<std::string> opened;
  instance.OnOtherInstance = [&](TObject*, const AnsiString& fileName) {
    opened.push_back(fileName.str());
    // While the first one's message is open, three more come.
    if (opened.size() == 1) {
      for (const char* later : {"later1", "later2", "later3"}) EXPECT_TRUE(HandOver(Absolute(later)));
    }
  };
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(HandOver(Absolute("missing" + std::to_string(i) + ".dat")));
  EXPECT_TRUE(opened.empty()) << "opened before the main loop's turn";

  application.ProcessAsyncCalls();
  EXPECT_EQ(opened, (std::vector<std::string>{Absolute("missing199.dat")}));
  application.ProcessAsyncCalls();
  EXPECT_EQ(opened, (std::vector<std::string>{Absolute("missing199.dat"), Absolute("later3")}));
  EXPECT_FALSE(application.AsyncCallsPending());
}

TEST_F(OtherInstances, OnceServingHasStoppedNoFileIsTaken) {
  std::vector<std::string> opened;
  instance.OnOtherInstance = [&](TObject*, const AnsiString& fileName) { opened.push_back(fileName.str()); };
  ASSERT_TRUE(HandOver(Absolute("before.dat")));
  instance.StopServing();
  EXPECT_FALSE(HandOver(Absolute("after.dat"), sys::MinHandOverWaitMs));
  application.ProcessAsyncCalls();
  EXPECT_TRUE(opened.empty()) << opened.front();
}

TEST_F(OtherInstances, TheMarkerIsHeldUntilItsHolderIsGone) {
  EXPECT_FALSE(laterStart.Claim());
  EXPECT_TRUE(TSingleInstance("AnotherProgram").Claim());
  auto first = std::make_unique<TSingleInstance>("Marker");
  ASSERT_TRUE(first->Claim());
  TSingleInstance second("Marker");
  EXPECT_FALSE(second.Claim());
  first.reset();
  EXPECT_TRUE(second.Claim());
}

}  // namespace
