// The backup history over real folders: ordering, identity of a save file,
// the bounds, and what it does with things in its folder that are not its
// own copies.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "classes/fileutil.h"
#include "rtl/programname.h"
#include "rtl/sysutils.h"
#include "savecore/backuphistory.h"
#include "support/env.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;
using testsupport::ReadFile;
using testsupport::Utf8Path;
using testsupport::WriteFile;

class BackUpHistory : public ::testing::Test {
protected:
  testsupport::TempDir dir;
  std::string root = dir.file("history");
  TBackUpHistory history{AnsiString(root)};
  std::string save = dir.file("savedata.dat");

  // Writes Content to the file, then keeps it.
  TBackUpHistory::TKept KeepContent(const std::string& file, const Bytes& content) {
    WriteFile(file, content);
    return history.Keep(AnsiString(file));
  }
  std::vector<Bytes> Contents(const std::string& file) const {
    std::vector<Bytes> contents;
    for (const auto& entry : history.Entries(AnsiString(file))) contents.push_back(ReadFile(entry.FileName.str()));
    return contents;
  }
  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Utf8Path(folder)))
      names.push_back(testsupport::PathUtf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }
};

Bytes Content(uint8_t tag, std::size_t size = 100) { return Bytes(size, tag); }

TEST_F(BackUpHistory, KeepsEveryContentNewestFirstAndARepeatOnce) {
  const auto first = KeepContent(save, Content(1));
  EXPECT_TRUE(first.Added);
  const auto again = history.Keep(AnsiString(save));
  EXPECT_FALSE(again.Added);
  EXPECT_EQ(again.Entry.Id, first.Entry.Id);
  KeepContent(save, Content(2));
  KeepContent(save, Content(1));  // not the newest copy's content: kept again
  EXPECT_EQ(Contents(save), (std::vector<Bytes>{Content(1), Content(2), Content(1)}));

  const auto entries = history.Entries(AnsiString(save));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_GT(entries[0].Id.str(), entries[1].Id.str());
  EXPECT_GE(entries[0].Time, entries[1].Time);
  EXPECT_EQ(entries[0].Size, 100u);
  EXPECT_EQ(entries[2].Id, first.Entry.Id);
  const std::string folder = history.FolderOf(AnsiString(save)).str();
  EXPECT_EQ(fs::path(Utf8Path(entries[0].FileName.str())).parent_path(), fs::path(Utf8Path(folder)));
  EXPECT_EQ(fs::path(Utf8Path(folder)).parent_path(), fs::path(Utf8Path(root)));
  const Bytes origin = ReadFile(folder + PathDelim + "origin");
  EXPECT_EQ(std::string(origin.begin(), origin.end()), CanonicalPath(AnsiString(save)).str());
#ifndef _WIN32
  for (const std::string& path : {root, folder}) {
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << path;
  }
  for (const auto& entry : entries) {
    struct stat st;
    ASSERT_EQ(::stat(entry.FileName.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << entry.FileName;
  }
#endif
}

// The clock's moments by a stamp's reading, for a clock of the test's own.
int64_t MillisOf(const char* stamp) {
  int y, mo, d, h, mi, sec, ms;
  std::sscanf(stamp, "%4d%2d%2d-%2d%2d%2d-%3d", &y, &mo, &d, &h, &mi, &sec, &ms);
  using namespace std::chrono;
  const auto day = sys_days{year{y} / mo / d};
  return duration_cast<milliseconds>((day + hours{h} + minutes{mi} + seconds{sec} + milliseconds{ms}).time_since_epoch())
      .count();
}

// A copy is listed with the time it was made, whatever its name says: after
// the clock was set back its name is the newest's plus 1 ms, to keep the
// order; a clock beyond the years a name can hold names the last moment it
// can, never a year wrapped round, and a name beyond that is not made.
TEST_F(BackUpHistory, NamesKeepTheOrderAndTheListTheTimeACopyWasMade) {
  int64_t clock = MillisOf("20991231-235959-999");
  history.SetClock([&] { return clock; });
  const int64_t before = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count() - 5000;
  KeepContent(save, Content(1));
  clock = MillisOf("20250114-153012-123");  // set back
  const auto kept = KeepContent(save, Content(3));
  EXPECT_EQ(kept.Entry.Id, "21000101-000000-000");
  clock = std::numeric_limits<int64_t>::max() / 2;  // beyond the year 9999
  EXPECT_EQ(KeepContent(save, Content(4)).Entry.Id, "99991231-235959-999");
  EXPECT_THROW(KeepContent(save, Content(5)), EFCreateError);
  EXPECT_EQ(Contents(save), (std::vector<Bytes>{Content(4), Content(3), Content(1)}));
  for (const auto& entry : history.Entries(AnsiString(save))) {
    EXPECT_GT(entry.Time, before) << entry.Id;
    EXPECT_LT(entry.Time, before + 60000) << entry.Id;
  }
}

#ifndef _WIN32
// The origin is a name of ours: a link or a FIFO there is replaced by the
// next copy rather than stopping every copy of that save.
TEST_F(BackUpHistory, ALinkOrAFifoAtTheOriginIsReplaced) {
  const std::string target = dir.file("target.txt");
  WriteFile(target, Content(8));
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "FIFO" : "link");
    fs::remove_all(Utf8Path(root));
    KeepContent(save, Content(1));
    const std::string folder = history.FolderOf(AnsiString(save)).str();
    const std::string origin = folder + "/origin";
    fs::remove(Utf8Path(origin));
    if (fifo) {
      ASSERT_EQ(::mkfifo(origin.c_str(), 0600), 0);
    } else {
      fs::create_symlink(Utf8Path(target), Utf8Path(origin));
    }
    KeepContent(save, Content(2));
    EXPECT_EQ(history.FolderOf(AnsiString(save)).str(), folder);
    EXPECT_EQ(Contents(save), (std::vector<Bytes>{Content(2), Content(1)}));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Utf8Path(origin))));
    EXPECT_EQ(ReadFile(target), Content(8));
  }
}
#endif

TEST_F(BackUpHistory, BoundsDropTheOldestCopiesFirst) {
  const struct {
    const char* name;
    std::size_t maxCopies;
    uint64_t maxTotal;
    std::vector<std::size_t> sizes;  // of the contents kept in turn, tagged 1, 2, ...
    std::vector<uint8_t> left;       // tags of the copies left, newest first
  } cases[] = {
      {"count", 3, 1 << 20, {100, 100, 100, 100, 100}, {5, 4, 3}},
      {"total size", 30, 250, {100, 100, 100, 100}, {4, 3}},
      {"the total met exactly", 30, 300, {100, 100, 100, 100}, {4, 3, 2}},
      {"a copy larger than the total stays alone", 30, 50, {10, 100}, {2}},
      {"oldest first, whatever their sizes", 30, 125, {10, 10, 100, 10, 10}, {5, 4, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Utf8Path(root));
    history.SetLimits(c.maxCopies, c.maxTotal);
    for (std::size_t i = 0; i < c.sizes.size(); ++i) KeepContent(save, Content(static_cast<uint8_t>(i + 1), c.sizes[i]));
    std::vector<uint8_t> left;
    for (const auto& content : Contents(save)) left.push_back(content.at(0));
    EXPECT_EQ(left, c.left);
  }
}

TEST_F(BackUpHistory, TheTotalBoundTakesTheOldestOfAnySaveAndItsEmptyFolder) {
  const std::string other = dir.file("other.dat");
  KeepContent(other, Content(9));
  const std::string otherFolder = history.FolderOf(AnsiString(other)).str();
  KeepContent(save, Content(1));
  KeepContent(save, Content(2));
  history.SetLimits(30, 200);
  KeepContent(save, Content(3));
  EXPECT_EQ(Contents(save), (std::vector<Bytes>{Content(3), Content(2)}));
  EXPECT_TRUE(history.Entries(AnsiString(other)).empty());
  EXPECT_FALSE(fs::exists(Utf8Path(otherFolder)));
}

// A folder filled with more copies than a list holds (by an older version,
// or by hand): the list is still the newest, in order, and the next write
// brings every save's folder back to its bound, whatever it holds.
TEST_F(BackUpHistory, AFolderOfThousandsOfCopiesIsListedNewestFirstAndBroughtBackToItsBound) {
  const std::string other = dir.file("other.dat");
  const auto first = KeepContent(save, Content(1));
  KeepContent(other, Content(1));
  const std::string folder = history.FolderOf(AnsiString(save)).str();
  const std::string otherFolder = history.FolderOf(AnsiString(other)).str();
  // Copies one second apart from 2020-01-01 00:00:00 on, older than the
  // ones just made.
  const auto stamp = [](int i) {
    char name[32];
    std::snprintf(name, sizeof name, "20200101-%02d%02d%02d-000", i / 3600, i / 60 % 60, i % 60);
    return std::string(name);
  };
  for (int i = 0; i < 6000; ++i) WriteFile(folder + PathDelim + stamp(i) + ".dat", Content(7, 1));
  for (int i = 0; i < 100; ++i) WriteFile(otherFolder + PathDelim + stamp(i) + ".dat", Content(7, 1));

  auto entries = history.Entries(AnsiString(save));
  ASSERT_EQ(entries.size(), 4096u);  // the most a list holds
  EXPECT_EQ(entries[0].Id, first.Entry.Id);
  EXPECT_EQ(entries[1].Id, stamp(5999));
  EXPECT_EQ(entries.back().Id, stamp(6000 - 4095));

  const auto kept = KeepContent(save, Content(2));
  entries = history.Entries(AnsiString(save));
  ASSERT_EQ(entries.size(), 30u);
  EXPECT_EQ(entries[0].Id, kept.Entry.Id);
  EXPECT_EQ(entries[1].Id, first.Entry.Id);
  EXPECT_EQ(entries[2].Id, stamp(5999));
  EXPECT_EQ(entries[29].Id, stamp(5999 - 27));
  EXPECT_EQ(Names(folder).size(), 31u);  // and the origin
  EXPECT_EQ(history.Entries(AnsiString(other)).size(), 30u);
  EXPECT_EQ(Names(otherFolder).size(), 31u);
}

TEST_F(BackUpHistory, TheCopyToBeRestoredIsSparedByTheBounds) {
  history.SetLimits(2, 1 << 20);
  KeepContent(save, Content(1));
  KeepContent(save, Content(2));
  const AnsiString oldest = history.Entries(AnsiString(save)).back().Id;
  WriteFile(save, Content(3));
  history.Keep(AnsiString(save), oldest);
  EXPECT_EQ(Contents(save), (std::vector<Bytes>{Content(3), Content(2), Content(1)}));
  KeepContent(save, Content(4));
  EXPECT_EQ(Contents(save), (std::vector<Bytes>{Content(4), Content(3)}));
}

TEST_F(BackUpHistory, ASaveIsKnownByItsResolvedAbsolutePath) {
  fs::create_directory(Utf8Path(dir.file("sub")));
  KeepContent(save, Content(1));
  const AnsiString folder = history.FolderOf(AnsiString(save));
  ASSERT_FALSE(folder.IsEmpty());

  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_EQ(history.FolderOf("savedata.dat"), folder);
  EXPECT_EQ(history.FolderOf("./sub/../savedata.dat"), folder);
  fs::current_path(cwd);
  EXPECT_EQ(history.FolderOf(AnsiString(dir.file("sub") + PathDelim + ".." + PathDelim + "savedata.dat")), folder);
#ifndef _WIN32
  fs::create_symlink(Utf8Path(save), Utf8Path(dir.file("link.dat")));
  fs::create_directory_symlink(dir.path(), Utf8Path(dir.file("sub/folderlink")));
  EXPECT_EQ(history.FolderOf(AnsiString(dir.file("link.dat"))), folder);
  EXPECT_EQ(history.FolderOf(AnsiString(dir.file("sub/folderlink/savedata.dat"))), folder);
#endif
  EXPECT_EQ(history.FolderOf(AnsiString(dir.file("sub/savedata.dat"))), "");

  // Moved: a new history; the old one is still found by the old path.
  const std::string moved = dir.file("sub/savedata.dat");
  fs::rename(Utf8Path(save), Utf8Path(moved));
  history.Keep(AnsiString(moved));
  EXPECT_NE(history.FolderOf(AnsiString(moved)), folder);
  EXPECT_EQ(Contents(moved), (std::vector<Bytes>{Content(1)}));
  EXPECT_EQ(history.FolderOf(AnsiString(save)), folder);
  EXPECT_EQ(Contents(save), (std::vector<Bytes>{Content(1)}));
}

TEST_F(BackUpHistory, AFolderWhoseOriginNamesAnotherFileIsNotUsed) {
  KeepContent(save, Content(1));
  const std::string folder = history.FolderOf(AnsiString(save)).str();
  // As if the hash of another path had met this one's.
  const std::string text = "/somewhere/else.dat";
  WriteFile(folder + PathDelim + "origin", Bytes(text.begin(), text.end()));
  EXPECT_TRUE(history.Entries(AnsiString(save)).empty());
  KeepContent(save, Content(2));
  EXPECT_EQ(history.FolderOf(AnsiString(save)).str(), folder + "-1");
  EXPECT_EQ(Contents(save), (std::vector<Bytes>{Content(2)}));
  EXPECT_EQ(Names(folder).size(), 2u);  // the other file's copy and origin, untouched
}

TEST_F(BackUpHistory, FindsACopyByItsNumberOrItsId) {
  KeepContent(save, Content(1));
  KeepContent(save, Content(2));
  const auto entries = history.Entries(AnsiString(save));
  const std::string newest = entries[0].Id.str(), oldest = entries[1].Id.str();
  const struct {
    std::string id;
    const char* found;  // "" for none
  } cases[] = {
      {"1", "newest"},          {"2", "oldest"},           {"0", ""},
      {"3", ""},                {" 2 ", ""},               {"0001", ""},
      {oldest, "oldest"},       {newest + ".dat", "newest"}, {" " + oldest, ""},
      {"20000101-000000-000", ""}, {"99999999999999999999", ""},
  };
  for (const auto& c : cases) {
    const auto entry = history.Find(AnsiString(save), AnsiString(c.id));
    const std::string found = !entry ? "" : entry->Id.str() == newest ? "newest" : "oldest";
    EXPECT_EQ(found, c.found) << "'" << c.id << "'";
  }
  EXPECT_FALSE(history.Find(AnsiString(dir.file("other.dat")), "1"));

  const struct {
    const char* id;
    bool valid;
  } forms[] = {
      {"1", true}, {"0", true}, {"20250114-153012-123", true}, {"20250114-153012-123.dat", true},
      {"", false}, {"-1", false}, {"abc", false}, {" 1", false}, {"1 ", false}, {"01", false}, {"+1", false},
      {"1234567890", false}, {"20250114-153012-123 ", false}, {"20251314-153012-123", false},
      {"20250114-250000-000", false}, {"20250114-153012", false}, {"../20250114-153012-123", false},
  };
  for (const auto& f : forms) EXPECT_EQ(TBackUpHistory::IsEntryId(f.id), f.valid) << f.id;
}

TEST_F(BackUpHistory, WithoutAFolderOrAFileNothingIsKept) {
  TBackUpHistory none{AnsiString()};
  WriteFile(save, Content(1));
  EXPECT_THROW(none.Keep(AnsiString(save)), Exception);
  EXPECT_TRUE(none.Entries(AnsiString(save)).empty());
  // Nor of a file that is not there.
  EXPECT_THROW(history.Keep(AnsiString(dir.file("missing.dat"))), EFOpenError);
  EXPECT_FALSE(fs::exists(Utf8Path(root)));
}

TEST_F(BackUpHistory, SomethingElseWhereTheFolderShouldBeFailsTheCopy) {
  WriteFile(save, Content(1));
  WriteFile(root, Content(7));
  try {
    history.Keep(AnsiString(save));
    ADD_FAILURE() << "kept";
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message().Pos(root.c_str()), 0) << e.Message();
  }
  EXPECT_EQ(ReadFile(root), Content(7));
}

#ifndef _WIN32
// The history is the program's own: links in it are never followed, and
// what is not one of its copies is neither listed nor removed.
TEST_F(BackUpHistory, LinksAndStrangersInTheHistoryAreLeftAlone) {
  const std::string target = dir.file("target.dat");
  WriteFile(target, Content(5));
  KeepContent(save, Content(1));
  const std::string folder = history.FolderOf(AnsiString(save)).str();
  // A link named like a copy, newer than every copy, and a file of someone else's.
  fs::create_symlink(Utf8Path(target), Utf8Path(folder + "/20991231-235959-999.dat"));
  WriteFile(folder + "/notes.txt", Content(6));
  EXPECT_EQ(history.Entries(AnsiString(save)).size(), 1u);

  history.SetLimits(1, 1 << 20);
  KeepContent(save, Content(5));  // the link's target holds the same bytes: no match through it
  KeepContent(save, Content(2));
  EXPECT_EQ(Contents(save), (std::vector<Bytes>{Content(2)}));
  EXPECT_EQ(ReadFile(target), Content(5));
  EXPECT_TRUE(fs::is_symlink(Utf8Path(folder + "/20991231-235959-999.dat")));
  EXPECT_EQ(ReadFile(folder + "/notes.txt"), Content(6));

  // A link where the history's folder or a save's folder should be.
  for (const std::string& linked : {root, folder}) {
    SCOPED_TRACE(linked);
    fs::rename(Utf8Path(linked), Utf8Path(dir.file("moved-away")));
    fs::create_directory_symlink(Utf8Path(dir.file("moved-away")), Utf8Path(linked));
    WriteFile(save, Content(3));
    if (linked == root) {
      EXPECT_THROW(history.Keep(AnsiString(save)), EStreamError);
      EXPECT_THROW(history.Entries(AnsiString(save)), EStreamError);
    } else {
      history.Keep(AnsiString(save));  // into a folder of its own beside it
      EXPECT_NE(history.FolderOf(AnsiString(save)).str(), folder);
    }
    EXPECT_EQ(Names(dir.file("moved-away")).size(), linked == root ? 1u : 4u);
    fs::remove(Utf8Path(linked));
    fs::rename(Utf8Path(dir.file("moved-away")), Utf8Path(linked));
  }
}
#endif

TEST(BackUpHistoryRoot, IsTheUsersStateFolderWhereTheVariableIsAbsolute) {
  testsupport::TempDir dir;
#ifdef _WIN32
  const std::string folder = dir.str(), name = ProgramName().str();
  const struct { const char* value; std::string root; } cases[] = {
      {folder.c_str(), folder + "\\" + name + "\\backups"},
      {"relative\\folder", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    testsupport::ScopedEnv local("LOCALAPPDATA", c.value);
    const std::string root = TBackUpHistory::DefaultRoot().str();
    if (!c.root.empty()) {
      EXPECT_EQ(root, c.root);
    } else {
      // The system's own folder for it.
      EXPECT_TRUE(root.size() > 3 && root[1] == ':' && root.ends_with("\\" + name + "\\backups")) << root;
    }
  }
#else
  testsupport::ScopedEnv home("HOME", dir.file("home").c_str());
  const std::string name = ProgramName().str();
  const std::string fallback = dir.file("home") + "/.local/state/" + name + "/backups";
  const struct { const char* value; std::string root; } cases[] = {
      {"/var/state", "/var/state/" + name + "/backups"},
      {"state", fallback},
      {"", fallback},
      {"~/.state", fallback},
      {nullptr, fallback},
  };
  for (const auto& c : cases) {
    testsupport::ScopedEnv state("XDG_STATE_HOME", c.value);
    EXPECT_EQ(TBackUpHistory::DefaultRoot(), c.root) << (c.value ? c.value : "(unset)");
  }
#endif
}

}  // namespace
