// TFileWatcher on the headless backend, whose file-change reports the test
// scripts and whose timers run on its manual clock; the file itself is real.
// A change is taken once the file has been quiet for the quiet moment (or at
// the latest moment, for a file that never rests), on a later turn of the
// main loop, and never when the file is still the one its owner knows.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "backends/headless/headless.h"
#include "forms/filewatcher.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

class FileWatcherTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::WriteFile(save, testsupport::Bytes(100, 1));
    watcher.OnChange = [this](TObject*) { ++changes; };
    watcher.SetFileName(AnsiString(save));
  }

  // The system reports a change, and Ms milliseconds pass.
  void Report(unsigned ms) {
    ws.FileChanged(save);
    ws.Advance(ms);
  }
  // What the main loop's next turn brings.
  int Taken() {
    application.ProcessAsyncCalls();
    return changes;
  }
  // The file as a program leaves it that wrote it a while ago: its stamp
  // cannot hide a later write.
  TFileStamp SettledStamp(const testsupport::Bytes& content) {
    testsupport::WriteFile(save, content);
    fs::last_write_time(testsupport::Utf8Path(save), fs::file_time_type::clock::now() - std::chrono::hours(1));
    return TFileReader(AnsiString(save)).Stamp();
  }

  TApplication application;
  headless::THeadlessWidgetSet& ws = headless::Install();
  testsupport::TempDir dir;
  std::string save = dir.file("savedata.dat");
  TFileWatcher watcher{nullptr};
  int changes = 0;
};

TEST_F(FileWatcherTest, AChangeIsTakenOnceTheFileIsQuietOnTheLoopsNextTurn) {
  ASSERT_EQ(ws.WatchedFiles(), std::vector<std::string>{save});
  // A program that saves in three steps, 100 ms apart.
  Report(100);
  Report(100);
  Report(TFileWatcher::DefaultQuietTime - 1);
  EXPECT_EQ(Taken(), 0) << "taken before the file was quiet";
  ws.Advance(1);
  EXPECT_EQ(changes, 0) << "taken inside the timer, not on the loop's turn";
  EXPECT_EQ(Taken(), 1);
  // Once, not once a report.
  ws.Advance(5000);
  EXPECT_EQ(Taken(), 1);
}

TEST_F(FileWatcherTest, AFileThatNeverRestsIsTakenAtTheLatestMoment) {
  for (unsigned t = 0; t + 100 < TFileWatcher::DefaultMaxDelay; t += 100) Report(100);
  EXPECT_EQ(Taken(), 0);
  Report(100);
  EXPECT_EQ(Taken(), 1);
}

TEST_F(FileWatcherTest, TheOwnersOwnWriteIsNoChangeAnotherWriteAfterItIs) {
  watcher.SetKnown(SettledStamp(testsupport::Bytes(100, 2)));
  Report(TFileWatcher::DefaultQuietTime);
  EXPECT_EQ(Taken(), 0) << "the file the owner wrote itself was reported";

  // Another program writes after it: another size, or the same size later.
  testsupport::WriteFile(save, testsupport::Bytes(100, 3));
  Report(TFileWatcher::DefaultQuietTime);
  EXPECT_EQ(Taken(), 1);
}

TEST_F(FileWatcherTest, WhereTheStampCannotTellTheOwnerIsToldAndCompares) {
  testsupport::WriteFile(save, testsupport::Bytes(100, 2));
  watcher.SetKnown(TFileReader(AnsiString(save)).Stamp());  // taken just after the write
  Report(TFileWatcher::DefaultQuietTime);
  EXPECT_EQ(Taken(), 1);
}

TEST_F(FileWatcherTest, AFileRemovedIsAChange) {
  watcher.SetKnown(SettledStamp(testsupport::Bytes(100, 2)));
  fs::remove(testsupport::Utf8Path(save));
  Report(TFileWatcher::DefaultQuietTime);
  EXPECT_EQ(Taken(), 1);
}

TEST_F(FileWatcherTest, AWatchThatEndedStartsAgainWhenTheNameIsSetAgain) {
  ws.FileChanged(save, true);  // the folder went
  EXPECT_FALSE(watcher.Watching());
  EXPECT_TRUE(ws.WatchedFiles().empty());
  watcher.SetFileName(AnsiString(save));
  EXPECT_TRUE(watcher.Watching());
  EXPECT_EQ(ws.WatchedFiles(), std::vector<std::string>{save});
  // Another name ends the first watch; none ends every watch.
  watcher.SetFileName(AnsiString(dir.file("other.dat")));
  EXPECT_EQ(ws.WatchedFiles(), std::vector<std::string>{dir.file("other.dat")});
  watcher.SetFileName("");
  EXPECT_TRUE(ws.WatchedFiles().empty());
}

TEST_F(FileWatcherTest, ACallQueuedByAWatcherThatIsGoneDoesNothing) {
  auto* owned = new TFileWatcher(nullptr);
  bool called = false;
  owned->OnChange = [&](TObject*) { called = true; };
  owned->SetFileName(AnsiString(save));
  Report(TFileWatcher::DefaultQuietTime);
  delete owned;
  application.ProcessAsyncCalls();
  EXPECT_FALSE(called);
}

}  // namespace
