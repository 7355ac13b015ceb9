// savetool set: values checked before anything is written, the change
// table, the backup before the write, and a write that waits for another
// writer's lock.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "cli/savetool_run.h"
#include "rtl/programname.h"
#include "rtl/sysutils.h"
#include "savecore/savelock.h"
#include "support/env.h"
#include "support/rowname.h"
#include "support/typednumbers.h"

namespace {

using namespace savetooltest;

// One command line and what must follow from it. Writes maps file offsets to new byte values and
// also decides which way the backup is checked: with entries, the .BAK and the newest history copy
// must equal the old file; without, no .BAK may exist.
struct TSetCase {
  const char* Name;
  std::vector<std::string> Args;  // after "set savedata.dat"
  int Exit;
  std::map<std::size_t, uint8_t> Writes;  // expected new bytes; empty: file unchanged, no backup
  std::vector<std::string> Out, Err;      // texts expected in stdout / stderr
};

// gtest finds this overload by the argument's type when it prints a parameter; without it the
// struct would appear as a dump of its raw bytes.
void PrintTo(const TSetCase& c, std::ostream* os) { *os << c.Name; }

// Each row of SetCases is a test of its own, SaveToolSet.Table/<its name>.
class SaveToolSet : public SaveTool, public ::testing::WithParamInterface<TSetCase> {};

// An offset is 168 + 1356 * (slot - 1) + 24 * record + the field's place in the record. Slot 8
// with the last record, 7, starts at 168 + 9492 + 168 = 9828, so Vitality is at 9828 and 9829, Att
// (+4) at 9832, Level (+8) at 9836 and Mov (+11) at 9839. Refused statistic values exit with 1; a
// bad slot, character or option, or no value at all, exits with 2.
const TSetCase SetCases[] = {
    {"level by name", {"--slot", "1", "--char", "ザンベルク", "--level", "3"}, 0, {{176, 3}},
     {"１        ザンベルク    Ｌｅｖｅｌ   176", "データを書き換えました。バックアップ: savedata.BAK"}, {}},
    {"full-width slot, number, blanks and both vitality values",
     {"--slot", "８", "--char", "8", "--vitality", " 12 / 34 ", "--att", " 7 ", "--mov=99"}, 0,
     {{9828, 12}, {9829, 34}, {9832, 7}, {9839, 99}}, {"Ｖｉｔａｌｉｔｙ（右）", "9829"}, {}},
    {"one vitality side", {"--slot", "2", "--char", "ミルダ", "--vitality", "/0"}, 0, {{1669, 0}}, {}, {}},
    {"full-width values and slash", {"--slot", "８", "--char", "８", "--level", "３", "--att", " １５ ", "--vitality", "５０／９"},
     0, {{9836, 3}, {9832, 15}, {9828, 50}, {9829, 9}}, {}, {}},
    {"full-width value out of range", {"--slot", "1", "--char", "1", "--def", "１００"}, 1, {}, {},
     {"--def １００ (Ｄｅｆ): 値が無効です。有効値は（0～99）です。"}},
    {"every slot", {"--all-slots", "--char", "ガレス", "--def", "5"}, 0,
     {{198, 5}, {1554, 5}, {2910, 5}, {4266, 5}, {5622, 5}, {6978, 5}, {8334, 5}, {9690, 5}}, {"８"}, {}},
    {"dry run", {"--slot", "1", "--char", "1", "--level", "3", "--dry-run"}, 0, {},
     {"176", "--dry-run のため書き込みませんでした。"}, {}},
    {"level above 3", {"--slot", "1", "--char", "1", "--level", "4"}, 1, {}, {},
     {"--level 4 (Ｌｅｖｅｌ): 値が無効です。有効値は（0～3）です。"}},
    {"one refused among accepted", {"--slot", "1", "--char", "1", "--level", "2", "--att", "100", "--mov", "-1"}, 1, {},
     {}, {"--att 100 (Ａｔｔ): 値が無効です。有効値は（0～99）です。", "--mov -1 (Ｍｏｖ): 値が無効です。有効値は（0～99）です。"}},
    {"not a number", {"--slot", "1", "--char", "1", "--dex", "1x"}, 1, {}, {}, {"'1x' は有効な整数値ではありません"}},
    {"vitality without slash", {"--slot", "1", "--char", "1", "--vitality", "50"}, 1, {}, {}, {"--vitality 50"}},
    {"slot 9", {"--slot", "9", "--char", "1", "--level", "1"}, 2, {}, {}, {"9"}},
    {"unknown character", {"--slot", "1", "--char", "勇者", "--level", "1"}, 2, {}, {}, {"勇者"}},
    {"slot and all slots", {"--slot", "1", "--all-slots", "--char", "1", "--level", "1"}, 2, {}, {}, {"--all-slots"}},
    {"no value", {"--slot", "1", "--char", "1"}, 2, {}, {}, {"--level"}},
    {"unknown option", {"--slot", "1", "--char", "1", "--hp", "5"}, 2, {}, {}, {"--hp"}},
};

TEST_P(SaveToolSet, Table) {
  const TSetCase& c = GetParam();
  std::vector<std::string> args = {"set", "savedata.dat"};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  const TResult r = RunTool(dir, args);

  EXPECT_EQ(r.Exit, c.Exit) << r.Err;
  Bytes expected = original;
  for (const auto& [offset, value] : c.Writes) {
    // A byte that already held the value would let the row pass without a write. The assertion
    // stops the test there, so a changed fixture shows up as a bad row.
    ASSERT_NE(original[offset], value) << "the case must change byte " << offset;
    expected[offset] = value;
  }
  // The whole file is compared, so a stray write anywhere else fails the row as well.
  EXPECT_EQ(ReadFile(Save()), expected);
  if (c.Writes.empty()) {
    EXPECT_FALSE(FileExists(Backup()));
  } else {
    EXPECT_EQ(ReadFile(Backup()), original);
    // at(0) is the newest copy; on an empty history it throws, which fails the test instead of
    // reading past the end.
    EXPECT_EQ(HistoryContents(dir).at(0), original);
  }
  for (const auto& text : c.Out) EXPECT_NE(r.Out.find(text), std::string::npos) << text << "\n" << r.Out;
  for (const auto& text : c.Err) EXPECT_NE(r.Err.find(text), std::string::npos) << text << "\n" << r.Err;
  if (c.Exit != 0) {
    // A refusal belongs on stderr alone, so not even a part of the change table may have been
    // printed.
    EXPECT_EQ(r.Out, "");
  }
}

// gtest refuses blanks in a parameter's name, and rows such as "level by name" have them, so the
// name goes through RowName.
INSTANTIATE_TEST_SUITE_P(, SaveToolSet, ::testing::ValuesIn(SetCases),
                         [](const auto& row) { return testsupport::RowName(row.param.Name); });

// A typed number reads the same as a value and as a slot, and as the
// window's boxes read it.
TEST_F(SaveTool, TypedNumbersReadAlikeAsValuesAndSlots) {
  for (const auto& c : testsupport::TypedNumbers) {
    SCOPED_TRACE(c.Typed);
    // An accepted number in the previous round changed the file, so each round starts again from
    // the fixture.
    testsupport::WriteFile(Save(), original);
    const TResult att = RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--att", c.Typed}, English);
    // The error message quotes the number without the blanks around it, so the expected text is
    // trimmed in the same way.
    const std::string trimmed = Trim(AnsiString(c.Typed)).str();
    if (!c.Value) {
      EXPECT_EQ(att.Exit, 1);
      EXPECT_NE(att.Err.find("'" + trimmed + "' is not a valid integer."), std::string::npos) << att.Err;
    } else if (*c.Value < 0 || *c.Value > 99) {
      EXPECT_EQ(att.Exit, 1);
      EXPECT_NE(att.Err.find("invalid value; the valid values are 0 to 99."), std::string::npos) << att.Err;
    } else {
      EXPECT_EQ(att.Exit, 0) << att.Err;
      // 168 is the record of slot 1's first character and 4 the place of Att in it.
      EXPECT_EQ(ReadFile(Save())[168 + 4], *c.Value);
    }
    const TResult slot = RunTool(dir, {"show", "savedata.dat", "--slot", c.Typed}, English);
    // The same text given as a slot has the narrower range 1 to 8, and a miss is a usage error
    // with exit code 2, where a refused Att gives 1.
    const bool isSlot = c.Value && *c.Value >= 1 && *c.Value <= 8;
    EXPECT_EQ(slot.Exit, isSlot ? 0 : 2) << slot.Err;
    if (isSlot) {  // the rows name the slot in full-width digits
      // The full-width digits start at U+FF10, in UTF-8 EF BC 90, so slot 3 gives EF BC 93, "３".
      // The line break put before it in the search ties the match to the start of a row.
      const std::string caption{'\xEF', '\xBC', static_cast<char>(0x90 + *c.Value)};
      EXPECT_NE(slot.Out.find("\n" + caption + " "), std::string::npos) << slot.Out;
    }
  }
}

TEST_F(SaveTool, SettingTheCurrentValueWritesNothing) {
  Preset(172, 7);  // Att of slot 1, first character
  testsupport::WriteFile(Backup(), {1, 2, 3});  // an older backup must survive
  const TResult r = RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--att", "7"});
  EXPECT_EQ(r.Exit, 0);
  EXPECT_EQ(r.Out, "変更はありません。ファイルはそのままです。\n");
  EXPECT_EQ(ReadFile(Save()), original);
  EXPECT_EQ(ReadFile(Backup()), (Bytes{1, 2, 3}));
}

TEST_F(SaveTool, FailedBackupStopsTheWrite) {
  // A folder in the place of savedata.BAK makes it impossible to create the backup file there.
  std::filesystem::create_directory(Backup());
  // The change table is printed before the backup: a pipe closed meanwhile
  // must not turn the failure into an end by SIGPIPE.
  for (const TStdout where : {TStdout::File, TStdout::ClosedPipe}) {
    const TResult r =
        RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "3"}, Japanese, where);
    EXPECT_EQ(r.Exit, 1) << "signal " << r.Signal;
    EXPECT_NE(r.Err.find("バックアップ処理でエラーが発生しました。"), std::string::npos) << r.Err;
    // The message must name the failed backup and not the standard output, even in the round where
    // the pipe is closed.
    EXPECT_EQ(r.Err.find("標準出力"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(Save()), original);
  }
}

TEST_F(SaveTool, ShortFileWarnsAndGrowsWhereTheFieldIsWritten) {
  const Bytes head(original.begin(), original.begin() + 200);
  testsupport::WriteFile(Save(), head);
  const TResult r = RunTool(dir, {"set", "savedata.dat", "--slot", "8", "--char", "8", "--mov", "5"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_NE(r.Err.find("200 バイトで、完全なセーブデータ（9840 バイト）より短いです。"), std::string::npos) << r.Err;
  Bytes expected = head;
  // The written byte is 9839, so the file grows to 9840 bytes, and the gap from byte 200 up to it
  // is filled with zeros. The backup below keeps the 200 bytes as they were.
  expected.resize(9840, 0);
  expected[9839] = 5;
  EXPECT_EQ(ReadFile(Save()), expected);
  EXPECT_EQ(ReadFile(Backup()), head);
}

// Another writer of ours holding the save's lock keeps a write waiting 5
// seconds at most; then nothing is written, and the reason is given.
TEST_F(SaveTool, ASaveWhoseLockAnotherWriterHoldsIsNotWritten) {
  // RunTool leaves this variable alone, so savetool inherits it and looks for locks in the same
  // folder as the test process, which holds one below.
  testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.file("run").c_str());
  std::filesystem::create_directory(dir.file("run"));
  // A runtime folder is expected to be open to its owner alone, mode 0700.
  std::filesystem::permissions(dir.file("run"), std::filesystem::perms::owner_all);
  SetProgramName("saveedit");  // the lock of the editor's and savetool's name
  TSaveLock other;
  ASSERT_EQ(other.Acquire(AnsiString(Save())), TSaveLock::TResult::Held);
  const auto start = std::chrono::steady_clock::now();
  const TResult r = RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "3", "--json"}, English);
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.Exit, 1);
  // The lower bound shows that savetool did wait and did not give up at once. The upper one leaves
  // three seconds for starting the program on a busy machine.
  EXPECT_GE(waited, 4.9);
  EXPECT_LT(waited, 8.0);
  EXPECT_EQ(r.Err, "savetool: another write of \"savedata.dat\" (the editor or savetool) is still going on after 5 "
                   "seconds of waiting, so nothing was written.\n");
  EXPECT_EQ(JsonAt(r.Out, "/errors/0/kind"), "lock") << r.Out;
  EXPECT_EQ(JsonAt(r.Out, "/errors/0/path"), "savedata.dat");
  EXPECT_EQ(ReadFile(Save()), original);
  EXPECT_FALSE(FileExists(Backup()));
  other.Release();
  // The same change goes through once the lock is free, so the lock was what stopped it.
  EXPECT_EQ(RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "3"}).Exit, 0);
}

}  // namespace
