/*
 * Checks saving, copying and deleting on Windows, where attributes, sharing modes and hard links
 * decide whether a file can be replaced. The fixture gives each test a folder of its own and
 * helpers that take bare names; a test sets up a file through them or through Win32 calls, runs
 * the function and then looks at the bytes, the error and the full list of names. Many names are
 * Japanese, so the UTF-8 paths handed to the functions are tested along the way.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "classes/fileutil.h"
#include "rtl/sysutils.h"
#include "rtl/unicode.h"
#include "support/tempdir.h"
#include "sys/sys.h"

namespace {

using testsupport::Bytes;

class WinFiles : public ::testing::Test {
protected:
  testsupport::TempDir dir;

  // This body runs before the member dir is destroyed, so the attributes are already reset when
  // the folder is removed.
  ~WinFiles() override {
    // A read-only file would keep the folder from being removed.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }

  std::string Path(const std::string& name) const { return dir.file(name); }
  // For the direct Win32 calls, which take UTF-16; the sys functions get the UTF-8 form from Path.
  std::wstring Wide(const std::string& name) const { return Utf8ToWide(dir.file(name).c_str()); }
  Bytes Read(const std::string& name) const { return testsupport::ReadFile(dir.file(name)); }
  void Write(const std::string& name, const Bytes& data) const { testsupport::WriteFile(dir.file(name), data); }
  // A set compares equal whatever order the folder is listed in, and a temporary file left behind
  // shows up as an extra name.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.insert(testsupport::PathUtf8(entry.path().filename()));
    return names;
  }
  // Holds a file open the way another program might, sharing only reading.
  HANDLE Hold(const std::string& name, DWORD share) const {
    // The share argument is what others may still do while the handle is open: FILE_SHARE_READ
    // lets them read, 0 lets them open nothing. The caller closes the handle.
    const HANDLE h = ::CreateFileW(Wide(name).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    return h;
  }
  // Gives the message of the failed save, or an empty string if the save went through. Since Pos
  // gives 0 for text it does not find, an unexpected success fails the callers' message checks
  // too.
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
  // Sharing only reading rules out writing to the file as well as deleting or renaming it, so
  // neither way of replacing it can work until the handle is closed.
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
  // The hidden attribute was set on the old file, so it has to be carried over if a new file takes
  // the name.
  EXPECT_TRUE(::GetFileAttributesW(Wide("a.dat").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(WinFiles, CopyMakesOrReplacesAWholeCopy) {
  const Bytes data = testsupport::PatternBytes(150000, 9);
  Write("savedata.dat", data);
  ASSERT_TRUE(sys::CopyFileA(Path("savedata.dat").c_str(), Path("セーブ.BAK").c_str(), FALSE));
  // Success is expected to set the error to 0, not just leave an older code standing.
  EXPECT_EQ(sys::GetLastError(), 0u);
  EXPECT_EQ(Read("セーブ.BAK"), data);

  // The second source is far shorter, 2 bytes against 150000, so a tail left from the first copy
  // would show.
  Write("savedata.dat", Bytes{4, 5});
  ASSERT_TRUE(sys::CopyFileA(Path("savedata.dat").c_str(), Path("セーブ.BAK").c_str(), FALSE));
  EXPECT_EQ(Read("セーブ.BAK"), (Bytes{4, 5}));

  EXPECT_EQ(Names(), (std::set<std::string>{"savedata.dat", "セーブ.BAK"}));
}

TEST_F(WinFiles, FailedCopyLeavesTheDestinationAsItWas) {
  Write("savedata.dat", Bytes{1, 2, 3});
  Write("old.BAK", Bytes{9});
  std::filesystem::create_directory(testsupport::Utf8Path(Path("フォルダ.BAK")));
  // A second name of the old backup: writing it in place could leave neither copy whole.
  std::filesystem::create_hard_link(testsupport::Utf8Path(Path("old.BAK")), testsupport::Utf8Path(Path("twin.BAK")));
  // Each row is one refusal with its error. The twin row names the same file through its hard
  // link, so comparing paths alone would not catch it. A missing folder gives ERROR_PATH_NOT_FOUND
  // here, apart from the ERROR_FILE_NOT_FOUND of a missing source.
  const struct { std::string from, to; BOOL failIfExists; DWORD code; } cases[] = {
      {Path("無い.dat"), Path("old.BAK"), FALSE, ERROR_FILE_NOT_FOUND},
      {Path("savedata.dat"), Path("old.BAK"), TRUE, ERROR_FILE_EXISTS},
      {Path("old.BAK"), Path("old.BAK"), FALSE, ERROR_SHARING_VIOLATION},
      {Path("twin.BAK"), Path("old.BAK"), FALSE, ERROR_SHARING_VIOLATION},
      {Path("savedata.dat"), Path("無いフォルダ\\x.BAK"), FALSE, ERROR_PATH_NOT_FOUND},
      {Path("savedata.dat"), Path("フォルダ.BAK"), FALSE, ERROR_ACCESS_DENIED},
      {Path("フォルダ.BAK"), Path("new.BAK"), FALSE, ERROR_ACCESS_DENIED},
      {"", Path("old.BAK"), FALSE, ERROR_FILE_NOT_FOUND},
      {"NUL", Path("new.BAK"), FALSE, static_cast<DWORD>(ErrorNotRegularFile)},  // a device is no file to copy
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(sys::CopyFileA(c.from.c_str(), c.to.c_str(), c.failIfExists)) << c.from << " -> " << c.to;
    EXPECT_EQ(sys::GetLastError(), c.code) << c.from << " -> " << c.to;
  }
  // With share 0 the source cannot even be opened for reading, so this copy fails at its source
  // and not at its destination.
  const HANDLE held = Hold("savedata.dat", 0);
  EXPECT_FALSE(sys::CopyFileA(Path("savedata.dat").c_str(), Path("old.BAK").c_str(), FALSE));
  EXPECT_EQ(sys::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  ::CloseHandle(held);

  // One look after all the refusals is enough, since none of them may write here; the list below
  // also shows that no new.BAK was made.
  EXPECT_EQ(Read("old.BAK"), Bytes{9});
  EXPECT_EQ(Names(), (std::set<std::string>{"savedata.dat", "old.BAK", "twin.BAK", "フォルダ.BAK"}));

  // A backup with a second name is never written in place: the new copy
  // takes the name, and the other name keeps what it had.
  ASSERT_TRUE(sys::CopyFileA(Path("savedata.dat").c_str(), Path("old.BAK").c_str(), FALSE));
  EXPECT_EQ(Read("old.BAK"), (Bytes{1, 2, 3}));
  // Had the copy written into the shared file, this name would now read 1, 2, 3 as well.
  EXPECT_EQ(Read("twin.BAK"), Bytes{9});
}

// A read-only save must not give a backup that the next backup cannot replace.
TEST_F(WinFiles, CopyOfAReadOnlyFileCanBeReplaced) {
  Write("savedata.dat", Bytes{1});
  ::SetFileAttributesW(Wide("savedata.dat").c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(sys::CopyFileA(Path("savedata.dat").c_str(), Path("savedata.BAK").c_str(), FALSE));
  // The copy takes the content but not the read-only attribute, and the next line relies on that
  // by copying over it again while the source is still read-only.
  EXPECT_FALSE(::GetFileAttributesW(Wide("savedata.BAK").c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(sys::CopyFileA(Path("savedata.dat").c_str(), Path("savedata.BAK").c_str(), FALSE));

  // A backup of ours made read-only by someone is replaced all the same.
  ::SetFileAttributesW(Wide("savedata.BAK").c_str(), FILE_ATTRIBUTE_READONLY);
  ::SetFileAttributesW(Wide("savedata.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
  // The source had to be made normal first, because a read-only file cannot be opened for writing.
  // The new byte 2 tells this copy from the earlier ones, which held 1.
  Write("savedata.dat", Bytes{2});
  EXPECT_TRUE(sys::CopyFileA(Path("savedata.dat").c_str(), Path("savedata.BAK").c_str(), FALSE));
  EXPECT_EQ(Read("savedata.BAK"), Bytes{2});
}

TEST_F(WinFiles, DeleteReportsAMissingFile) {
  Write("セーブ.BAK", Bytes{1});
  EXPECT_TRUE(sys::DeleteFileA(Path("セーブ.BAK").c_str()));
  EXPECT_FALSE(testsupport::FileExists(Path("セーブ.BAK")));
  // The same path again, now gone: a missing file is a failure with its own error, not a silent
  // success.
  EXPECT_FALSE(sys::DeleteFileA(Path("セーブ.BAK").c_str()));
  EXPECT_EQ(sys::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
