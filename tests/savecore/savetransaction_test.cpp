// The write of a loaded save over real files: what counts as a change made
// outside, the three answers to one, the lock, and a write that fails or
// whose history copy fails. Runs on Windows too.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "classes/fileutil.h"
#include "classes/replacement.h"
#include "savecore/savetransaction.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;
using testsupport::ReadFile;
using testsupport::Utf8Path;
using testsupport::WriteFile;
using TResult = TSaveTransaction::TResult;

// Att of slot 1, tab 0, and a byte of another record the game changes.
constexpr std::size_t PlayerByte = 172;
constexpr std::size_t GameByte = 5000;

// The game saving as games do: a new file put in place of the old one. On
// Windows a rename over a file is refused while any handle is open on it,
// the lock's among them; a writer that moves the old file aside first
// (ReplaceFileW, as our own writers do) is not.
void GameReplaces(const std::string& path, const Bytes& content) {
#ifdef _WIN32
  SafeWriteFile(AnsiString(path), content.data(), content.size());
#else
  WriteFile(path + ".new", content);
  fs::rename(Utf8Path(path + ".new"), Utf8Path(path));
#endif
}

// Holds the save's lock, as another writer would, until it goes out of
// scope.
class THolder {
public:
  explicit THolder(const std::string& file) {
    FThread = std::thread([this, file] {
      TSaveLock lock;
      FTaken = lock.Acquire(AnsiString(file), std::chrono::milliseconds(0)) == TSaveLock::TResult::Held;
      FReady = true;
      while (!FStop) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    while (!FReady) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~THolder() {
    FStop = true;
    FThread.join();
  }
  bool Taken() const { return FTaken; }

private:
  std::thread FThread;
  std::atomic<bool> FReady{false}, FStop{false}, FTaken{false};
};

// Whether another writer could take the save's lock right now.
bool LockFree(const std::string& file) {
  bool free = false;
  std::thread([&] {
    TSaveLock probe;
    free = probe.Acquire(AnsiString(file), std::chrono::milliseconds(0)) == TSaveLock::TResult::Held;
  }).join();
  return free;
}

class SaveTransaction : public ::testing::Test {
protected:
  testsupport::TempDir dir;
  std::string save = dir.file("savedata.dat");
  std::string backup = dir.file("savedata.BAK");
  std::string history = dir.file("history");
  Bytes original = testsupport::SaveFixture();
  TComponent owner{nullptr};
  TQorFileDump* image = new TQorFileDump(&owner);
  TQorBackUpFile* bkup = new TQorBackUpFile(&owner);
  TSaveTransaction* write = new TSaveTransaction(&owner);
  int asked = 0;

  void SetUp() override {
    WriteFile(save, original);
    WriteFile(backup, Bytes{1, 2, 3});
    image->SetFileName(AnsiString(save));
    ASSERT_TRUE(image->LoadFile());
    image->WriteInt8(20, PlayerByte);
    write->SetImage(image);
    write->SetBackUp(bkup);
    write->SetHistoryRoot(AnsiString(history));
    write->SetLockWait(std::chrono::milliseconds(300));
  }
  // Answers every question with Answer, counting them.
  void Answer(TOutsideChange answer, const std::function<void()>& meanwhile = {}) {
    write->OnOutsideChange = [this, answer, meanwhile](TObject*) {
      ++asked;
      if (meanwhile) meanwhile();
      return answer;
    };
  }
  static Bytes With(Bytes bytes, std::size_t at, uint8_t value) {
    bytes[at] = value;
    return bytes;
  }
};

TEST_F(SaveTransaction, OnlyAFileThatReallyChangedIsAnOutsideChange) {
  const struct {
    const char* name;
    std::function<void(const std::string&, const Bytes&)> game;
    bool outside;
  } cases[] = {
      {"untouched", [](const std::string&, const Bytes&) {}, false},
      {"replaced by the same bytes", [](const std::string& p, const Bytes& b) { GameReplaces(p, b); }, false},
      {"rewritten in place with the same bytes", [](const std::string& p, const Bytes& b) { WriteFile(p, b); }, false},
      {"another byte, same size, in place",
       [](const std::string& p, const Bytes& b) { WriteFile(p, With(b, GameByte, 99)); }, true},
      // The file now holds what the image holds, but not what was loaded.
      {"the game wrote the player's very value",
       [](const std::string& p, const Bytes& b) { GameReplaces(p, With(b, PlayerByte, 20)); }, true},
      {"longer", [](const std::string& p, Bytes b) { b.push_back(0); GameReplaces(p, b); }, true},
      {"shorter", [](const std::string& p, Bytes b) { b.pop_back(); GameReplaces(p, b); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(save, original);
    ASSERT_TRUE(image->LoadFile());
    image->WriteInt8(20, PlayerByte);
    c.game(save, original);
    asked = 0;
    Answer(TOutsideChange::Cancel);
    EXPECT_EQ(write->Write(), c.outside ? TResult::Cancelled : TResult::Written) << write->ErrMsg();
    EXPECT_EQ(asked, c.outside ? 1 : 0);
    if (!c.outside) {
      EXPECT_EQ(ReadFile(save), With(original, PlayerByte, 20));
    }
  }
}

TEST_F(SaveTransaction, TheThreeAnswersToAnOutsideChange) {
  const Bytes newer = With(original, GameByte, 99);
  const struct {
    TOutsideChange answer;
    TResult result;
    Bytes onDisk, backedUp;
    bool editsKept;  // the image still holds the player's change
  } cases[] = {
      {TOutsideChange::Merge, TResult::Written, With(newer, PlayerByte, 20), newer, true},
      {TOutsideChange::Reload, TResult::Reloaded, newer, Bytes{1, 2, 3}, false},
      {TOutsideChange::Cancel, TResult::Cancelled, newer, Bytes{1, 2, 3}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    WriteFile(save, original);
    WriteFile(backup, Bytes{1, 2, 3});
    ASSERT_TRUE(image->LoadFile());
    image->WriteInt8(20, PlayerByte);
    GameReplaces(save, newer);
    asked = 0;
    Answer(c.answer);
    EXPECT_EQ(write->Write(), c.result) << write->ErrMsg();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadFile(save), c.onDisk);
    EXPECT_EQ(ReadFile(backup), c.backedUp);
    EXPECT_EQ(write->Merged(), c.answer == TOutsideChange::Merge);
    image->SetOffset(0);
    EXPECT_EQ(image->ReadInt8(PlayerByte), c.editsKept ? 20 : static_cast<int8_t>(original[PlayerByte]));
    EXPECT_EQ(image->ReadInt8(GameByte), c.answer == TOutsideChange::Cancel ? static_cast<int8_t>(original[GameByte]) : 99);
  }
  // After the merge the image is the new file's: the next write is no
  // outside change, and the merge is in the history as the game left it.
  WriteFile(save, original);
  ASSERT_TRUE(image->LoadFile());
  image->WriteInt8(20, PlayerByte);
  GameReplaces(save, newer);
  Answer(TOutsideChange::Merge);
  ASSERT_EQ(write->Write(), TResult::Written);
  EXPECT_TRUE(image->Changes().empty());
  image->WriteInt8(21, PlayerByte);
  asked = 0;
  EXPECT_EQ(write->Write(), TResult::Written);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(ReadFile(save), With(newer, PlayerByte, 21));
  ASSERT_TRUE(write->KeptCopy());
  EXPECT_EQ(ReadFile(write->KeptCopy()->Entry.FileName.str()), With(newer, PlayerByte, 20));
}

// The question is asked without the lock, so that other writers are not
// kept waiting on a player; a file changed again meanwhile is asked about
// again, and the merge goes onto the newest content.
TEST_F(SaveTransaction, TheQuestionIsAskedWithoutTheLockAndAgainWhenTheFileChangesOnceMore) {
  GameReplaces(save, With(original, GameByte, 99));
  std::vector<bool> lockFree;
  Answer(TOutsideChange::Merge, [&] {
    lockFree.push_back(LockFree(save));
    if (asked == 1) GameReplaces(save, With(With(original, GameByte, 98), GameByte + 1, 97));
  });
  EXPECT_EQ(write->Write(), TResult::Written) << write->ErrMsg();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(lockFree, (std::vector<bool>{true, true}));
  EXPECT_EQ(ReadFile(save), With(With(With(original, GameByte, 98), GameByte + 1, 97), PlayerByte, 20));
  EXPECT_TRUE(LockFree(save));

  // A caller that holds the lock itself is asked while it holds it.
  TSaveLock held;
  ASSERT_EQ(held.Acquire(AnsiString(save)), TSaveLock::TResult::Held);
  write->SetHeldLock(&held);
  image->WriteInt8(30, PlayerByte);
  GameReplaces(save, original);
  lockFree.clear();
  asked = 0;
  Answer(TOutsideChange::Merge, [&] { lockFree.push_back(LockFree(save)); });
  EXPECT_EQ(write->Write(), TResult::Written);
  EXPECT_EQ(lockFree, (std::vector<bool>{false}));
  EXPECT_EQ(ReadFile(save), With(original, PlayerByte, 30));
  EXPECT_TRUE(held.Held());
}

TEST_F(SaveTransaction, AnotherWriterHoldingTheLockMakesTheWriteWaitThenFailWithoutChange) {
  {
    THolder other(save);
    ASSERT_TRUE(other.Taken());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(write->Write(), TResult::Failed);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(write->FailedAt(), TSaveTransaction::TStage::Lock);
    EXPECT_NE(write->ErrMsg().Pos(save.c_str()), 0) << write->ErrMsg();
    EXPECT_NE(write->ErrMsg().Pos("書き込みませんでした"), 0) << write->ErrMsg();
    EXPECT_GE(waited, std::chrono::milliseconds(290));
    EXPECT_LT(waited, std::chrono::seconds(3));
    EXPECT_EQ(ReadFile(save), original);
    EXPECT_EQ(ReadFile(backup), (Bytes{1, 2, 3}));
  }
  EXPECT_EQ(write->Write(), TResult::Written);

  // The lock is the file's, whatever name leads to it.
  std::vector<std::string> otherNames;
#ifdef _WIN32
  otherNames.push_back(dir.file("SAVEDATA.DAT"));
#else
  fs::create_symlink(Utf8Path(save), Utf8Path(dir.file("link.dat")));
  otherNames.push_back(dir.file("link.dat"));
  otherNames.push_back(dir.file("../") + dir.path().filename().string() + "/savedata.dat");
#endif
  fs::create_hard_link(Utf8Path(save), Utf8Path(dir.file("twin.dat")));
  otherNames.push_back(dir.file("twin.dat"));
  for (const std::string& name : otherNames) {
    SCOPED_TRACE(name);
    THolder viaOtherName(name);
    ASSERT_TRUE(viaOtherName.Taken());
    image->WriteInt8(21, PlayerByte);
    EXPECT_EQ(write->Write(), TResult::Failed);
    EXPECT_EQ(write->FailedAt(), TSaveTransaction::TStage::Lock);
  }
}

// A writer that held the lock while it renamed its new file over the save
// holds the lock of a file that has no name now: the next writer takes the
// lock of the file the name leads to and goes on at once.
TEST_F(SaveTransaction, TheLockOfAFileReplacedMeanwhileIsNotWaitedFor) {
  THolder oldFile(save);
  ASSERT_TRUE(oldFile.Taken());
  GameReplaces(save, original);  // the same content: no outside change
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(write->Write(), TResult::Written) << write->ErrMsg();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  EXPECT_EQ(ReadFile(save), With(original, PlayerByte, 20));
}

// The save deleted or moved away since the load is asked about too: made
// anew from the image, or nothing done. Without a question it fails.
TEST_F(SaveTransaction, ASaveGoneSinceTheLoadIsMadeAnewOnlyWhenTheAnswerSaysSo) {
  fs::rename(Utf8Path(save), Utf8Path(dir.file("moved.dat")));
  EXPECT_EQ(write->Write(), TResult::Failed);
  EXPECT_EQ(write->FailedAt(), TSaveTransaction::TStage::Gone);
  EXPECT_NE(write->ErrMsg().Pos("削除されたか別の場所に移された"), 0) << write->ErrMsg();

  bool makeAnew = false;
  write->OnSaveGone = [&](TObject*) {
    ++asked;
    return makeAnew;
  };
  EXPECT_EQ(write->Write(), TResult::Cancelled);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(fs::exists(Utf8Path(save)));
  EXPECT_FALSE(image->Changes().empty());

  makeAnew = true;
  EXPECT_EQ(write->Write(), TResult::Written) << write->ErrMsg();
  EXPECT_TRUE(write->Created());
  EXPECT_EQ(ReadFile(save), With(original, PlayerByte, 20));
  EXPECT_EQ(ReadFile(backup), (Bytes{1, 2, 3}));  // no old content: the old backup stays
  EXPECT_TRUE(write->BackUpFileName().IsEmpty());
  EXPECT_TRUE(image->Changes().empty());

  // A file that came back while the question was open is a file to check:
  // asked about as changed, not overwritten.
  image->WriteInt8(22, PlayerByte);
  fs::remove(Utf8Path(save));
  asked = 0;
  write->OnSaveGone = [&](TObject*) {
    ++asked;
    WriteFile(save, With(original, GameByte, 55));
    return true;
  };
  Answer(TOutsideChange::Merge);
  EXPECT_EQ(write->Write(), TResult::Written) << write->ErrMsg();
  EXPECT_EQ(asked, 2);  // gone, then changed
  EXPECT_EQ(ReadFile(save), With(With(original, GameByte, 55), PlayerByte, 22));
  EXPECT_FALSE(write->Created());
}

TEST_F(SaveTransaction, TheBackupIsTheFileOnDiskAndTheHistoryCopyIsMadeFromIt) {
  ASSERT_EQ(write->Write(), TResult::Written);
  // Nothing of the write's own beside the save: its lock is the file's own.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(testsupport::PathUtf8(entry.path().filename()));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"history", "savedata.BAK", "savedata.dat"}));
  EXPECT_EQ(ReadFile(backup), original);
  EXPECT_EQ(ReadFile(save), With(original, PlayerByte, 20));
  EXPECT_EQ(write->BackUpFileName(), AnsiString(backup));
  ASSERT_TRUE(write->KeptCopy());
  EXPECT_TRUE(write->KeptCopy()->Added);
  EXPECT_EQ(ReadFile(write->KeptCopy()->Entry.FileName.str()), original);
  EXPECT_TRUE(write->HistoryWarning().IsEmpty());

  // A history that cannot take the copy only warns: the write happened.
  fs::remove_all(Utf8Path(history));
  WriteFile(history, Bytes{9});
  image->WriteInt8(21, PlayerByte);
  EXPECT_EQ(write->Write(), TResult::Written);
  EXPECT_EQ(ReadFile(save), With(original, PlayerByte, 21));
  EXPECT_EQ(ReadFile(backup), With(original, PlayerByte, 20));
  EXPECT_NE(write->HistoryWarning().Pos("バックアップ履歴にコピーできませんでした。"), 0) << write->HistoryWarning();
  EXPECT_NE(write->HistoryWarning().Pos(history.c_str()), 0) << write->HistoryWarning();
  EXPECT_TRUE(write->HistoryError());
  EXPECT_FALSE(write->KeptCopy());
}

// A save with a second name is written in place, once its backup is made:
// the backup holds the old content, never the room reserved for the new.
TEST_F(SaveTransaction, AHardLinkedSaveIsBackedUpBeforeItIsWrittenInPlace) {
  const Bytes shortSave(100, 5);
  WriteFile(save, shortSave);
  fs::create_hard_link(Utf8Path(save), Utf8Path(dir.file("twin.dat")));
  ASSERT_TRUE(image->LoadFile());
  image->WriteInt8(20, PlayerByte);  // beyond the end: the file grows
  ASSERT_EQ(write->Write(), TResult::Written) << write->ErrMsg();
  EXPECT_EQ(ReadFile(backup), shortSave);
  Bytes grown = shortSave;
  grown.resize(PlayerByte + 1, 0);
  grown[PlayerByte] = 20;
  EXPECT_EQ(ReadFile(save), grown);
  EXPECT_EQ(ReadFile(dir.file("twin.dat")), grown);
}

// What fails before the backup is replaced leaves both files as they were.
TEST_F(SaveTransaction, AWriteThatFailsLeavesTheSaveAndTheOldBackup) {
  const struct {
    const char* name;
    std::function<void()> arrange, undo;
    TSaveTransaction::TStage stage;
  } cases[] = {
      {"the backup's name taken by a folder",
       [&] {
         fs::remove(Utf8Path(backup));
         fs::create_directory(Utf8Path(backup));
       },
       [&] {
         fs::remove(Utf8Path(backup));
         WriteFile(backup, Bytes{1, 2, 3});
       },
       TSaveTransaction::TStage::BackUp},
      {"the save unreadable: a folder in its place",
       [&] {
         fs::remove(Utf8Path(save));
         fs::create_directory(Utf8Path(save));
       },
       [&] {
         fs::remove(Utf8Path(save));
         WriteFile(save, original);
       },
       TSaveTransaction::TStage::Check},
      {"a name with a blank at its end", [&] { image->SetFileName(AnsiString(save + " ")); },
       [&] { image->SetFileName(AnsiString(save)); }, TSaveTransaction::TStage::Name},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    EXPECT_EQ(write->Write(), TResult::Failed);
    EXPECT_EQ(write->FailedAt(), c.stage) << write->ErrMsg();
    EXPECT_FALSE(write->ErrMsg().IsEmpty());
    c.undo();
    EXPECT_EQ(ReadFile(save), original);
    EXPECT_EQ(ReadFile(backup), (Bytes{1, 2, 3}));
    EXPECT_FALSE(image->Changes().empty());
  }
#ifdef _WIN32
  // A read-only save is refused before anything is written.
  ASSERT_TRUE(::SetFileAttributesW(Utf8Path(save).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(write->Write(), TResult::Failed);
  EXPECT_EQ(write->FailedAt(), TSaveTransaction::TStage::Save);
  ::SetFileAttributesW(Utf8Path(save).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFile(backup), (Bytes{1, 2, 3}));
#endif
}

}  // namespace
