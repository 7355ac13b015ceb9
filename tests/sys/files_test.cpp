/*
 * Checks copying and deleting on real files in a temporary folder that each test makes for itself.
 * A test arranges files, modes and links through POSIX calls, runs the sys function, then reads
 * the bytes back and counts the folder's entries, so a stray file shows as well as a wrong result.
 * After a refusal the error is read before any other sys call is made.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/tempdir.h"
#include "sys/sys.h"

namespace {

using testsupport::Bytes;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Counts the direct entries only, subfolders as one each and without going into them; the empty
// braces make the end iterator.
std::size_t EntriesIn(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(CopyFileA, CopiesReplacingAndKeepsTheSourceMode) {
  testsupport::TempDir dir;
  const std::string src = dir.file("a.dat"), dst = dir.file("b.dat");
  const Bytes content = testsupport::PatternBytes(200000);  // several read chunks
  WriteFile(src, content);
  ::chmod(src.c_str(), 0604);
  // The destination starts with other content and another mode, so the checks below can pass only
  // if the copy changes both.
  WriteFile(dst, Bytes{9});
  ::chmod(dst.c_str(), 0600);
  ASSERT_TRUE(sys::CopyFileA(src.c_str(), dst.c_str(), false));
  EXPECT_EQ(ReadFile(dst), content);
  struct stat st;
  ASSERT_EQ(::stat(dst.c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(EntriesIn(dir.path()), 2u);

  // An empty source must still replace the 200000 bytes copied before, not be taken for nothing to
  // do.
  WriteFile(src, Bytes{});
  ASSERT_TRUE(sys::CopyFileA(src.c_str(), dst.c_str(), false));
  EXPECT_EQ(ReadFile(dst), Bytes{});
}

TEST(CopyFileA, RefusalsLeaveTheDestinationAsItWas) {
  testsupport::TempDir dir;
  const std::string src = dir.file("a.dat"), dst = dir.file("b.dat"), twin = dir.file("twin.dat");
  WriteFile(src, Bytes{1, 2});
  WriteFile(dst, Bytes{3});
  ASSERT_EQ(::symlink(src.c_str(), dir.file("link.dat").c_str()), 0);
  ::mkdir(dir.file("folder").c_str(), 0700);

  // The cases share one set of files and run in order, which works because each refusal must leave
  // both files as they were.
  const struct { std::string from, to; sys::BOOL failIfExists; sys::DWORD error; } cases[] = {
      {dir.file("missing.dat"), dst, false, sys::ERROR_FILE_NOT_FOUND},
      {dir.file("folder"), dst, false, sys::ERROR_ACCESS_DENIED},
      {src, dst, true, sys::ERROR_FILE_EXISTS},
      {dst, dst, false, sys::ERROR_SHARING_VIOLATION},
      {dir.file("link.dat"), src, false, sys::ERROR_SHARING_VIOLATION},  // the same file by another name
      {src, dir.file("no/such/folder/x.dat"), false, sys::ERROR_FILE_NOT_FOUND},
      {src, dir.file("folder"), false, sys::ERROR_ACCESS_DENIED},
      {"", dst, false, sys::ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(sys::CopyFileA(c.from.c_str(), c.to.c_str(), c.failIfExists)) << c.from << " -> " << c.to;
    EXPECT_EQ(sys::GetLastError(), c.error) << c.from << " -> " << c.to;
    EXPECT_EQ(ReadFile(dst), (Bytes{3}));
    EXPECT_EQ(ReadFile(src), (Bytes{1, 2}));
  }

  // A destination with a second hard link is never written in place: the
  // new copy takes its name and the other name keeps what it had.
  ASSERT_EQ(::link(dst.c_str(), twin.c_str()), 0);
  EXPECT_TRUE(sys::CopyFileA(src.c_str(), dst.c_str(), false));
  EXPECT_EQ(ReadFile(dst), (Bytes{1, 2}));
  EXPECT_EQ(ReadFile(twin), (Bytes{3}));
  // The five are a.dat, b.dat, twin.dat, link.dat and folder.
  EXPECT_EQ(EntriesIn(dir.path()), 5u);  // no temporary left behind

  // failIfExists refuses only a name that is taken, so a new name is still copied to.
  EXPECT_TRUE(sys::CopyFileA(src.c_str(), dir.file("new.dat").c_str(), true));
  EXPECT_EQ(ReadFile(dir.file("new.dat")), (Bytes{1, 2}));
}

TEST(DeleteFileA, DeletesFilesOnly) {
  testsupport::TempDir dir;
  WriteFile(dir.file("a"), Bytes{1});
  EXPECT_TRUE(sys::DeleteFileA(dir.file("a").c_str()));
  EXPECT_FALSE(testsupport::FileExists(dir.file("a")));
  EXPECT_FALSE(sys::DeleteFileA(dir.file("a").c_str()));
  EXPECT_EQ(sys::GetLastError(), sys::ERROR_FILE_NOT_FOUND);
  ::mkdir(dir.file("d").c_str(), 0700);
  EXPECT_FALSE(sys::DeleteFileA(dir.file("d").c_str()));
  EXPECT_EQ(sys::GetLastError(), sys::ERROR_ACCESS_DENIED);
  EXPECT_TRUE(testsupport::FileExists(dir.file("d")));
}

}  // namespace
