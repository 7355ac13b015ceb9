#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "classes/fileutil.h"
#include "rtl/sysutils.h"
#include "rtl/unicode.h"
#include "support/tempdir.h"

namespace {

using testsupport::Bytes;

class WinFiles : public ::testing::Test {
protected:
  testsupport::TempDir dir;

  ~WinFiles() override {
    // A read-only file would keep the folder from being removed.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }

  std::string Path(const std::string& name) const { return dir.file(name); }
  std::wstring Wide(const std::string& name) const { return Utf8ToWide(dir.file(name).c_str()); }
  Bytes Read(const std::string& name) const { return testsupport::ReadFile(dir.file(name)); }
  void Write(const std::string& name, const Bytes& data) const { testsupport::WriteFile(dir.file(name), data); }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.insert(testsupport::PathUtf8(entry.path().filename()));
    return names;
  }
  // Holds a file open the way another program might, sharing only reading.
  HANDLE Hold(const std::string& name, DWORD share) const {
    const HANDLE h = ::CreateFileW(Wide(name).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    return h;
  }
  // A save's copy to its backup, as the backup component makes it.
  void BackUp(const std::string& from, const std::string& to) const {
    CopyFileSafely(Path(from).c_str(), TFileRole::UserFile, Path(to).c_str(), TFileRole::OwnFile);
  }
  static AnsiString SaveFails(const std::string& path) {
    try {
      SafeWriteFile(path.c_str(), "new", 3);
    } catch (const EStreamError& e) {
      return e.Message();
    }
    return "";
  }
};

TEST_F(WinFiles, ReadOnlyTargetIsRefusedAndKept) {
  Write("セーブ.dat", Bytes{1, 2, 3});
  ::SetFileAttributesW(Wide("セーブ.dat").c_str(), FILE_ATTRIBUTE_READONLY);
  const AnsiString message = SaveFails(Path("セーブ.dat"));
  EXPECT_NE(message.Pos("アクセスが拒否"), 0) << message;
  EXPECT_EQ(Read("セーブ.dat"), (Bytes{1, 2, 3}));
  EXPECT_EQ(Names(), std::set<std::string>{"セーブ.dat"});
}

// A game still holding its save file open: the save fails whole.
TEST_F(WinFiles, FileHeldOpenByAnotherProgramIsKeptWhole) {
  Write("セーブ.dat", Bytes{1, 2, 3});
  const HANDLE held = Hold("セーブ.dat", FILE_SHARE_READ);
  const AnsiString message = SaveFails(Path("セーブ.dat"));
  ::CloseHandle(held);
  EXPECT_NE(message.Pos("使用中"), 0) << message;
  EXPECT_EQ(Read("セーブ.dat"), (Bytes{1, 2, 3}));
  EXPECT_EQ(Names(), std::set<std::string>{"セーブ.dat"});
}

TEST_F(WinFiles, ReplacedFileKeepsItsAttributes) {
  Write("a.dat", Bytes{1});
  ::SetFileAttributesW(Wide("a.dat").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SafeWriteFile(Path("a.dat").c_str(), "xy", 2);
  EXPECT_EQ(Read("a.dat"), (Bytes{'x', 'y'}));
  EXPECT_TRUE(::GetFileAttributesW(Wide("a.dat").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// A save that the game holds open without sharing it: no backup is made,
// and the old one stays.
TEST_F(WinFiles, CopyOfAFileHeldOpenLeavesTheDestinationAsItWas) {
  Write("savedata.dat", Bytes{1, 2, 3});
  Write("old.BAK", Bytes{9});
  const HANDLE held = Hold("savedata.dat", 0);
  try {
    BackUp("savedata.dat", "old.BAK");
    ADD_FAILURE() << "copied a file held open";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.ErrorCode(), static_cast<int>(ERROR_SHARING_VIOLATION)) << e.Message();
  }
  ::CloseHandle(held);
  EXPECT_EQ(Read("old.BAK"), Bytes{9});
  EXPECT_EQ(Names(), (std::set<std::string>{"savedata.dat", "old.BAK"}));
}

// A read-only save must not give a backup that the next backup cannot replace.
TEST_F(WinFiles, CopyOfAReadOnlyFileCanBeReplaced) {
  Write("savedata.dat", Bytes{1});
  ::SetFileAttributesW(Wide("savedata.dat").c_str(), FILE_ATTRIBUTE_READONLY);
  BackUp("savedata.dat", "savedata.BAK");
  EXPECT_FALSE(::GetFileAttributesW(Wide("savedata.BAK").c_str()) & FILE_ATTRIBUTE_READONLY);
  BackUp("savedata.dat", "savedata.BAK");

  // A backup of ours made read-only by someone is replaced all the same.
  ::SetFileAttributesW(Wide("savedata.BAK").c_str(), FILE_ATTRIBUTE_READONLY);
  ::SetFileAttributesW(Wide("savedata.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
  Write("savedata.dat", Bytes{2});
  BackUp("savedata.dat", "savedata.BAK");
  EXPECT_EQ(Read("savedata.BAK"), Bytes{2});
}

}  // namespace
