// Files handed over by later starts, through the real channel, reach
// OnOtherInstance on a later turn of the main loop: of a burst only the
// newest, and while one is being opened (its message or question open) at
// most one more waits. The same on POSIX (the socket, served from the
// loop's descriptor) and on Windows (WM_COPYDATA).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <poll.h>

#include <atomic>
#include <thread>
#endif

#include "backends/headless/headless.h"
#include "support/env.h"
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
    ASSERT_TRUE(application.ServeOtherInstances("AppMutex"));
  }

  // A later start hands Path over and is told whether it was taken.
  bool HandOver(const std::string& path) {
#ifdef _WIN32
    // Sent to a window of this thread, WM_COPYDATA is delivered at once.
    return TApplication::HandToRunningCopy("AppMutex", AnsiString(path));
#else
    // The sender waits for its answer, which this thread's loop gives.
    std::atomic<bool> done = false, taken = false;
    std::thread sender([&] {
      taken = TApplication::HandToRunningCopy("AppMutex", AnsiString(path));
      done = true;
    });
    const int descriptor = ws.WatchedDescriptors().at(0);
    while (!done) {
      pollfd p{descriptor, POLLIN, 0};
      if (poll(&p, 1, 10) > 0) ws.DescriptorReady(descriptor);
    }
    sender.join();
    return taken;
#endif
  }

  testsupport::TempDir runtime;
  testsupport::ScopedEnv env{"XDG_RUNTIME_DIR", runtime.str().c_str()};
  TApplication application;
  headless::THeadlessWidgetSet& ws = headless::Install();
};

TEST_F(OtherInstances, OfABurstOnlyTheNewestIsOpenedAndOneWaitsWhileItIsBusy) {
  std::vector<std::string> opened;
  application.OnOtherInstance = [&](TObject*, const AnsiString& fileName) {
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

}  // namespace
