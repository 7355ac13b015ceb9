// A copy that runs out of room part-way must leave the earlier copy whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "support/child.h"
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

  // The size limit and the ignored signal hold for a whole process, so a child takes them on and
  // the test itself can still write freely. With SIGXFSZ ignored, a write past 100000 bytes fails
  // with EFBIG instead of ending the child.
  const int code = testsupport::ExitCodeInChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100000, 100000};  // a third of the copy fits
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool copied = sys::CopyFileA(src.c_str(), bak.c_str(), false);
    return !copied && sys::GetLastError() == sys::ERROR_DISK_FULL ? 0 : 1;
  });
  EXPECT_EQ(code, 0) << "the copy did not fail as a full disk";
  EXPECT_EQ(testsupport::ReadFile(bak), earlier);
  // The two entries are the source and the earlier copy; a partial third file would make it 3.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

}  // namespace
