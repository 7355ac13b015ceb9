// Writers of ours on one save at the same moment, over many rounds: every
// change a writer reports as written must be in the file afterwards,
// whatever name each writer reaches the file by and whatever its
// environment. The writers are the real savetool and a process that writes
// as the editor does (a loaded image, a change, the write transaction, the
// player answering "merge" when the file changed since the load). And the
// game, which takes no lock, saving at a random moment into each write: its
// save is never written over unseen.
// SAVEEDIT_RACE_ROUNDS=N runs every race N rounds.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "faults/seed.h"
#include "rtl/programname.h"
#include "savecore/savetransaction.h"
#include "support/child.h"
#include "support/env.h"
#include "support/rowname.h"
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

  // savetool with Args once the gate opens; RuntimeDir gives it a run
  // folder of a desktop session ($XDG_RUNTIME_DIR) or none, as under ssh,
  // cron or a service.
  // Its error output goes to ErrFile where one is named.
  testsupport::TChild SaveTool(TGate& gate, const std::vector<std::string>& args, bool runtimeDir = false,
                               const std::string& errFile = "") {
    const std::string run = dir.file("run");
    return testsupport::TChild([&gate, args, runtimeDir, run, errFile]() -> int {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(errFile.empty() ? null : ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      if (runtimeDir) {
        ::mkdir(run.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
      }
      gate.Wait();
      testsupport::ExecProgram(SAVETOOL_PATH, args);
    });
  }

  // One writer of a race: the name it writes the save through, and whether
  // it runs with a session's run folder.
  struct TWriter {
    std::string File;
    bool RuntimeDir = false;
  };
  struct TTally {
    int Written = 0;  // writes reported as done
    int Lost = 0;     // of them, those not in the file afterwards
    int Failed = 0;   // writes that did not report success
    std::string Why;  // what the first of them said
  };
  std::string ErrFile(std::size_t writer) const { return dir.file("err-" + std::to_string(writer) + ".txt"); }
  // Att of character 1 in save slot Slot (from 1), as savetool names it.
  static std::size_t AttOfSlot(int slot) { return 168 + 1356 * static_cast<std::size_t>(slot - 1) + 4; }

  // Rounds of the Writers at once on the save Content is put into through
  // File, each writer setting Att of a slot of its own to a value of the
  // round.
  TTally RunRace(const std::string& file, const std::vector<TWriter>& writers, int rounds, const Bytes& content) {
    TTally tally;
    for (int round = 0; round < rounds; ++round) {
      testsupport::WriteFile(file, content);  // in place: hard links stay links
      TGate gate;
      std::vector<testsupport::TChild> children;
      std::vector<uint8_t> values;
      for (std::size_t w = 0; w < writers.size(); ++w) {
        const int slot = static_cast<int>(w) + 1;
        values.push_back(static_cast<uint8_t>((round * 7 + slot) % 90 + 1));
        children.push_back(SaveTool(gate,
                                    {"set", writers[w].File, "--slot", std::to_string(slot), "--char", "1", "--att",
                                     std::to_string(values.back())},
                                    writers[w].RuntimeDir, ErrFile(w)));
      }
      gate.Open();
      std::vector<int> exits;
      for (auto& child : children) exits.push_back(child.Wait(std::chrono::seconds(60)).Exit);
      const Bytes now = ReadFile(file);
      for (std::size_t w = 0; w < writers.size(); ++w) {
        // Each waits for the others' lock far less than its bound.
        if (exits[w] != 0) {
          if (tally.Failed++ == 0) {
            const Bytes said = ReadFile(ErrFile(w));
            tally.Why = "exit " + std::to_string(exits[w]) + ": " + std::string(said.begin(), said.end());
          }
          continue;
        }
        ++tally.Written;
        tally.Lost += now[AttOfSlot(static_cast<int>(w) + 1)] != values[w];
      }
    }
    return tally;
  }
};

// Writers of one save, each by its own name or in its own environment.
struct TRaceRow {
  const char* Name;
  int Rounds;
  std::size_t Size;  // of the save; 0 for a save file's own length
  // Makes the names in Dir and gives the writers; File is the name the
  // test puts the content in through.
  std::function<std::vector<std::pair<std::string, bool>>(const testsupport::TempDir& dir, std::string& file)> Writers;
};

class RaceOfNames : public Race, public ::testing::WithParamInterface<TRaceRow> {};

TEST_P(RaceOfNames, EveryChangeReportedAsWrittenIsInTheFile) {
  const TRaceRow& row = GetParam();
  std::string file;
  std::vector<TWriter> writers;
  for (const auto& [name, runtimeDir] : row.Writers(dir, file)) writers.push_back({name, runtimeDir});
  Bytes content = original;
  if (row.Size) content = testsupport::PatternBytes(row.Size, 3);
  const TTally tally = RunRace(file, writers, faults::RaceRounds(row.Rounds), content);
  EXPECT_EQ(tally.Failed, 0) << "writes that failed, the first: " << tally.Why;
  EXPECT_EQ(tally.Lost, 0) << "changes reported as written but not in the file, of " << tally.Written;
  std::cout << tally.Lost << " of " << tally.Written << " changes reported as written were lost\n";
}

std::vector<TRaceRow> RaceRows() {
  namespace fs = std::filesystem;
  return {
      {"two names of one file: a hard link in another folder", 40, 0,
       [](const testsupport::TempDir& dir, std::string& file) {
         fs::create_directories(dir.file("a"));
         fs::create_directories(dir.file("b"));
         file = dir.file("a/savedata.dat");
         testsupport::WriteFile(file, {});
         fs::create_hard_link(file, dir.file("b/savedata.dat"));
         const std::string other = dir.file("b/savedata.dat");
         return std::vector<std::pair<std::string, bool>>{{file, false}, {other, false}, {file, false}, {other, false}};
       }},
      {"a symbolic link, a path through dot-dot and the plain name", 40, 0,
       [](const testsupport::TempDir& dir, std::string& file) {
         fs::create_directories(dir.file("game/sub"));
         file = dir.file("game/savedata.dat");
         testsupport::WriteFile(file, {});
         fs::create_symlink(file, dir.file("link.dat"));
         return std::vector<std::pair<std::string, bool>>{
             {file, false}, {dir.file("link.dat"), false}, {dir.file("game/sub/../savedata.dat"), false}, {file, false}};
       }},
      {"with and without a session's run folder (ssh, cron, a service)", 40, 0,
       [](const testsupport::TempDir& dir, std::string& file) {
         file = dir.file("savedata.dat");
         return std::vector<std::pair<std::string, bool>>{{file, true}, {file, false}, {file, true}, {file, false}};
       }},
      {"a 64 MiB save with and without a session's run folder", 6, std::size_t{64} << 20,
       [](const testsupport::TempDir& dir, std::string& file) {
         file = dir.file("savedata.dat");
         return std::vector<std::pair<std::string, bool>>{{file, true}, {file, false}};
       }},
  };
}

INSTANTIATE_TEST_SUITE_P(, RaceOfNames, ::testing::ValuesIn(RaceRows()),
                         [](const auto& row) { return testsupport::RowName(row.param.Name); });

// The game's folder reached through a bind mount as well as by its own
// path: one file, two paths that no resolving of links makes one. In a
// mount namespace of the test's own, as root.
TEST_F(Race, WritersThroughABindMountAndTheFoldersOwnPathLoseNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "a bind mount needs root";
  std::filesystem::create_directories(dir.file("game"));
  std::filesystem::create_directories(dir.file("mounted"));
  const std::string file = dir.file("game/savedata.dat"), other = dir.file("mounted/savedata.dat");
  const testsupport::TChildResult result = testsupport::RunInChild([&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0) return "skip: no mount namespace here";
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(dir.file("game").c_str(), dir.file("mounted").c_str(), nullptr, MS_BIND, nullptr) != 0)
      return "skip: the bind mount is refused here";
    testsupport::WriteFile(file, original);
    if (!testsupport::FileExists(other)) return "the bind mount does not show the file";
    const TTally tally = RunRace(file, {{file, false}, {other, false}, {file, false}, {other, false}},
                              faults::RaceRounds(40), original);
    return std::to_string(tally.Lost) + " of " + std::to_string(tally.Written) + ", " +
           std::to_string(tally.Failed) + " failed " + tally.Why;
  });
  ASSERT_EQ(result.End.Exit, 0);
  if (result.Output.rfind("skip: ", 0) == 0) GTEST_SKIP() << result.Output;
  EXPECT_EQ(result.Output.substr(0, 2), "0 ") << "changes reported as written but lost: " << result.Output;
  EXPECT_NE(result.Output.find(", 0 failed"), std::string::npos) << result.Output;
  std::cout << result.Output << " changes reported as written were lost\n";
}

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

// The game saving once at a random moment into each savetool write, in
// place or as a new file renamed over the old one: whenever it lands,
// before, during or after the write, its save is in the file afterwards.
// When it landed between savetool's read and its write, savetool writes its
// value onto the game's newer content and says so: then both are there.
struct TGameRow {
  const char* Name;
  bool ByRename;
};

class GameSavesDuringAWrite : public Race, public ::testing::WithParamInterface<TGameRow> {};

TEST_P(GameSavesDuringAWrite, TheGamesSaveIsNeverWrittenOver) {
  const bool byRename = GetParam().ByRename;
  const int rounds = faults::RaceRounds(120);
  const unsigned seed = faults::TestSeed();
  SCOPED_TRACE("SAVEEDIT_TEST_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  // savetool takes a few milliseconds here, most of them to start.
  std::uniform_int_distribution<int> delayUs(0, 6000);
  int lost = 0, failed = 0, merged = 0;
  testsupport::ScopedEnv english{"LANG", "en_US.UTF-8"};
  for (int round = 0; round < rounds; ++round) {
    testsupport::WriteFile(save, original);
    Bytes game = original;
    game[5000] = static_cast<uint8_t>(round);
    game[5001] = static_cast<uint8_t>(round >> 8 | 0x80);
    const int delay = delayUs(random);
    TGate gate;
    testsupport::TChild tool = SaveTool(
        gate, {"set", save, "--slot", "1", "--char", "1", "--att", std::to_string(round % 90 + 1)}, false, ErrFile(0));
    testsupport::TChild player([&]() -> int {
      gate.Wait();
      ::usleep(static_cast<useconds_t>(delay));
      if (!byRename) {
        testsupport::WriteFile(save, game);
        return 0;
      }
      testsupport::WriteFile(save + ".new", game);
      return ::rename((save + ".new").c_str(), save.c_str()) == 0 ? 0 : 1;
    });
    gate.Open();
    const int toolExit = tool.Wait(std::chrono::seconds(30)).Exit;
    const Bytes err = ReadFile(ErrFile(0));
    const std::string said(err.begin(), err.end());
    if (toolExit != 0) {
      ++failed;
      ADD_FAILURE() << "round " << round << ": savetool failed: " << said;
    }
    ASSERT_EQ(player.Wait(std::chrono::seconds(30)).Exit, 0);
    const Bytes now = ReadFile(save);
    if (now.size() != game.size() || now[5000] != game[5000] || now[5001] != game[5001]) {
      ++lost;
      ADD_FAILURE() << "round " << round << ": the game's save " << delay << " us into the write was written over";
    }
    if (toolExit == 0 && said.find("warning: another program (the game?) changed the file after it was read; only "
                                   "the values given were written onto its new content.") != std::string::npos) {
      ++merged;
      EXPECT_EQ(now.at(AttOfSlot(1)), round % 90 + 1) << "round " << round << ": merged, yet savetool's value is gone";
    }
  }
  EXPECT_EQ(failed, 0) << "savetool writes that failed";
  EXPECT_GT(merged, 0) << "no game save landed between savetool's read and its write";
  std::cout << lost << " of " << rounds << " game saves written over, " << failed << " savetool writes failed, "
            << merged << " written onto the game's newer content\n";
}

INSTANTIATE_TEST_SUITE_P(, GameSavesDuringAWrite,
                         ::testing::Values(TGameRow{"in place", false}, TGameRow{"by rename", true}),
                         [](const auto& row) { return testsupport::RowName(row.param.Name); });

}  // namespace
