/*
 * Exercises whole-file reading and replacing in a fresh folder for each test. Content is read back
 * with separate helpers and the folder is listed, so both a wrong byte and a leftover temporary
 * file show up. A writer takes its content first and shows it under the target name only on
 * commit, except for a hard-linked file, which is written directly. Failures must come as
 * exceptions that carry the path and a reason.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "classes/fileutil.h"
#include "rtl/sysutils.h"
#include "support/tempdir.h"

namespace {

using testsupport::Bytes;

class SafeFile : public ::testing::Test {
protected:
  testsupport::TempDir dir;

  // The names in the folder, so that a temporary file left behind shows.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.insert(testsupport::PathUtf8(entry.path().filename()));
    // Only the last path component is kept, so tests compare plain names and not the changing
    // folder path.
    return names;
  }
  Bytes Read(const std::string& name) const { return testsupport::ReadFile(dir.file(name)); }
};

TEST_F(SafeFile, ReadsWholeFilesWithJapaneseNames) {
  const Bytes data = testsupport::PatternBytes(200000, 3);
  testsupport::WriteFile(dir.file("セーブデータ.dat"), data);
  EXPECT_EQ(ReadWholeFile(dir.file("セーブデータ.dat").c_str()), data);
  // An empty file is valid input and gives empty bytes, not an error.
  testsupport::WriteFile(dir.file("空.dat"), Bytes());
  EXPECT_TRUE(ReadWholeFile(dir.file("空.dat").c_str()).empty());
}

TEST_F(SafeFile, ReadErrorsNameThePathAndTheReason) {
  testsupport::WriteFile(dir.file("大.dat"), Bytes(101, 1));
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = "/dev/zero";  // endless: read, it would fill the memory
#endif
  // Only the last case sets a limit: 101 bytes against 100, one too many. The same file with a
  // limit of 101 is read in full after the loop, so the limit itself is allowed.
  const struct { std::string path; const char* reason; std::size_t maxSize; } cases[] = {
      {dir.file("無い.dat"), "見つかりません", NoSizeLimit},
      {dir.file("無いフォルダ/a.dat"), "見つかりません", NoSizeLimit},
      {dir.str(), "フォルダが指定", NoSizeLimit},
      {device, "通常のファイルではありません", NoSizeLimit},
      {dir.file("大.dat"), "大きすぎて読み込めません（最大 100 バイト）", 100},
  };
  for (const auto& c : cases) {
    try {
      ReadWholeFile(c.path.c_str(), c.maxSize);
      // Reached only when the read did not throw; without it a missing error would pass unnoticed.
      ADD_FAILURE() << "read " << c.path;
    } catch (const EStreamError& e) {
      // Pos counts from 1 and gives 0 for text that is not found, so nonzero means the message
      // contains it.
      EXPECT_NE(e.Message().Pos(c.path.c_str()), 0) << e.Message();
      EXPECT_NE(e.Message().Pos(c.reason), 0) << e.Message();
      EXPECT_NE(e.ErrorCode(), 0) << e.Message();
    }
  }
  EXPECT_EQ(ReadWholeFile(dir.file("大.dat").c_str(), 101).size(), 101u);
}

TEST_F(SafeFile, ReplacesLongerAndShorterContentAndLeavesNoOtherFile) {
  const std::string target = dir.file("セーブ.dat");
  // The sizes go up from 5000 to 70000, then down to 1 and 0. The shrinking steps would reveal an
  // old tail left behind, and the last one that empty content still replaces the file.
  for (const Bytes& content : {testsupport::PatternBytes(5000, 1), testsupport::PatternBytes(70000, 2), Bytes{7}, Bytes()}) {
    SafeWriteFile(target.c_str(), content.data(), content.size());
    EXPECT_EQ(Read("セーブ.dat"), content);
    EXPECT_EQ(Names(), std::set<std::string>{"セーブ.dat"});
  }
}

TEST_F(SafeFile, WriterWithoutCommitLeavesEverythingAsItWas) {
  const Bytes old = testsupport::PatternBytes(3000);
  testsupport::WriteFile(dir.file("a.dat"), old);
  {
    TSafeFileWriter writer(dir.file("a.dat").c_str());
    EXPECT_FALSE(writer.InPlace());
    writer.Write("new", 3);
    EXPECT_EQ(Read("a.dat"), old);  // nothing shows before the commit
  }
  {
    TSafeFileWriter writer(dir.file("新しい.dat").c_str());
    // Leaving the scope without a commit must drop the data. As this target never existed, its
    // name must not appear in the listing below either.
    writer.Write("new", 3);
  }
  EXPECT_EQ(Read("a.dat"), old);
  EXPECT_EQ(Names(), std::set<std::string>{"a.dat"});
}

TEST_F(SafeFile, CreateErrorsLeaveTheFolderAlone) {
  std::filesystem::create_directory(testsupport::Utf8Path(dir.file("フォルダ.dat")));
  const struct { std::string path; const char* reason; } cases[] = {
      {dir.file("無いフォルダ/a.dat"), "見つかりません"},
      {dir.file("フォルダ.dat"), "フォルダが指定"},
  };
  for (const auto& c : cases) {
    try {
      SafeWriteFile(c.path.c_str(), "x", 1);
      ADD_FAILURE() << "wrote " << c.path;
    } catch (const EFCreateError& e) {
      EXPECT_NE(e.Message().Pos(c.path.c_str()), 0) << e.Message();
      EXPECT_NE(e.Message().Pos(c.reason), 0) << e.Message();
    }
  }
  EXPECT_EQ(Names(), std::set<std::string>{"フォルダ.dat"});
  // The refused write must not leave a temporary file inside the folder that bears the target's
  // name.
  EXPECT_TRUE(std::filesystem::is_empty(testsupport::Utf8Path(dir.file("フォルダ.dat"))));
}

// A rename would cut the link between the names, so such a file is written
// in place and every name sees the new content.
TEST_F(SafeFile, HardLinkedFileIsWrittenInPlace) {
  testsupport::WriteFile(dir.file("a.dat"), testsupport::PatternBytes(9000));
  std::filesystem::create_hard_link(testsupport::Utf8Path(dir.file("a.dat")), testsupport::Utf8Path(dir.file("リンク.dat")));
  // Far shorter than the 9000 bytes in place: writing over them without cutting the file would
  // leave 8900 old bytes behind.
  const Bytes shorter = testsupport::PatternBytes(100, 5);
  {
    TSafeFileWriter writer(dir.file("a.dat").c_str());
    EXPECT_TRUE(writer.InPlace());
    writer.Write(shorter.data(), shorter.size());
    writer.Commit();
  }
  EXPECT_EQ(Read("a.dat"), shorter);
  EXPECT_EQ(Read("リンク.dat"), shorter);
  EXPECT_EQ(Names(), (std::set<std::string>{"a.dat", "リンク.dat"}));
}

}  // namespace
