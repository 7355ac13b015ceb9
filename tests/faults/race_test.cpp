// Two writers of ours on one save at the same moment, over many rounds:
// every change a writer reports as written must be in the file afterwards.
// The writers are the real savetool and a process that writes as the editor
// does (a loaded image, a change, the write transaction, the player
// answering "merge" when the file changed since the load).

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <functional>
#include <string>
#include <vector>

#include "components/savetransaction.h"
#include "rtl/programname.h"
#include "support/child.h"
#include "support/env.h"
#include "support/tempdir.h"

namespace {

using testsupport::Bytes;
using testsupport::ReadFile;

// Att of slot 1 tab 1, and Def of slot 2 tab 2, as savetool's options name them.
constexpr std::size_t FirstAtt = 172;
constexpr std::size_t SecondDef = 1674;

class Race : public ::testing::Test {
protected:
  testsupport::TempDir dir;
  std::string save = dir.file("savedata.dat");
  testsupport::ScopedEnv state{"XDG_STATE_HOME", dir.file("state").c_str()};
  testsupport::ScopedEnv runtime{"XDG_RUNTIME_DIR", nullptr};
  testsupport::ScopedEnv tmp{"TMPDIR", dir.str().c_str()};
  Bytes original = testsupport::SaveFixture();

  // A gate that every child waits at until the test opens it, so that the
  // writers start together.
  struct TGate {
    int fds[2];
    TGate() { EXPECT_EQ(::pipe(fds), 0); }
    ~TGate() { Open(); }
    void Wait() const {
      ::close(fds[1]);
      char b;
      while (::read(fds[0], &b, 1) > 0) {
      }
    }
    void Open() {
      if (fds[1] >= 0) ::close(fds[1]);
      if (fds[0] >= 0) ::close(fds[0]);
      fds[0] = fds[1] = -1;
    }
  };

  testsupport::TChild SaveTool(TGate& gate, const std::vector<std::string>& args) {
    return testsupport::TChild([&gate, args]() -> int {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      gate.Wait();
      testsupport::ExecProgram(SAVETOOL_PATH, args);
    });
  }
};

TEST_F(Race, TwoSavetoolsChangingDifferentRecordsLoseNothing) {
  constexpr int Rounds = 40;
  int lost = 0, written = 0;
  for (int round = 0; round < Rounds; ++round) {
    testsupport::WriteFile(save, original);
    const uint8_t a = static_cast<uint8_t>(round % 90 + 1), b = static_cast<uint8_t>(round % 90 + 2);
    TGate gate;
    testsupport::TChild first =
        SaveTool(gate, {"set", save, "--slot", "1", "--char", "1", "--att", std::to_string(a)});
    testsupport::TChild second =
        SaveTool(gate, {"set", save, "--slot", "2", "--char", "2", "--def", std::to_string(b)});
    gate.Open();
    const int firstExit = first.Wait(std::chrono::seconds(30)).Exit;
    const int secondExit = second.Wait(std::chrono::seconds(30)).Exit;
    const Bytes now = ReadFile(save);
    // Both wait for each other's lock far less than its bound.
    EXPECT_EQ(firstExit, 0);
    EXPECT_EQ(secondExit, 0);
    if (firstExit == 0) ++written, lost += now[FirstAtt] != a;
    if (secondExit == 0) ++written, lost += now[SecondDef] != b;
  }
  EXPECT_EQ(lost, 0) << "changes reported as written but not in the file, of " << written;
}

// The editor loads the save, then the player edits and writes while savetool
// changes another record: whichever comes first, both changes end up in the
// file, the editor's write merging onto what savetool wrote after its load.
TEST_F(Race, TheEditorsWriteAndASavetoolLoseNothing) {
  constexpr int Rounds = 30;
  int lost = 0, written = 0, merged = 0;
  for (int round = 0; round < Rounds; ++round) {
    testsupport::WriteFile(save, original);
    const uint8_t a = static_cast<uint8_t>(round % 90 + 1), b = static_cast<uint8_t>(round % 90 + 2);
    TGate gate;
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    testsupport::TChild editor([&] {
      ::close(report[0]);
      SetProgramName("saveedit");  // the editor's name: its lock and run folder are savetool's
      TComponent owner(nullptr);
      auto* image = new TQorFileDump(&owner);
      image->SetFileName(AnsiString(save));
      if (!image->LoadFile()) return 2;
      gate.Wait();
      // The player's write comes before, during or after savetool's.
      ::usleep(static_cast<useconds_t>(round % 10) * 1500);
      image->WriteInt8(a, static_cast<int32_t>(FirstAtt));
      auto* write = new TSaveTransaction(&owner);
      write->SetImage(image);
      write->SetBackUp(new TQorBackUpFile(&owner));
      write->OnOutsideChange = [](TObject*) { return TOutsideChange::Merge; };
      if (write->Write() != TSaveTransaction::TResult::Written) return 1;
      const char how = write->Merged() ? 'm' : 'w';
      return ::write(report[1], &how, 1) == 1 ? 0 : 3;
    });
    ::close(report[1]);
    testsupport::TChild tool = SaveTool(gate, {"set", save, "--slot", "2", "--char", "2", "--def", std::to_string(b)});
    gate.Open();
    const int editorExit = editor.Wait(std::chrono::seconds(30)).Exit;
    const int toolExit = tool.Wait(std::chrono::seconds(30)).Exit;
    char how = 0;
    if (::read(report[0], &how, 1) == 1 && how == 'm') ++merged;
    ::close(report[0]);
    const Bytes now = ReadFile(save);
    EXPECT_EQ(editorExit, 0);
    EXPECT_EQ(toolExit, 0);
    if (editorExit == 0) ++written, lost += now[FirstAtt] != a;
    if (toolExit == 0) ++written, lost += now[SecondDef] != b;
  }
  EXPECT_EQ(lost, 0) << "changes reported as written but not in the file, of " << written;
  std::cout << merged << " of " << Rounds << " editor writes merged onto savetool's\n";
}

// The game saving again and again while savetool sets a value: whenever the
// game saved between savetool's read and its write, savetool writes its
// value onto the game's newer content and says so.
TEST_F(Race, ASavetoolWhileTheGameKeepsSavingWritesOntoItsNewerFileAndSaysSo) {
  // Runs until a few have met the game in between (one in six or so).
  constexpr int MaxRuns = 300, Enough = 3;
  testsupport::WriteFile(save, original);
  testsupport::TChild game([&] {
    Bytes content = original;
    for (uint32_t n = 0;; ++n) {
      content[5000] = static_cast<uint8_t>(n);
      content[5001] = static_cast<uint8_t>(n >> 8);
      testsupport::WriteFile(save + ".new", content);
      if (::rename((save + ".new").c_str(), save.c_str()) != 0) return 1;
      ::usleep(100);
    }
  });
  int merged = 0, written = 0;
  for (int run = 0; run < MaxRuns && merged < Enough; ++run) {
    const std::string out = dir.file("err.txt");
    testsupport::TChild tool([&]() -> int {
      ::setenv("LANG", "en_US.UTF-8", 1);
      const int null = ::open("/dev/null", O_WRONLY), err = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(null, 1);
      ::dup2(err, 2);
      testsupport::ExecProgram(SAVETOOL_PATH, {"set", save, "--slot", "1", "--char", "1", "--att", std::to_string(run % 90 + 1)});
    });
    const int exit = tool.Wait(std::chrono::seconds(30)).Exit;
    const Bytes err = ReadFile(out);
    const std::string text(err.begin(), err.end());
    EXPECT_TRUE(exit == 0 || text.find("kept being changed") != std::string::npos) << exit << ": " << text;
    if (exit != 0) continue;
    ++written;
    if (text.find("warning: another program (the game?) changed the file after it was read; only the values given "
                  "were written onto its new content.") != std::string::npos)
      ++merged;
  }
  game.Kill();
  game.Wait();
  EXPECT_GT(merged, 0) << "of " << written << " writes";
  std::cout << merged << " of " << written << " writes by savetool merged onto the game's newer file\n";
}

}  // namespace
