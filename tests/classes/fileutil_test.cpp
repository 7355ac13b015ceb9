#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "classes/replacement_posix.h"
#endif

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
  // A save's copy to its backup: the user's file to a name of ours.
  void BackUp(const std::string& from, const std::string& to, bool failIfExists = false) const {
    CopyFileSafely(dir.file(from).c_str(), TFileRole::UserFile, dir.file(to).c_str(), TFileRole::OwnFile, failIfExists);
  }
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

// The whole content of the file Reader is open on, from where it stands.
Bytes ReadRest(TFileReader& reader) {
  Bytes all(4096);
  std::size_t used = 0;
  while (std::size_t got = reader.Read(all.data() + used, all.size() - used)) {
    used += got;
    if (used == all.size()) all.resize(all.size() * 2);
  }
  all.resize(used);
  return all;
}

// A commit that may replace only the file its caller expects is shown the
// file it displaces: the old content is replaced, another file that took
// the name meanwhile stays, and a target gone is not made anew. On Linux
// both roads: the two names swapped in one step, and a look just before
// the rename where the file system cannot swap them.
TEST_F(SafeFile, ACheckedCommitReplacesOnlyTheFileExpected) {
  const std::string target = dir.file("savedata.dat");
  const Bytes old = testsupport::PatternBytes(9840, 1), game = testsupport::PatternBytes(9840, 2),
              mine = testsupport::PatternBytes(9840, 3);
  const auto gameSaves = [&] {
    testsupport::WriteFile(dir.file("game.tmp"), game);
    std::filesystem::rename(testsupport::Utf8Path(dir.file("game.tmp")), testsupport::Utf8Path(target));
  };
#ifdef _WIN32
  for (const bool swap : {true}) {
#else
  for (const bool swap : {true, false}) {
    osfile::UseNameSwap(swap);
#endif
    SCOPED_TRACE(swap ? "names swapped" : "a look before the rename");
    Bytes seen;
    const auto expectOld = [&](TFileReader& displaced) {
      seen = ReadRest(displaced);
      return seen == old;
    };
    testsupport::WriteFile(target, old);
    {
      TSafeFileWriter writer(target.c_str());
      writer.Write(mine.data(), mine.size());
      EXPECT_TRUE(writer.CommitIf(expectOld));
    }
    EXPECT_EQ(seen, old);
    EXPECT_EQ(Read("savedata.dat"), mine);
    EXPECT_EQ(Names(), std::set<std::string>{"savedata.dat"});

    testsupport::WriteFile(target, old);
    {
      TSafeFileWriter writer(target.c_str());
      writer.Write(mine.data(), mine.size());
      gameSaves();
      EXPECT_FALSE(writer.CommitIf(expectOld));
    }
    EXPECT_EQ(seen, game);
    EXPECT_EQ(Read("savedata.dat"), game);
    EXPECT_EQ(Names(), std::set<std::string>{"savedata.dat"});

    {
      TSafeFileWriter writer(target.c_str());
      writer.Write(mine.data(), mine.size());
      std::filesystem::remove(testsupport::Utf8Path(target));
      EXPECT_FALSE(writer.CommitIf([](TFileReader&) { return true; }));
    }
    EXPECT_EQ(Names(), std::set<std::string>{});
  }
#ifndef _WIN32
  osfile::UseNameSwap(true);
#endif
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

TEST_F(SafeFile, CopyReplacesTheDestinationWhole) {
  const Bytes content = testsupport::PatternBytes(200000);  // several read pieces
  testsupport::WriteFile(dir.file("savedata.dat"), content);
  testsupport::WriteFile(dir.file("セーブ.BAK"), Bytes{9});
#ifndef _WIN32
  // A backup takes after its save.
  ::chmod(dir.file("savedata.dat").c_str(), 0604);
  ::chmod(dir.file("セーブ.BAK").c_str(), 0600);
#endif
  BackUp("savedata.dat", "セーブ.BAK");
  EXPECT_EQ(Read("セーブ.BAK"), content);
#ifndef _WIN32
  struct stat st;
  ASSERT_EQ(::stat(dir.file("セーブ.BAK").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
#endif
  testsupport::WriteFile(dir.file("savedata.dat"), Bytes());
  BackUp("savedata.dat", "セーブ.BAK");
  EXPECT_EQ(Read("セーブ.BAK"), Bytes());
  BackUp("savedata.dat", "new.BAK", true);
  EXPECT_EQ(Names(), (std::set<std::string>{"savedata.dat", "セーブ.BAK", "new.BAK"}));
}

TEST_F(SafeFile, RefusedCopiesLeaveBothFilesAsTheyWere) {
  testsupport::WriteFile(dir.file("savedata.dat"), Bytes{1, 2});
  testsupport::WriteFile(dir.file("old.BAK"), Bytes{3});
  std::filesystem::create_directory(testsupport::Utf8Path(dir.file("フォルダ")));
  std::filesystem::create_hard_link(testsupport::Utf8Path(dir.file("old.BAK")), testsupport::Utf8Path(dir.file("twin.BAK")));
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = "/dev/zero";
  ASSERT_EQ(::symlink(dir.file("savedata.dat").c_str(), dir.file("link.dat").c_str()), 0);
#endif
  // SourceFails: the source cannot be read (EFOpenError naming it), else the
  // destination cannot be made (EFCreateError naming it).
  const struct { std::string from, to; bool failIfExists; bool sourceFails; const char* reason; } cases[] = {
      {dir.file("無い.dat"), dir.file("old.BAK"), false, true, "見つかりません"},
      {"", dir.file("old.BAK"), false, true, "見つかりません"},
      {dir.file("フォルダ"), dir.file("old.BAK"), false, true, "フォルダが指定"},
      {device, dir.file("new.BAK"), false, true, "通常のファイルではありません"},
      {dir.file("savedata.dat"), dir.file("old.BAK"), true, false, "同じ名前のファイルが既にあります"},
      {dir.file("old.BAK"), dir.file("old.BAK"), false, false, "同じファイル"},
      {dir.file("twin.BAK"), dir.file("old.BAK"), false, false, "同じファイル"},  // by another name
#ifndef _WIN32
      {dir.file("link.dat"), dir.file("savedata.dat"), false, false, "同じファイル"},  // through a link
#endif
      {dir.file("savedata.dat"), dir.file("無いフォルダ/x.BAK"), false, false, "見つかりません"},
      {dir.file("savedata.dat"), dir.file("フォルダ"), false, false, "フォルダが指定"},
  };
  for (const auto& c : cases) {
    try {
      CopyFileSafely(c.from.c_str(), TFileRole::UserFile, c.to.c_str(), TFileRole::OwnFile, c.failIfExists);
      ADD_FAILURE() << "copied " << c.from << " -> " << c.to;
    } catch (const EStreamError& e) {
      const std::string& named = c.sourceFails ? c.from : c.to;
      EXPECT_EQ(dynamic_cast<const EFOpenError*>(&e) != nullptr, c.sourceFails) << e.Message();
      EXPECT_EQ(dynamic_cast<const EFCreateError*>(&e) != nullptr, !c.sourceFails) << e.Message();
      if (!named.empty()) {
        EXPECT_NE(e.Message().Pos(named.c_str()), 0) << e.Message();
      }
      EXPECT_NE(e.Message().Pos(c.reason), 0) << e.Message();
    }
    EXPECT_EQ(Read("old.BAK"), Bytes{3});
    EXPECT_EQ(Read("savedata.dat"), (Bytes{1, 2}));
  }

  // A backup with a second name is never written in place: the new copy
  // takes the name, and the other name keeps what it had.
  BackUp("savedata.dat", "old.BAK");
  EXPECT_EQ(Read("old.BAK"), (Bytes{1, 2}));
  EXPECT_EQ(Read("twin.BAK"), Bytes{3});
  std::set<std::string> names{"savedata.dat", "old.BAK", "twin.BAK", "フォルダ"};
#ifndef _WIN32
  names.insert("link.dat");
#endif
  EXPECT_EQ(Names(), names);  // no temporary file left behind
}

TEST_F(SafeFile, RemoveFileRemovesFilesOnly) {
  testsupport::WriteFile(dir.file("a.BAK"), Bytes{1});
  EXPECT_TRUE(RemoveFile(dir.file("a.BAK").c_str()));
  EXPECT_FALSE(testsupport::FileExists(dir.file("a.BAK")));
  EXPECT_FALSE(RemoveFile(dir.file("a.BAK").c_str()));
  EXPECT_FALSE(RemoveFile(""));
  std::filesystem::create_directory(testsupport::Utf8Path(dir.file("フォルダ")));
  EXPECT_FALSE(RemoveFile(dir.file("フォルダ").c_str()));
  EXPECT_TRUE(testsupport::FileExists(dir.file("フォルダ")));
#ifndef _WIN32
  // A link goes, never what it points to.
  testsupport::WriteFile(dir.file("save.dat"), Bytes{2});
  ASSERT_EQ(::symlink(dir.file("save.dat").c_str(), dir.file("link.BAK").c_str()), 0);
  EXPECT_TRUE(RemoveFile(dir.file("link.BAK").c_str()));
  EXPECT_EQ(Names(), (std::set<std::string>{"フォルダ", "save.dat"}));
#endif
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
