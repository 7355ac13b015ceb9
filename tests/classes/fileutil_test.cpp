#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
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
    return names;
  }
  Bytes Read(const std::string& name) const { return testsupport::ReadFile(dir.file(name)); }
};

TEST_F(SafeFile, ReadsWholeFilesWithJapaneseNames) {
  const Bytes data = testsupport::PatternBytes(200000, 3);
  testsupport::WriteFile(dir.file("セーブデータ.dat"), data);
  EXPECT_EQ(ReadWholeFile(dir.file("セーブデータ.dat").c_str()), data);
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
      ADD_FAILURE() << "read " << c.path;
    } catch (const EStreamError& e) {
      EXPECT_NE(e.Message().Pos(c.path.c_str()), 0) << e.Message();
      EXPECT_NE(e.Message().Pos(c.reason), 0) << e.Message();
      EXPECT_NE(e.ErrorCode(), 0) << e.Message();
    }
  }
  EXPECT_EQ(ReadWholeFile(dir.file("大.dat").c_str(), 101).size(), 101u);
}

TEST_F(SafeFile, ReplacesLongerAndShorterContentAndLeavesNoOtherFile) {
  const std::string target = dir.file("セーブ.dat");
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
  EXPECT_TRUE(std::filesystem::is_empty(testsupport::Utf8Path(dir.file("フォルダ.dat"))));
}

// A rename would cut the link between the names, so such a file is written
// in place and every name sees the new content.
TEST_F(SafeFile, HardLinkedFileIsWrittenInPlace) {
  testsupport::WriteFile(dir.file("a.dat"), testsupport::PatternBytes(9000));
  std::filesystem::create_hard_link(testsupport::Utf8Path(dir.file("a.dat")), testsupport::Utf8Path(dir.file("リンク.dat")));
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

// The stamp tells a file replaced or rewritten from the one read, and
// says when only the content can tell.
TEST_F(SafeFile, AStampTellsTheFileReadAndWhenItCannotTell) {
  const std::string path = dir.file("a.dat");
  testsupport::WriteFile(path, testsupport::PatternBytes(3000));
  TByteBuffer data;
  TFileStamp read;
  ReadWholeFile(path.c_str(), data, NoSizeLimit, TFileRole::UserFile, &read);
  EXPECT_EQ(read.Size, 3000);
  EXPECT_TRUE(TFileReader(path.c_str()).Stamp().SameAs(read));
  // The same bytes under the same name, but another file.
  SafeWriteFile(path.c_str(), data.data(), data.size());
  EXPECT_FALSE(TFileReader(path.c_str()).Stamp().SameAs(read));

  const auto at = [](int64_t seconds, int32_t nanoseconds) { return TFileTime{seconds, nanoseconds}; };
  const struct {
    const char* name;
    TFileTime modified, taken;
    bool blurred;
  } cases[] = {
      {"written 10 ms before", at(1000, 990000000), at(1001, 0), true},
      {"written 5 s before", at(1000, 500000000), at(1005, 500000000), false},
      {"written after it was taken: a clock set back", at(1002, 1), at(1001, 0), true},
      // Whole seconds: a file system whose clock steps by seconds or two.
      {"whole seconds, 1.5 s before", at(1000, 0), at(1001, 500000000), true},
      {"whole seconds, 3 s before", at(1000, 0), at(1003, 0), false},
      {"far apart, no overflow", at(std::numeric_limits<int64_t>::min(), 1), at(std::numeric_limits<int64_t>::max(), 0), false},
  };
  for (const auto& c : cases) {
    TFileStamp stamp;
    stamp.Size = 1;
    stamp.Modified = c.modified;
    stamp.TakenAt = c.taken;
    EXPECT_EQ(stamp.Blurred(), c.blurred) << c.name;
  }
}

}  // namespace
