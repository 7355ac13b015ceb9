// The system's reports of a file's changes (TFileChangeSource), on real files
// in a fresh folder: each way a program changes the save is reported, the
// folder's other files are not, and nothing is ready while nothing changes.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#endif

#include "classes/filewatch.h"
#include "rtl/sysutils.h"
#include "support/rowname.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Utf8Path;

// Whether the source has reports waiting, within Ms milliseconds.
bool Ready(const TFileChangeSource& source, int ms) {
#ifdef _WIN32
  return ::WaitForSingleObject(static_cast<HANDLE>(source.Handle()), static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
#else
  pollfd p{source.Descriptor(), POLLIN, 0};
  return ::poll(&p, 1, ms) == 1;
#endif
}

struct Case {
  const char* Name;
  std::function<void(const testsupport::TempDir&)> Change;
  bool Concerned;  // whether TakeChanges says the file changed
  bool StillWatching = true;
};

const testsupport::Bytes kOther(100, 7);

const Case kCases[] = {
    {"WrittenInPlace", [](auto& d) { testsupport::WriteFile(d.file("game/savedata.dat"), kOther); }, true},
    {"RenamedOver",
     [](auto& d) {
       testsupport::WriteFile(d.file("game/new.tmp"), kOther);
       fs::rename(Utf8Path(d.file("game/new.tmp")), Utf8Path(d.file("game/savedata.dat")));
     },
     true},
    {"Removed", [](auto& d) { fs::remove(Utf8Path(d.file("game/savedata.dat"))); }, true},
    {"MovedAway",
     [](auto& d) { fs::rename(Utf8Path(d.file("game/savedata.dat")), Utf8Path(d.file("game/old.dat"))); }, true},
    {"AnotherFileOfTheFolder", [](auto& d) { testsupport::WriteFile(d.file("game/savedata.BAK"), kOther); }, false},
    {"AFileOfAnotherFolder", [](auto& d) { testsupport::WriteFile(d.file("savedata.dat"), kOther); }, false},
#ifdef _WIN32
    // The file system's names do not care about case, and neither do its reports.
    {"WrittenUnderItsNameInCapitals", [](auto& d) { testsupport::WriteFile(d.file("game/SAVEDATA.DAT"), kOther); },
     true},
#else
    {"FolderRemoved", [](auto& d) { fs::remove_all(Utf8Path(d.file("game"))); }, true, false},
    {"FolderMoved", [](auto& d) { fs::rename(Utf8Path(d.file("game")), Utf8Path(d.file("moved"))); }, true, false},
#endif
};

class FileChangeSource : public ::testing::TestWithParam<Case> {};

TEST_P(FileChangeSource, ReportsWhatChangesTheFileAndNothingElse) {
  const Case& c = GetParam();
  testsupport::TempDir dir;
  fs::create_directory(dir.path() / "game");
  testsupport::WriteFile(dir.file("game/savedata.dat"), testsupport::Bytes(100, 1));
  TFileChangeSource source(AnsiString(dir.file("game/savedata.dat")));
  EXPECT_FALSE(Ready(source, 50)) << "reports while nothing changed";

  c.Change(dir);
  // Reports of the folder's other files may come, or none at all.
  bool concerned = false;
  while (Ready(source, c.Concerned ? 5000 : 300)) {
    concerned = source.TakeChanges() || concerned;
    if (concerned) break;
  }
  EXPECT_EQ(concerned, c.Concerned);
  EXPECT_EQ(source.Watching(), c.StillWatching);
  if (!c.StillWatching) return;

  // And once taken, nothing more waits until the next change.
  while (Ready(source, 100)) source.TakeChanges();
  testsupport::WriteFile(dir.file("game/savedata.dat"), testsupport::Bytes(100, 2));
  ASSERT_TRUE(Ready(source, 5000));
  EXPECT_TRUE(source.TakeChanges());
}

INSTANTIATE_TEST_SUITE_P(Table, FileChangeSource, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return testsupport::RowName(row.param.Name); });

TEST(FileChangeSourceOf, AFolderThatIsMissingIsRefusedNamingIt) {
  testsupport::TempDir dir;
  try {
    TFileChangeSource source(AnsiString(dir.file("missing/savedata.dat")));
    FAIL() << "a missing folder was watched";
  } catch (const EOSError& e) {
    EXPECT_NE(e.Message().str().find("missing"), std::string::npos) << e.Message().str();
  }
}

#ifndef _WIN32
// A link to the save is followed: the target's folder is watched.
TEST(FileChangeSourceOf, ALinkWatchesItsTarget) {
  testsupport::TempDir dir;
  fs::create_directory(dir.path() / "game");
  testsupport::WriteFile(dir.file("game/savedata.dat"), testsupport::Bytes(100, 1));
  fs::create_symlink(dir.path() / "game" / "savedata.dat", dir.path() / "link.dat");
  TFileChangeSource source(AnsiString(dir.file("link.dat")));
  EXPECT_EQ(source.FileName().str(), fs::canonical(dir.path() / "game" / "savedata.dat").string());
  testsupport::WriteFile(dir.file("game/savedata.dat"), kOther);
  ASSERT_TRUE(Ready(source, 5000));
  EXPECT_TRUE(source.TakeChanges());
}
#endif

}  // namespace
