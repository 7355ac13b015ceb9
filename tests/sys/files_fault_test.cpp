// A copy that runs out of room part-way must leave the earlier copy whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/tempdir.h"
#include "sys/sys.h"

namespace {

using testsupport::Bytes;

TEST(CopyFileAFault, DiskFullHalfWayKeepsTheEarlierBackUp) {
  testsupport::TempDir dir;
  const std::string src = dir.file("savedata.dat"), bak = dir.file("savedata.BAK");
  testsupport::WriteFile(src, testsupport::PatternBytes(300000, 3));
  const Bytes earlier = testsupport::PatternBytes(1000, 9);
  testsupport::WriteFile(bak, earlier);

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100000, 100000};  // a third of the copy fits
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool copied = sys::CopyFileA(src.c_str(), bak.c_str(), false);
    ::_exit(!copied && sys::GetLastError() == sys::ERROR_DISK_FULL ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the copy did not fail as a full disk";
  EXPECT_EQ(testsupport::ReadFile(bak), earlier);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

}  // namespace
