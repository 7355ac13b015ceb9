// A copy that runs out of room must leave the earlier copy whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <filesystem>

#include "classes/replacement.h"
#include "rtl/sysutils.h"
#include "support/child.h"
#include "support/tempdir.h"

namespace {

using testsupport::Bytes;

TEST(CopyFileFault, DiskFullKeepsTheEarlierBackUp) {
  testsupport::TempDir dir;
  const std::string src = dir.file("savedata.dat"), bak = dir.file("savedata.BAK");
  testsupport::WriteFile(src, testsupport::PatternBytes(300000, 3));
  const Bytes earlier = testsupport::PatternBytes(1000, 9);
  testsupport::WriteFile(bak, earlier);

  // The size limit binds the whole process and, once lowered, cannot normally be raised again, so
  // a child takes it. With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of
  // killing the child.
  const int code = testsupport::ExitCodeInChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100000, 100000};  // a third of the copy fits
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      CopyFileSafely(src.c_str(), TFileRole::UserFile, bak.c_str(), TFileRole::OwnFile);
    } catch (const EWriteError& e) {
      // Exit code 2 means a write error of another cause; 1, below, means the copy raised nothing.
      return e.ErrorCode() == EFBIG ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(code, 0) << "the copy did not fail as a full disk";
  EXPECT_EQ(testsupport::ReadFile(bak), earlier);
  // The save and its backup; a temporary file left behind would make three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

}  // namespace
