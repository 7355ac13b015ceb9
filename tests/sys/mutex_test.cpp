// Named mutexes on POSIX: creation is the test for another holder, the
// marker dies with its process, and only a private folder holds the files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "rtl/programname.h"
#include "support/child.h"
#include "support/env.h"
#include "support/tempdir.h"
#include "sys/runfolder.h"
#include "sys/sys.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempDir;

class Mutex : public ::testing::Test {
protected:
  void SetUp() override { fs::permissions(runtime.path(), fs::perms::owner_all); }
  TempDir runtime;
  ScopedEnv env{"XDG_RUNTIME_DIR", runtime.path().c_str()};
};

// A child process that runs Body, then waits until the test lets it go.
struct Child {
  testsupport::TChild process;
  int release = -1;

  static Child Start(const std::function<int()>& body) {
    int ready[2], hold[2];
    if (pipe(ready) != 0 || pipe(hold) != 0) throw std::runtime_error("pipe");
    testsupport::TChild process([&] {
      close(ready[0]);
      close(hold[1]);
      char b = 0;
      const int code = body();
      if (write(ready[1], &b, 1) != 1) return 91;
      while (read(hold[0], &b, 1) > 0) {
      }
      return code;
    });
    close(ready[1]);
    close(hold[0]);
    char b;
    EXPECT_EQ(read(ready[0], &b, 1), 1) << "the child did not get as far as its check";
    close(ready[0]);
    return Child{std::move(process), hold[1]};
  }
  int Finish() {
    close(release);
    return process.Wait().Exit;
  }
};

int CreateInChild() {
  sys::HANDLE h = sys::CreateMutexA(nullptr, 0, "AppMutex");
  if (!h) return 2;
  return sys::GetLastError() == sys::ERROR_ALREADY_EXISTS ? 1 : 0;
}

TEST_F(Mutex, AnotherProcessHoldingItIsSeenUntilItDies) {
  EXPECT_EQ(sys::OpenMutexA(sys::MUTEX_ALL_ACCESS, 0, "AppMutex"), nullptr);
  Child holder = Child::Start(&CreateInChild);

  sys::HANDLE seen = sys::OpenMutexA(sys::MUTEX_ALL_ACCESS, 0, "AppMutex");
  EXPECT_NE(seen, nullptr);
  if (seen) sys::CloseHandle(seen);
  sys::HANDLE second = sys::CreateMutexA(nullptr, 0, "AppMutex");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(sys::GetLastError(), sys::ERROR_ALREADY_EXISTS);
  sys::CloseHandle(second);

  // A crash: nothing is cleaned up, and still the next start gets it.
  holder.process.Kill(SIGKILL);
  EXPECT_EQ(holder.Finish(), -1);
  EXPECT_EQ(sys::OpenMutexA(sys::MUTEX_ALL_ACCESS, 0, "AppMutex"), nullptr);
  EXPECT_EQ(sys::GetLastError(), sys::ERROR_FILE_NOT_FOUND);
  sys::HANDLE mine = sys::CreateMutexA(nullptr, 0, "AppMutex");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(sys::GetLastError(), sys::ERROR_SUCCESS);
  sys::CloseHandle(mine);
}

TEST_F(Mutex, OfTwentyStartedAtOnceExactlyOneCreatesIt) {
  // Both gates open for all children at once, when the test closes them.
  int start[2], hold[2];
  ASSERT_EQ(pipe(start), 0);
  ASSERT_EQ(pipe(hold), 0);
  std::vector<testsupport::TChild> children;
  std::vector<int> results;
  for (int i = 0; i < 20; ++i) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    children.emplace_back([&] {
      close(start[1]);
      close(hold[1]);
      char b;
      while (read(start[0], &b, 1) > 0) {
      }
      const char result = static_cast<char>('0' + CreateInChild());
      if (write(report[1], &result, 1) != 1) return 91;
      while (read(hold[0], &b, 1) > 0) {
      }
      return 0;
    });
    close(report[1]);
    results.push_back(report[0]);
  }
  close(start[0]);
  close(hold[0]);
  close(start[1]);
  int created = 0, existing = 0;
  for (int fd : results) {
    char r = 0;
    EXPECT_EQ(read(fd, &r, 1), 1);
    close(fd);
    if (r == '0') ++created;
    if (r == '1') ++existing;
  }
  close(hold[1]);
  for (testsupport::TChild& child : children) child.Wait();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(existing, 19);
}

// Where the lock file may go. A folder that others could enter is never
// trusted: another user could hold or replace the lock file there.
TEST_F(Mutex, OnlyAPrivateFolderHoldsTheLockFile) {
  TempDir tmp;
  ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
  // The folders are named after the program (here the test program).
  const std::string name = ProgramName().str();
  const fs::path fallback = tmp.path() / (name + "-" + std::to_string(geteuid()));
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool runtimeUsable;  // XDG_RUNTIME_DIR is used
    bool created;        // a handle results at all
    fs::path refused = {};  // the folder the refusal names, when not the fallback
  };
  const fs::path runtimeDir = runtime.path();
  const std::vector<Case> cases = {
      {"private runtime folder", [] {}, true, true},
      {"runtime folder open to others",
       [&] { fs::permissions(runtimeDir, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read); },
       false, true},
      {"fallback folder open to others",
       [&] {
         fs::permissions(runtimeDir, fs::perms::owner_all | fs::perms::others_exec);
         fs::create_directory(fallback);
         fs::permissions(fallback, fs::perms::all);
       },
       false, false},
      {"fallback folder replaced by a link",
       [&] {
         fs::permissions(runtimeDir, fs::perms::owner_all | fs::perms::others_exec);
         fs::create_directory(tmp.path() / "elsewhere");
         fs::permissions(tmp.path() / "elsewhere", fs::perms::owner_all);
         fs::create_directory_symlink(tmp.path() / "elsewhere", fallback);
       },
       false, false},
      // Others could rename the fallback away and put their own in its place.
      {"fallback folder in a folder open to all without the sticky bit",
       [&] {
         fs::permissions(runtimeDir, fs::perms::owner_all | fs::perms::others_exec);
         fs::permissions(tmp.path(), fs::perms::all);
       },
       false, false, tmp.path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(runtimeDir, fs::perms::owner_all);
    fs::permissions(tmp.path(), fs::perms::owner_all);
    fs::remove_all(runtimeDir / name);
    fs::remove_all(fallback);
    c.arrange();
    sys::HANDLE h = sys::CreateMutexA(nullptr, 0, "AppMutex");
    EXPECT_EQ(h != nullptr, c.created);
    // What the program says when it starts without its marker.
    const std::string problem = sys::RunFolderProblem().str();
    EXPECT_EQ(problem.empty(), c.created) << problem;
    if (!h) {
      EXPECT_NE(problem.find("\"" + (c.refused.empty() ? fallback : c.refused).string() + "\""), std::string::npos)
          << problem;
      EXPECT_NE(problem.find("このユーザーだけのフォルダではありません"), std::string::npos) << problem;
      continue;
    }
    sys::CloseHandle(h);
    const fs::path lock = (c.runtimeUsable ? runtimeDir / name : fallback) / "AppMutex.lock";
    EXPECT_TRUE(fs::exists(lock)) << lock;
    struct stat st;
    ASSERT_EQ(stat(lock.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  fs::permissions(runtimeDir, fs::perms::owner_all);
}

}  // namespace
