// savetool run as a program over real files: exit code, stdout, stderr and
// the bytes on disk afterwards.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "components/savelock.h"
#include "rtl/programname.h"
#include "rtl/sysutils.h"
#include "support/child.h"
#include "support/env.h"
#include "support/tempdir.h"
#include "support/typednumbers.h"

namespace {

using testsupport::Bytes;
using testsupport::FileExists;
using testsupport::ReadFile;

// How one run ended and what it printed. A default TResult, with Exit -1 and Signal 0, is also
// what RunTool returns when it cannot set up the pipe, so it fails a check for an exit code as
// well as one for SIGPIPE.
struct TResult {
  int Exit = -1;    // -1 when ended by a signal
  int Signal = 0;
  std::string Out, Err;
};

// Where savetool's standard output goes.
enum class TStdout {
  File,        // a file, read back into TResult::Out
  Full,        // /dev/full: every write fails with ENOSPC
  ClosedPipe,  // a pipe without a reader: every write fails with EPIPE
};

// These three must stay above the case tables: the objects of one file are initialised in the
// order they are written, and rows that leave out their Locale copy Japanese while the tables are
// built.
const std::map<std::string, std::string> Japanese = {{"LANG", "ja_JP.UTF-8"}};
const std::map<std::string, std::string> English = {{"LANG", "en_US.UTF-8"}};
const std::map<std::string, std::string> NoLocale = {};

// Runs savetool in Dir with the given locale variables and nothing else of
// the locale inherited, its backup history in Dir/state.
TResult RunTool(const testsupport::TempDir& dir, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& locale = Japanese, TStdout where = TStdout::File) {
  const std::string out = dir.file(".stdout"), err = dir.file(".stderr");
  // Only a run with TStdout::File creates this file again. Without the removal, a run into
  // /dev/full or a closed pipe would return the output of the run before it.
  std::filesystem::remove(out);
  int pipeEnds[2] = {-1, -1};
  // The reader is gone before savetool starts, so that no write can succeed.
  if (where == TStdout::ClosedPipe && (pipe(pipeEnds) != 0 || close(pipeEnds[0]) != 0)) return {};
  testsupport::TChild tool([&] {
    // LC_ALL outranks LC_MESSAGES, which outranks LANG. If the test machine's LC_ALL stayed set, a
    // case that gives LANG alone would get the machine's language.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
    for (const auto& [name, value] : locale) setenv(name.c_str(), value.c_str(), 1);
    // The backup history goes under the state folder, so pointing it into the test's folder keeps
    // the user's own history out of reach and lets HistoryCopies find the copies.
    setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1);
    const int o = where == TStdout::ClosedPipe ? pipeEnds[1]
                  : where == TStdout::Full     ? open("/dev/full", O_WRONLY)
                                               : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The descriptors must be in place before the program is executed, as it inherits them as its
    // stdout and stderr. If a step fails, the child ends with 127, a code that no case expects.
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(dir.path().c_str()) != 0) return 127;
    testsupport::ExecProgram(SAVETOOL_PATH, args);
  });
  // The child has its own copy of the write end; this one belongs to the test program and would
  // stay open for each further ClosedPipe run.
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  const testsupport::TChildEnd end = tool.Wait();
  // A file that was not created counts as empty output, which is the normal case for stdout with
  // Full and ClosedPipe.
  const auto text = [](const std::string& path) {
    if (!FileExists(path)) return std::string();
    const Bytes b = ReadFile(path);
    return std::string(b.begin(), b.end());
  };
  return {end.Exit, end.Signal, text(out), text(err)};
}

// The copies in the backup history of Dir's saves, newest first.
std::vector<std::filesystem::path> HistoryCopies(const testsupport::TempDir& dir) {
  std::vector<std::filesystem::path> copies;
  // Before the first backup there is no such folder. The error code turns that into an empty loop,
  // so RestoreWithoutBackupChangesNothing can ask for the copies and get none.
  std::error_code ec;
  for (const auto& save : std::filesystem::directory_iterator(dir.file("state/saveedit/backups"), ec))
    for (const auto& copy : std::filesystem::directory_iterator(save.path()))
      if (copy.path().extension() == ".dat") copies.push_back(copy.path());
  // A name like 20991231-235959-999.dat sorts by time when compared as text, since each part has a
  // fixed width. The order is by name and not by the file's own time, which matters where a test
  // renames a copy.
  std::sort(copies.begin(), copies.end(),
            [](const auto& a, const auto& b) { return a.filename().string() > b.filename().string(); });
  return copies;
}

std::vector<Bytes> HistoryContents(const testsupport::TempDir& dir) {
  std::vector<Bytes> contents;
  // Keeps the order of HistoryCopies, so at(0) is the state saved last.
  for (const auto& copy : HistoryCopies(dir)) contents.push_back(ReadFile(copy.string()));
  return contents;
}

// Gives each test its own folder with a fresh savedata.dat, as gtest builds a new fixture object
// for every test. The member original is the expected content: tests compare the file with it
// afterwards, and change both together when they need certain bytes.
class SaveTool : public ::testing::Test {
protected:
  testsupport::TempDir dir;
  Bytes original = testsupport::SaveFixture();

  void SetUp() override { testsupport::WriteFile(Save(), original); }
  std::string Save() const { return dir.file("savedata.dat"); }
  std::string Backup() const { return dir.file("savedata.BAK"); }
  // Puts a byte into the fixture on disk (and into Original).
  void Preset(std::size_t offset, uint8_t value) {
    // Updating original first keeps the two in step. A test that copies original to build an
    // expected file must call Preset before it takes the copy, or the copy lacks the byte.
    original[offset] = value;
    testsupport::WriteFile(Save(), original);
  }
};

// A row of the set table. The offsets in Writes count from the start of the file, and the map's
// emptiness stands for two expectations at once: an unchanged save and no savedata.BAK, as in the
// dry run and each refusal.
struct TSetCase {
  const char* Name;
  std::vector<std::string> Args;  // after "set savedata.dat"
  int Exit;
  std::map<std::size_t, uint8_t> Writes;  // expected new bytes; empty: file unchanged, no backup
  std::vector<std::string> Out, Err;      // texts expected in stdout / stderr
};

// Slots lie 1356 bytes apart from 168 on, and the records in a slot 24 bytes. ガレス is record 1, so
// Def (+6) in slot 1 is 168 + 24 + 6 = 198, and the row for every slot goes on with 1554, 2910 and
// so forth up to 9690. For ミルダ, record 6, in slot 2, the record starts at 168 + 1356 + 144 = 1668.
// "/0" leaves the left Vitality there alone and writes the right one at 1669.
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

// Runs the rows one after another in a single folder, so the files that one row leaves must be put
// back before the next.
TEST_F(SaveTool, SetTable) {
  for (const auto& c : SetCases) {
    SCOPED_TRACE(c.Name);
    testsupport::WriteFile(Save(), original);
    // A row that writes nothing expects no backup at all, and the one made by an earlier row would
    // break that check.
    std::filesystem::remove(Backup());
    std::vector<std::string> args = {"set", "savedata.dat"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TResult r = RunTool(dir, args);

    EXPECT_EQ(r.Exit, c.Exit) << r.Err;
    Bytes expected = original;
    for (const auto& [offset, value] : c.Writes) {
      // A row proves nothing if the fixture already holds the new value. The assertion leaves the
      // whole test, so the rows after a bad one do not run.
      ASSERT_NE(original[offset], value) << "the case must change byte " << offset;
      expected[offset] = value;
    }
    // Comparing all bytes shows both that the listed ones were written and that the rest were left
    // alone.
    EXPECT_EQ(ReadFile(Save()), expected);
    if (c.Writes.empty()) {
      EXPECT_FALSE(FileExists(Backup()));
    } else {
      EXPECT_EQ(ReadFile(Backup()), original);
      // The history is not cleared between rows and keeps growing, so just its newest copy is
      // compared here.
      EXPECT_EQ(HistoryContents(dir).at(0), original);
    }
    for (const auto& text : c.Out) EXPECT_NE(r.Out.find(text), std::string::npos) << text << "\n" << r.Out;
    for (const auto& text : c.Err) EXPECT_NE(r.Err.find(text), std::string::npos) << text << "\n" << r.Err;
    if (c.Exit != 0) {
      // The refused rows must print no change table, not even for the values that were fine, such
      // as --level 2 beside --att 100.
      EXPECT_EQ(r.Out, "");
    }
  }
}

// A typed number reads the same as a value and as a slot, and as the
// window's boxes read it.
TEST_F(SaveTool, TypedNumbersReadAlikeAsValuesAndSlots) {
  // Each typed text goes through two readers: as the value of --att, where 0 to 99 is accepted,
  // and as the slot of show, where 1 to 8 is. An entry without a Value is one that must not be
  // read as a number at all.
  for (const auto& c : testsupport::TypedNumbers) {
    SCOPED_TRACE(c.Typed);
    testsupport::WriteFile(Save(), original);
    const TResult att = RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--att", c.Typed}, English);
    // The message shows the text after trimming, so " 1x " would be quoted as '1x'.
    const std::string trimmed = Trim(AnsiString(c.Typed)).str();
    if (!c.Value) {
      EXPECT_EQ(att.Exit, 1);
      EXPECT_NE(att.Err.find("'" + trimmed + "' is not a valid integer."), std::string::npos) << att.Err;
    } else if (*c.Value < 0 || *c.Value > 99) {
      EXPECT_EQ(att.Exit, 1);
      EXPECT_NE(att.Err.find("invalid value; the valid values are 0 to 99."), std::string::npos) << att.Err;
    } else {
      EXPECT_EQ(att.Exit, 0) << att.Err;
      // Byte 172, Att in the record that starts at 168, must hold the number itself.
      EXPECT_EQ(ReadFile(Save())[168 + 4], *c.Value);
    }
    const TResult slot = RunTool(dir, {"show", "savedata.dat", "--slot", c.Typed}, English);
    // A number such as 9 passes as Att but not as a slot. For show that is a usage error, hence 2
    // and not 1.
    const bool isSlot = c.Value && *c.Value >= 1 && *c.Value <= 8;
    EXPECT_EQ(slot.Exit, isSlot ? 0 : 2) << slot.Err;
    if (isSlot) {  // the rows name the slot in full-width digits
      // Adds the slot number to the last byte of the full-width zero, EF BC 90: slot 8 becomes EF
      // BC 98, "８". The rows follow the header line, so a line break must come right before the
      // caption.
      const std::string caption{'\xEF', '\xBC', static_cast<char>(0x90 + *c.Value)};
      EXPECT_NE(slot.Out.find("\n" + caption + " "), std::string::npos) << slot.Out;
    }
  }
}

TEST_F(SaveTool, SettingTheCurrentValueWritesNothing) {
  Preset(172, 7);  // Att of slot 1, first character
  // These three bytes are no copy of the save, so a backup made needlessly would replace them and
  // be noticed at the end of the test.
  testsupport::WriteFile(Backup(), {1, 2, 3});  // an older backup must survive
  const TResult r = RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--att", "7"});
  EXPECT_EQ(r.Exit, 0);
  EXPECT_EQ(r.Out, "変更はありません。ファイルはそのままです。\n");
  EXPECT_EQ(ReadFile(Save()), original);
  EXPECT_EQ(ReadFile(Backup()), (Bytes{1, 2, 3}));
}

TEST_F(SaveTool, FailedBackupStopsTheWrite) {
  // savetool cannot write its backup file over a folder, so the backup step fails while the save
  // itself stays writable.
  std::filesystem::create_directory(Backup());
  // The change table is printed before the backup: a pipe closed meanwhile
  // must not turn the failure into an end by SIGPIPE.
  for (const TStdout where : {TStdout::File, TStdout::ClosedPipe}) {
    const TResult r =
        RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "3"}, Japanese, where);
    // An end by SIGPIPE would show up as exit -1 with the signal set, which is why the signal is
    // printed when this fails.
    EXPECT_EQ(r.Exit, 1) << "signal " << r.Signal;
    EXPECT_NE(r.Err.find("バックアップ処理でエラーが発生しました。"), std::string::npos) << r.Err;
    // With the pipe closed, both the table and the backup fail. The user must be told about the
    // backup, with no word about the standard output.
    EXPECT_EQ(r.Err.find("標準出力"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(Save()), original);
  }
}

// The backup strips blanks at a name's ends: for "savedata.dat " it would
// copy savedata.dat, another file, and restore would write there.
TEST_F(SaveTool, ANameWithBlanksAtItsEndsIsRefusedBeforeAnythingIsCopied) {
  // The file with the trailing blank gets a content of its own, so the checks can tell which of
  // the two files a command read or wrote.
  const Bytes other = testsupport::PatternBytes(original.size(), 7);
  testsupport::WriteFile(dir.file("savedata.dat "), other);
  // set and restore both start from the file's name, so both must refuse it before they derive a
  // backup's name from it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set", "savedata.dat ", "--slot", "1", "--char", "1", "--level", "3"},
        std::vector<std::string>{"restore", "savedata.dat "}}) {
    SCOPED_TRACE(args[0]);
    const TResult r = RunTool(dir, args, Japanese);
    EXPECT_EQ(r.Exit, 1);
    EXPECT_NE(r.Err.find("ファイル名の前後に空白か制御文字がある"), std::string::npos) << r.Err;
    // Neither file may change: not the one that was named, nor the one whose name is left when the
    // blank is stripped.
    EXPECT_EQ(ReadFile(dir.file("savedata.dat ")), other);
    EXPECT_EQ(ReadFile(Save()), original);
    // A .BAK here would mean that the neighbour had been copied before the name was refused.
    EXPECT_FALSE(FileExists(Backup()));
  }
}

// show needs no backup and no lock, so this is the plain path of a file that cannot be opened: a
// message with its name, and 1 as for other failed file operations.
TEST_F(SaveTool, MissingFileIsAFailedFileOperation) {
  const TResult r = RunTool(dir, {"show", "missing.dat"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("\"missing.dat\" を開けません。"), std::string::npos) << r.Err;
}

TEST_F(SaveTool, ShortFileWarnsAndGrowsWhereTheFieldIsWritten) {
  // 200 bytes end inside slot 1, in the second record, so the field of slot 8 written below lies
  // far beyond the end.
  const Bytes head(original.begin(), original.begin() + 200);
  testsupport::WriteFile(Save(), head);
  const TResult r = RunTool(dir, {"set", "savedata.dat", "--slot", "8", "--char", "8", "--mov", "5"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  // A short file is a warning and not a refusal: the text is on stderr while the exit code stays
  // 0.
  EXPECT_NE(r.Err.find("200 バイトで、完全なセーブデータ（9840 バイト）より短いです。"), std::string::npos) << r.Err;
  Bytes expected = head;
  // Mov of slot 8's last character is byte 9839, the last that the records use, so writing it
  // brings the file to exactly 9840 bytes. What lies between must read as zero, and no further
  // byte may be added.
  expected.resize(9840, 0);
  expected[9839] = 5;
  EXPECT_EQ(ReadFile(Save()), expected);
  // The backup is the file as it was, still 200 bytes long and not padded.
  EXPECT_EQ(ReadFile(Backup()), head);
}

TEST_F(SaveTool, ShowTableIsAlignedByDisplayWidth) {
  // Slot 1 of the README's example: Level, Vitality left and right, Att, Def,
  // Dex, Mov of each character in tab order; タリム's Att byte is 200.
  const int stats[8][7] = {{2, 45, 52, 18, 14, 11, 5}, {1, 30, 38, 9, 7, 16, 6},  {2, 28, 41, 6, 8, 13, 5},
                           {1, 50, 50, 200, 17, 8, 4}, {0, 9, 30, 5, 6, 18, 7},   {1, 33, 36, 11, 10, 12, 5},
                           {3, 60, 64, 24, 21, 9, 4},  {0, 5, 9, 7, 5, 15, 6}};
  // The characters are stored in another order than they are shown in. ガレス is tab 6 but record 1,
  // so the record starts at 168 + 24 = 192 and Level, at place 8, is byte 200. The entries of
  // position follow the columns of stats: Level 8, Vitality 0 and 1, Att 4, Def 6, Dex 9, Mov 11.
  const int record[8] = {0, 6, 3, 5, 2, 4, 1, 7}, position[7] = {8, 0, 1, 4, 6, 9, 11};
  for (int tab = 0; tab < 8; ++tab)
    for (int f = 0; f < 7; ++f)
      original[static_cast<std::size_t>(168 + 24 * record[tab] + position[f])] = static_cast<uint8_t>(stats[tab][f]);
  // Writes all 56 bytes at once. Until here just original had changed, and the runs below read the
  // file.
  testsupport::WriteFile(Save(), original);
  // The values end where their right-aligned headers do, the slashes stand
  // one above the other, and wide characters take two columns. In English
  // the statistics are named in plain letters.
  const std::string english =
      "Slot  Character   Level  Vitality  Att  Def  Dex  Mov\n"
      "１    ザンベルク      2     45/52   18   14   11    5\n"
      "１    ミルダ          1     30/38    9    7   16    6\n"
      "１    エルシア        2     28/41    6    8   13    5\n"
      "１    タリム          1     50/50  -56   17    8    4\n"
      "１    フェネラ        0      9/30    5    6   18    7\n"
      "１    ロザナ          1     33/36   11   10   12    5\n"
      "１    ガレス          3     60/64   24   21    9    4\n"
      "１    ユラン          0      5/9     7    5   15    6\n";
  // The slashes still line up here although the column is wider, so "5/9" has a blank on either
  // side of it: one before the 5 and one after the 9.
  const std::string japanese =
      "スロット  キャラクター  Ｌｅｖｅｌ  Ｖｉｔａｌｉｔｙ  Ａｔｔ  Ｄｅｆ  Ｄｅｘ  Ｍｏｖ\n"
      "１        ザンベルク             2             45/52      18      14      11       5\n"
      "１        ミルダ                 1             30/38       9       7      16       6\n"
      "１        エルシア               2             28/41       6       8      13       5\n"
      "１        タリム                 1             50/50     -56      17       8       4\n"
      "１        フェネラ               0              9/30       5       6      18       7\n"
      "１        ロザナ                 1             33/36      11      10      12       5\n"
      "１        ガレス                 3             60/64      24      21       9       4\n"
      "１        ユラン                 0              5/9        7       5      15       6\n";
  const TResult en = RunTool(dir, {"show", "savedata.dat", "--slot", "1"}, English);
  EXPECT_EQ(en.Exit, 0) << en.Err;
  EXPECT_EQ(en.Out, english);
  // Asks for the slot with a full-width digit, which must find the same slot as "1" did in the
  // English run.
  const TResult ja = RunTool(dir, {"show", "savedata.dat", "--slot", "１"});
  EXPECT_EQ(ja.Out, japanese);
}

TEST_F(SaveTool, ShowListsEverySlotAndCharacter) {
  const TResult r = RunTool(dir, {"show", "savedata.dat"});
  EXPECT_EQ(r.Exit, 0);
  std::size_t lines = 0;
  for (char ch : r.Out) lines += ch == '\n';
  // 8 slots of 8 characters below one header. The last row searched for afterwards is that of the
  // last character in the last slot.
  EXPECT_EQ(lines, 1u + 64u);
  EXPECT_NE(r.Out.find("８        ユラン"), std::string::npos);
  EXPECT_EQ(r.Err, "");
}

TEST_F(SaveTool, ShowAfterSetShowsTheNewValuesAsJson) {
  // Each of the three special characters takes another path through the JSON escaping, and the
  // name must also work as a path for set and show.
  const std::string name = "we\"ird\\na\tme.dat";
  testsupport::WriteFile(dir.file(name), original);
  // --level 0 and 99/98 give bytes 176, 168 and 169. If this run failed, show would print the
  // fixture's values and the comparison below would mislead.
  ASSERT_EQ(RunTool(dir, {"set", name, "--slot", "1", "--char", "1", "--level", "0", "--vitality", "99/98"}).Exit, 0);
  const TResult r = RunTool(dir, {"show", name, "--slot", "1", "--char", "ザンベルク", "--json"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  // The untouched statistics come from the fixture, at 168 plus 4, 6, 9 and 11. The cast gives the
  // signed reading that the output uses.
  const auto signedByte = [&](std::size_t offset) { return std::to_string(static_cast<int8_t>(original[offset])); };
  EXPECT_EQ(r.Out, "{\"file\": \"we\\\"ird\\\\na\\tme.dat\", \"size\": 10000, \"slots\": [\n"
                   "  {\"slot\": 1, \"characters\": [\n"
                   "    {\"character\": 1, \"name\": \"ザンベルク\", \"offset\": 168, \"level\": 0, \"vitality1\": 99, \"vitality2\": 98, "
                   "\"att\": " + signedByte(172) + ", \"def\": " + signedByte(174) + ", \"dex\": " + signedByte(177) +
                   ", \"mov\": " + signedByte(179) + "}\n"
                   "  ]}\n"
                   "]}\n");
}

TEST_F(SaveTool, DiffOfFileAndBackupListsExactlyTheChangedStatistics) {
  // The record of フェネラ, number 2, in slot 2 starts at 168 + 1356 + 48 = 1572, so Att is byte 1576
  // and Level byte 1580. Fixed values make the table's columns A and B predictable.
  Preset(1576, 50);  // フェネラ in slot 2: Att 50, Level 2
  Preset(1580, 2);
  ASSERT_EQ(RunTool(dir, {"set", "savedata.dat", "--slot", "2", "--char", "フェネラ", "--att", "51", "--level", "0"}).Exit, 0);
  const TResult r = RunTool(dir, {"diff", "savedata.BAK", "savedata.dat"});
  // For diff, 1 means that the files differ and is not a failure; trouble has a code of its own,
  // 2.
  EXPECT_EQ(r.Exit, 1) << r.Err;
  // A is the backup, so its column has the old values. Level comes before Att although its offset
  // is higher: the rows follow the order of the statistics and not of the bytes.
  EXPECT_EQ(r.Out,
            "A: savedata.BAK\n"
            "B: savedata.dat\n"
            "スロット  キャラクター  項目        位置   A   B\n"
            "２        フェネラ      Ｌｅｖｅｌ  1580   2   0\n"
            "２        フェネラ      Ａｔｔ      1576  50  51\n"
            "その他の異なるバイト: 0\n");
}

// Builds a file that differs in no named statistic, to see what falls into the count of other
// bytes: 1 before the records, 1 inside a record and 3 past the end of the shorter file make 5.
TEST_F(SaveTool, DiffCountsOtherBytesAndTheLengthDifference) {
  Bytes other = original;
  other[0] ^= 0xFF;        // before the first record
  // 170 is place 2 of the first record, which no statistic uses; the places in use are 0, 1, 4, 6,
  // 8, 9 and 11.
  other[170] ^= 0xFF;      // an unnamed byte inside a record
  // The added bytes count as different even though they are zero, as the other file has none there
  // at all.
  other.resize(10003, 0);  // three bytes only B has
  testsupport::WriteFile(dir.file("other.dat"), other);
  const TResult r = RunTool(dir, {"diff", "savedata.dat", "other.dat", "--json"});
  EXPECT_EQ(r.Exit, 1) << r.Err;
  EXPECT_EQ(r.Out, "{\"a\": \"savedata.dat\", \"b\": \"other.dat\", \"size_a\": 10000, \"size_b\": 10003, "
                   "\"statistics\": [], \"other_bytes\": 5, \"identical\": false}\n");
}

TEST_F(SaveTool, RestoreCopiesTheBackupBackAndKeepsEveryUndo) {
  // Newest first like the history, so the two can be compared directly at the end.
  std::vector<Bytes> undone;
  // Two rounds are needed to show that the second restore keeps its own copy and does not replace
  // the undo of the first.
  for (const char* level : {"3", "2"}) {
    ASSERT_EQ(RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", level}).Exit, 0);
    // Taken between set and restore, because this is the content that the restore is about to
    // replace.
    undone.insert(undone.begin(), ReadFile(Save()));
    const TResult r = RunTool(dir, {"restore", "savedata.dat"});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(ReadFile(Save()), original);
    // restore reads the .BAK and leaves it as it was, so the same backup can be restored again.
    EXPECT_EQ(ReadFile(Backup()), original);
    // The copy just made by the restore must be the one its message names, both by ID and by path.
    const auto newest = HistoryCopies(dir).at(0);
    EXPECT_NE(r.Out.find("復元前の内容はバックアップ履歴の " + newest.stem().string() + " にあります: " + newest.string()),
              std::string::npos)
        << r.Out;
  }
  // Each set kept the original before writing, each restore what it replaced.
  EXPECT_EQ(HistoryContents(dir), (std::vector<Bytes>{undone[0], original, undone[1], original}));
  // What a restore replaces is kept in the history, with no extra file beside the save.
  EXPECT_FALSE(FileExists(dir.file("savedata.dat.restore-undo")));
}

TEST_F(SaveTool, RestoreWithoutBackupChangesNothing) {
  const TResult r = RunTool(dir, {"restore", "savedata.dat"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("savedata.BAK"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Save()), original);
  // The save must not even be copied to the history when there is nothing to restore from.
  EXPECT_TRUE(HistoryCopies(dir).empty());
}

// The history and restore --from over a history of two copies: the original
// O, kept by a set that made A, and A, kept by a set that made B. A case's
// texts and arguments may name the copies' IDs as {1} and {2} (newest first).
struct THistoryCase {
  // One command run against that history. Args, Out and Err pass through the fill function of the
  // test, as the IDs are not known until the copies have been made.
  const char* Name;
  std::vector<std::string> Args;
  int Exit;
  std::vector<std::string> Out, Err;  // texts expected in stdout / stderr
  // A letter for the whole content, compared with what the tag function of the test makes of the
  // file.
  char After;                         // the save file afterwards: 'O', 'A', 'B', or '-' for none
  // For instance "BAO" after a restore: the replaced B is kept in front of A and O.
  std::string History;                // the copies' contents afterwards, newest first
  std::map<std::string, std::string> Locale = Japanese;
};

// The save holds B at the start. Copy {1} is A, which lacks just the Att of 20, so 1 statistic
// differs; copy {2} is O, which lacks Level 3 as well, so 2 differ. savedata.BAK holds A, what the
// last set replaced, which is why a plain restore gives 'A'. A number or ID that is well formed
// but not in the list exits with 1, and text that cannot be an ID, such as ../x, with 2.
const THistoryCase HistoryCases[] = {
    {"the list",
     {"backups", "savedata.dat"},
     0,
     {"バックアップ履歴: ", "番号  ID                   日時                 サイズ  異なる能力値\n",
      "   1  {1}  ", "  10000             1\n   2  {2}  ", "  10000             2\n"},
     {},
     'B',
     "AO"},
    {"the list in English", {"backups", "savedata.dat"}, 0, {"No.  ID  ", "Differing statistics\n  1  {1}"}, {}, 'B',
     "AO", {{"LANG", "C"}}},
    {"the list as JSON",
     {"backups", "savedata.dat", "--json"},
     0,
     {"{\"file\": \"savedata.dat\", \"folder\": \"", "\"backups\": [\n  {\"number\": 1, \"id\": \"{1}\", \"time\": \"",
      "\"size\": 10000, \"differing_statistics\": 1, \"path\": \"", "{\"number\": 2, \"id\": \"{2}\"",
      "\"differing_statistics\": 2"},
     {},
     'B',
     "AO"},
    {"a file without a history", {"backups", "other.dat"}, 0, {"\"other.dat\" のバックアップ履歴はありません。\n履歴の場所: "},
     {}, 'B', "AO"},
    {"no file named", {"backups"}, 2, {}, {"savetool --help"}, 'B', "AO"},
    {"by number", {"restore", "savedata.dat", "--from", "2"}, 0,
     {"\"savedata.dat\" をバックアップ履歴の {2} から復元しました。\n復元前の内容はバックアップ履歴の "}, {}, 'O', "BAO"},
    {"by ID", {"restore", "savedata.dat", "--from", "{1}"}, 0, {"バックアップ履歴の {1} から"}, {}, 'A', "BAO"},
    {"by the copy's file name", {"restore", "savedata.dat", "--from={2}.dat"}, 0, {}, {}, 'O', "BAO"},
    {"the .BAK, as before", {"restore", "savedata.dat"}, 0, {"\"savedata.dat\" を \"savedata.BAK\" から復元しました。"}, {},
     'A', "BAO"},
    {"restore for a file without a history", {"restore", "other.dat", "--from", "1"}, 1, {}, {"\"other.dat\" のバックアップ履歴に \"1\" はありません。"},
     'B', "AO"},
    {"a number beyond the list", {"restore", "savedata.dat", "--from", "3"}, 1, {},
     {"\"savedata.dat\" のバックアップ履歴に \"3\" はありません。何も変更していません。", "savetool backups savedata.dat"}, 'B',
     "AO"},
    {"an ID not in the list", {"restore", "savedata.dat", "--from", "20000101-000000-000"}, 1, {}, {"はありません"}, 'B', "AO"},
    {"not an ID", {"restore", "savedata.dat", "--from", "../x"}, 2, {}, {"--from には savetool backups の番号か ID"}, 'B',
     "AO"},
    {"no ID", {"restore", "savedata.dat", "--from"}, 2, {}, {"--from"}, 'B', "AO"},
};

TEST_F(SaveTool, BackupsListsTheHistoryAndRestoreFromTakesACopyOfIt) {
  // With both bytes at 0, the two set commands below are sure to change the file, and each makes
  // its own copy.
  Preset(176, 0);  // Level and Att of slot 1, first character
  Preset(172, 0);
  // Built after the presets, so A and B differ from O in exactly the bytes that set writes: 176
  // for the level and 172 for Att.
  Bytes a = original, b = original;
  a[176] = 3;
  b[176] = 3;
  b[172] = 20;
  const std::map<char, Bytes> contents = {{'O', original}, {'A', a}, {'B', b}};
  // Turns a content into its letter, so that a failed check prints something like "AO" and not
  // thousands of bytes. '?' stands for a content that is none of the three.
  const auto tag = [&](const Bytes& bytes) {
    for (const auto& [t, c] : contents)
      if (c == bytes) return t;
    return '?';
  };
  // A valid save file that no command has written, so it has no history even though the folder
  // does.
  testsupport::WriteFile(dir.file("other.dat"), original);
  for (const auto& c : HistoryCases) {
    SCOPED_TRACE(c.Name);
    // Each case needs exactly two copies. Those of the last case are removed together with the
    // history, and the IDs are new in every round.
    std::filesystem::remove_all(dir.file("state"));
    testsupport::WriteFile(Save(), original);
    // The order matters: this run keeps O and makes A, the next one keeps A and makes B.
    ASSERT_EQ(RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "3"}).Exit, 0);
    ASSERT_EQ(RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--att", "20"}).Exit, 0);
    const auto copies = HistoryCopies(dir);
    ASSERT_EQ(copies.size(), 2u);
    // Puts the real IDs in place of the marks: {1} becomes the name of the newest copy without
    // .dat, {2} that of the older. It works on a copy of the text, so the table stays as it is for
    // other cases.
    const auto fill = [&](std::string text) {
      for (std::size_t i = 0; i < copies.size(); ++i) {
        const std::string mark = "{" + std::to_string(i + 1) + "}";
        // Searches from the start after each replacement until no mark is left, which ends because
        // an ID contains no braces.
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
          text.replace(at, mark.size(), copies[i].stem().string());
      }
      return text;
    };
    std::vector<std::string> args;
    for (const auto& arg : c.Args) args.push_back(fill(arg));
    const TResult r = RunTool(dir, args, c.Locale);

    EXPECT_EQ(r.Exit, c.Exit) << r.Err;
    for (const auto& text : c.Out) EXPECT_NE(r.Out.find(fill(text)), std::string::npos) << fill(text) << "\n" << r.Out;
    for (const auto& text : c.Err) EXPECT_NE(r.Err.find(fill(text)), std::string::npos) << fill(text) << "\n" << r.Err;
    if (c.Exit != 0) {
      EXPECT_EQ(r.Out, "");
    }
    // The save is checked even where the command failed: there it must still be 'B', and the
    // history still "AO".
    EXPECT_EQ(tag(ReadFile(Save())), c.After);
    std::string history;
    for (const auto& content : HistoryContents(dir)) history += tag(content);
    EXPECT_EQ(history, c.History);
  }
}

// Another writer of ours holding the save's lock keeps a write waiting 5
// seconds at most; then nothing is written, and the reason is given.
TEST_F(SaveTool, ASaveWhoseLockAnotherWriterHoldsIsNotWritten) {
  // Set in the test process, not in RunTool, because both sides need it: the lock taken here and
  // the savetool that inherits the variable must agree on the folder.
  testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.file("run").c_str());
  std::filesystem::create_directory(dir.file("run"));
  // Mode 0700, as a runtime folder has to belong to its user alone.
  std::filesystem::permissions(dir.file("run"), std::filesystem::perms::owner_all);
  SetProgramName("saveedit");  // the lock of the editor's and savetool's name
  TSaveLock other;
  // The lock is held by the test program itself while savetool runs as another process. Without a
  // lock truly held, the waiting time below would say nothing.
  ASSERT_EQ(other.Acquire(AnsiString(Save())), TSaveLock::TResult::Held);
  const auto start = std::chrono::steady_clock::now();
  const TResult r = RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "3", "--json"}, English);
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.Exit, 1);
  // A tenth of a second below the 5 seconds, so that rounding cannot fail the test, and 3 seconds
  // above them for starting and ending the program.
  EXPECT_GE(waited, 4.9);
  EXPECT_LT(waited, 8.0);
  EXPECT_EQ(r.Err, "savetool: another write of \"savedata.dat\" (the editor or savetool) is still going on after 5 "
                   "seconds of waiting, so nothing was written.\n");
  // parse throws on text that is no JSON, so this also checks that a lock failure prints a proper
  // document to stdout beside the message on stderr.
  const auto document = nlohmann::json::parse(r.Out);
  EXPECT_EQ(document["errors"][0]["kind"], "lock");
  EXPECT_EQ(document["errors"][0]["path"], "savedata.dat");
  EXPECT_EQ(ReadFile(Save()), original);
  // The lock is waited for before the backup is made, so giving up leaves no .BAK behind.
  EXPECT_FALSE(FileExists(Backup()));
  // The retry must succeed with the very same change; otherwise something besides the lock would
  // have stopped the first run.
  other.Release();
  EXPECT_EQ(RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "3"}).Exit, 0);
}

// After the clock was set back a copy is named 1 ms after the newest, so
// that the names keep their order; the list still says when it was made.
TEST_F(SaveTool, BackupsSayWhenEachCopyWasMadeWhateverItsName) {
  ASSERT_EQ(RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "3"}).Exit, 0);
  const auto first = HistoryCopies(dir);
  ASSERT_EQ(first.size(), 1u);
  // Renaming gives the copy a name from the future, as a clock that was wrong at the time would
  // have. The real clock is then behind the newest name, which is the state to be tested.
  std::filesystem::rename(first[0], first[0].parent_path() / "20991231-235959-999.dat");  // made by a clock in 2099
  ASSERT_EQ(RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "2"}).Exit, 0);
  const TResult r = RunTool(dir, {"backups", "savedata.dat", "--json"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  const auto document = nlohmann::json::parse(r.Out);
  ASSERT_EQ(document["backups"].size(), 2u);
  // One millisecond after 2099-12-31 23:59:59.999 is the first of January 2100, so the step
  // carries over into every part of the name, up to the year.
  EXPECT_EQ(document["backups"][0]["id"], "21000101-000000-000");
  const std::time_t now = std::time(nullptr);
  char today[16];
  // The date is taken in UTC, which is how the documents give their times.
  std::strftime(today, sizeof today, "%Y-%m-%d", std::gmtime(&now));
  // Both copies were made during this test, so both must show today's date, although their names
  // say 2099 and 2100.
  for (const auto& copy : document["backups"])
    EXPECT_EQ(copy["time"].get<std::string>().substr(0, 10), today) << copy;
}

// What becomes of the save file in a case of the output table.
enum class TSaveAfter { Unchanged, Set, Restored };

// A command whose output cannot be delivered, and what it may have done by then. Err is compared
// as a whole, so a second message would fail the case.
struct TOutputCase {
  std::vector<std::string> Args;
  TStdout Where;
  int Exit;        // -1: ended by SIGPIPE
  const char* Err;  // the whole of stderr
  TSaveAfter Save;
  std::map<std::string, std::string> Locale = Japanese;
};

// Expected where the command changed no file: the lost output is the failure.
constexpr const char* Lost = "savetool: 標準出力に書き込めません。ディスクの空き領域が不足しています。\n";
// Expected where the file was changed and just the report of it is lost, so that the user does not
// take the change for failed.
constexpr const char* ReportLost =
    "savetool: ファイルは書き換えましたが、その報告を標準出力に書き込めませんでした。"
    "ディスクの空き領域が不足しています。\n";

// When the file has changed, the exit code is 0 even though the report is lost, so a script does
// not repeat the change. When nothing changed, a full disk gives 1, or 2 for diff, whose 1 already
// means "different". A closed pipe ends show and diff by SIGPIPE without a message, but set
// outlives it to report on stderr. The diff with a missing file keeps its own error and exit code
// 2, whatever happens to its output.
const TOutputCase OutputCases[] = {
    // Larger than the stream's buffer, so the first write fails in the middle.
    {{"show", "savedata.dat"}, TStdout::Full, 1, Lost, TSaveAfter::Unchanged},
    // Small enough to wait in the buffer until the end.
    {{"show", "savedata.dat", "--slot", "1", "--json"}, TStdout::Full, 1, Lost, TSaveAfter::Unchanged},
    // diff's "the files differ" is an answer, not a failure: lost output is
    // trouble, a closed pipe ends it as any other reader's.
    {{"diff", "savedata.dat", "savedata.BAK"}, TStdout::Full, 2, Lost, TSaveAfter::Unchanged},
    {{"diff", "savedata.dat", "savedata.BAK"}, TStdout::ClosedPipe, -1, "", TSaveAfter::Unchanged},
    {{"diff", "savedata.dat", "missing.dat", "--json"}, TStdout::ClosedPipe, 2,
     "savetool: ファイル \"missing.dat\" を開けません。指定されたファイルまたはフォルダが見つかりません。\n",
     TSaveAfter::Unchanged},
    {{"show", "savedata.dat", "--slot", "1"}, TStdout::Full, 1,
     "savetool: cannot write to standard output: No space left on device.\n", TSaveAfter::Unchanged, English},
    {{"--help"}, TStdout::Full, 1, Lost, TSaveAfter::Unchanged},
    {{"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "3", "--dry-run"}, TStdout::Full, 1, Lost,
     TSaveAfter::Unchanged},
    {{"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "3"}, TStdout::Full, 0, ReportLost,
     TSaveAfter::Set},
    {{"restore", "savedata.dat"}, TStdout::Full, 0, ReportLost, TSaveAfter::Restored},
    {{"show", "savedata.dat"}, TStdout::ClosedPipe, -1, "", TSaveAfter::Unchanged},
    {{"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "3", "--json"}, TStdout::ClosedPipe, 0,
     "savetool: ファイルは書き換えましたが、その報告を標準出力に書き込めませんでした。"
     "パイプの読み手がいません。\n",
     TSaveAfter::Set},
};

TEST_F(SaveTool, ExitCodeSaysWhetherTheFileChangedWhenTheOutputIsLost) {
  Bytes older = original;
  // Flipping one bit makes the backup differ from the save in a single statistic, so diff has
  // something to print and a restore visibly changes the file.
  older[176] ^= 1;  // Level of slot 1, first character
  for (const auto& c : OutputCases) {
    std::string trace;
    for (const auto& arg : c.Args) trace += arg + " ";
    SCOPED_TRACE(trace + (c.Where == TStdout::Full ? "> /dev/full" : "| closed pipe"));
    testsupport::WriteFile(Save(), original);
    // Each case starts with this older backup in place. Whether it is still there afterwards shows
    // if savetool made a new one.
    testsupport::WriteFile(Backup(), older);
    std::filesystem::remove_all(dir.file("state"));
    const TResult r = RunTool(dir, c.Args, c.Locale, c.Where);

    // A negative code stands for an end by signal, so the signal is what gets compared; a process
    // ended that way has no exit code.
    if (c.Exit < 0) {
      EXPECT_EQ(r.Signal, SIGPIPE) << "exit " << r.Exit;
    } else {
      EXPECT_EQ(r.Exit, c.Exit) << "signal " << r.Signal;
    }
    EXPECT_EQ(r.Err, c.Err);
    Bytes set = original;
    // The content after --level 3 on slot 1's first character, which is the change in each of the
    // writing set cases.
    set[176] = 3;
    switch (c.Save) {
      case TSaveAfter::Unchanged:
        EXPECT_EQ(ReadFile(Save()), original);
        // No new backup either: a command that leaves the save alone must leave the .BAK alone.
        EXPECT_EQ(ReadFile(Backup()), older);
        break;
      case TSaveAfter::Set:
        EXPECT_EQ(ReadFile(Save()), set);
        // The older backup has been replaced by what the save held before the write.
        EXPECT_EQ(ReadFile(Backup()), original);
        break;
      case TSaveAfter::Restored:
        EXPECT_EQ(ReadFile(Save()), older);
        // The replaced content must be in the history even though the message that would have said
        // so was lost.
        EXPECT_EQ(HistoryContents(dir).at(0), original);
        break;
    }
  }
}

TEST_F(SaveTool, HelpFollowsTheLocaleAndUsageErrorsExitTwo) {
  // The cases cover the order of the variables: LC_MESSAGES wins over LANG, LC_ALL wins over both,
  // and with none of them set the help is in English.
  struct {
    std::map<std::string, std::string> Locale;
    const char* Start;
  } cases[] = {
      {{{"LANG", "ja_JP.UTF-8"}}, "使い方: savetool"},
      {{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "C"}}, "使い方: savetool"},
      {{{"LC_ALL", "C.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, "Usage: savetool"},
      {{}, "Usage: savetool"},
  };
  for (const auto& c : cases) {
    const TResult r = RunTool(dir, {"--help"}, c.Locale);
    EXPECT_EQ(r.Exit, 0);
    // rfind with position 0 can match at the start alone, so this checks a prefix; the rest of the
    // help is free to change.
    EXPECT_EQ(r.Out.rfind(c.Start, 0), 0u) << r.Out;
  }
  // No command, an unknown one, show without a file, and diff with one file where it needs two.
  // Each must point the user to the help.
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"frobnicate"}, {"show"}, {"diff", "a"}}) {
    const TResult r = RunTool(dir, args);
    EXPECT_EQ(r.Exit, 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(r.Err.find("savetool --help"), std::string::npos) << r.Err;
  }
}

// The command line read as getopt_long reads it: "-h", "--help" and
// "--json" count where an option may stand, not as an option's value nor
// after "--"; the first refusal or help option decides. No case changes the
// file.
struct TArgumentCase {
  const char* Name;
  std::vector<std::string> Args;
  int Exit;
  // Empty means that stdout must be empty, not that it goes unchecked.
  std::string OutStart;  // the beginning of stdout, "" for none at all
  // Looked for in stdout and stderr joined together, so it can name a row of the table too, as the
  // last case does. An empty text is found in any output and checks nothing.
  std::string Err;       // a part of stderr
};

// In the first case -h follows --char and is taken as a character's name, so the run fails on that
// name and prints no help. The same holds for --json after --char: no document is printed. With
// --hp, however, --json is still seen after the refused option, and the error comes as JSON.
// --help and --hp appear in both orders to show that the first of them decides.
const TArgumentCase ArgumentCases[] = {
    {"-h as --char's value", {"set", "savedata.dat", "--slot", "1", "--char", "-h", "--level", "3"}, 2, "",
     "given: -h\n"},
    {"-h where an option may stand", {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "3", "-h"}, 0,
     "Usage: savetool", ""},
    {"-h after --", {"show", "savedata.dat", "--", "-h"}, 2, "", "unexpected argument: -h\n"},
    {"help before a refusal", {"set", "savedata.dat", "--help", "--hp", "5"}, 0, "Usage: savetool", ""},
    {"a refusal before help", {"set", "savedata.dat", "--hp", "5", "--help"}, 2, "", "unknown option: --hp\n"},
    {"diff's help", {"diff", "savedata.dat", "-h"}, 0, "Usage: savetool", ""},
    {"--json as --char's value", {"show", "savedata.dat", "--char", "--json"}, 2, "", "given: --json\n"},
    {"--json after the refusal", {"show", "savedata.dat", "--hp", "--json"}, 2,
     "{\"errors\": [\n  {\"kind\": \"usage\", \"message\": \"unknown option: --hp\"}", ""},
    {"diff's usage error is its trouble", {"diff", "savedata.dat", "same.dat", "--slot", "1"}, 2, "",
     "unknown option: --slot\n"},
    {"English names the statistics in plain letters",
     {"set", "savedata.dat", "--slot", "1", "--char", "1", "--vitality", "5/6", "--dry-run"}, 0,
     "Slot  Character   Statistic         Offset", "Vitality (right)     169"},
};

TEST_F(SaveTool, HelpAndJsonCountOnlyWhereAnOptionMayStand) {
  testsupport::WriteFile(dir.file("same.dat"), original);
  // The last case sets 5/6, so with 1 and 2 in the file both sides change and both are listed. The
  // right one is at 168 + 1 = 169.
  Preset(168, 1);  // Vitality of slot 1, first character: both sides change
  Preset(169, 2);
  for (const auto& c : ArgumentCases) {
    SCOPED_TRACE(c.Name);
    const TResult r = RunTool(dir, c.Args, English);
    EXPECT_EQ(r.Exit, c.Exit) << r.Err;
    if (c.OutStart.empty()) {
      EXPECT_EQ(r.Out, "");
    } else {
      EXPECT_EQ(r.Out.rfind(c.OutStart, 0), 0u) << r.Out;
    }
    // The two outputs are searched as one text, since the expected part is on stderr for a refusal
    // and on stdout for the dry run.
    EXPECT_NE((r.Out + r.Err).find(c.Err), std::string::npos) << r.Out << r.Err;
    EXPECT_EQ(ReadFile(Save()), original);
    // None of the commands may write: they are refused, show help, compare, or are a dry run.
    EXPECT_FALSE(FileExists(Backup()));
  }
}

// Every message in the locale's language, with --json a document for every
// failure, and diff's answer in its exit code.
struct TLocaleCase {
  const char* Name;
  std::vector<std::string> Args;
  std::map<std::string, std::string> Locale;
  int Exit;
  // Compared exactly, so an additional line in either stream fails the case.
  std::string Out, Err;  // the whole of each
};

// The rows depend on the files that the test below prepares. With --json a failure is reported
// twice: as a document on stdout and in plain lines on stderr. In "50/１００" the left side is fine,
// so the one error names vitality2 while its value stays as typed. The code is the system's error
// number, such as 2 for a missing file and 21 for a folder. A missing file gives exit 1 with show
// but 2 with diff.
const TLocaleCase LocaleCases[] = {
    {"refusals in English", {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "5", "--dex", "1x"}, English,
     1, "",
     "savetool: --level 5 (Level): invalid value; the valid values are 0 to 3.\n"
     "savetool: --dex 1x (Dex): '1x' is not a valid integer.\n"},
    {"refusals in Japanese", {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "5", "--dex", "1x"},
     Japanese, 1, "",
     "savetool: --level 5 (Ｌｅｖｅｌ): 値が無効です。有効値は（0～3）です。\n"
     "savetool: --dex 1x (Ｄｅｘ): '1x' は有効な整数値ではありません\n"},
    {"refusals as JSON, no locale set",
     {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "5", "--vitality", "50/１００", "--json"}, NoLocale, 1,
     "{\"errors\": [\n"
     "  {\"kind\": \"value\", \"message\": \"--level 5 (Level): invalid value; the valid values are 0 to 3.\", "
     "\"option\": \"--level\", \"value\": \"5\", \"statistic\": \"level\"},\n"
     "  {\"kind\": \"value\", \"message\": \"--vitality 50/１００ (Vitality (right)): invalid value; the valid values "
     "are 0 to 99.\", \"option\": \"--vitality\", \"value\": \"50/１００\", \"statistic\": \"vitality2\"}\n"
     "], \"exit_status\": 1}\n",
     "savetool: --level 5 (Level): invalid value; the valid values are 0 to 3.\n"
     "savetool: --vitality 50/１００ (Vitality (right)): invalid value; the valid values are 0 to 99.\n"},
    {"missing file in English", {"show", "missing.dat"}, English, 1, "",
     "savetool: cannot open \"missing.dat\": No such file or directory.\n"},
    {"missing file as JSON in Japanese", {"show", "missing.dat", "--json"}, Japanese, 1,
     "{\"errors\": [\n"
     "  {\"kind\": \"file\", \"message\": \"ファイル \\\"missing.dat\\\" を開けません。指定されたファイルまたはフォルダが見つかりません。\", "
     "\"operation\": \"open\", \"path\": \"missing.dat\", \"code\": 2}\n"
     "], \"exit_status\": 1}\n",
     "savetool: ファイル \"missing.dat\" を開けません。指定されたファイルまたはフォルダが見つかりません。\n"},
    {"a FIFO, the file layer's own reason", {"show", "fifo.dat"}, English, 1, "",
     "savetool: cannot open \"fifo.dat\": Not a regular file (FIFOs and devices are neither read nor written).\n"},
    {"backup blocked by a folder", {"set", "blocked.dat", "--slot", "1", "--char", "1", "--level", "3", "--json"}, English, 1,
     "{\"errors\": [\n"
     "  {\"kind\": \"file\", \"message\": \"an error occurred while backing up.\\ncannot create \\\"blocked.BAK\\\": Is a "
     "directory.\\nno backup could be made, so nothing was written.\", \"operation\": \"create\", \"path\": "
     "\"blocked.BAK\", \"code\": 21}\n"
     "], \"exit_status\": 1}\n",
     "savetool: an error occurred while backing up.\n"
     "savetool: cannot create \"blocked.BAK\": Is a directory.\n"
     "savetool: no backup could be made, so nothing was written.\n"},
    {"backup name with wildcards", {"set", "sa*ve.dat", "--slot", "1", "--char", "1", "--level", "3", "--json"}, English, 1,
     "{\"errors\": [\n"
     "  {\"kind\": \"name\", \"message\": \"the file name contains wildcards (* or ?).\\nno backup could be made, so "
     "nothing was written.\"}\n"
     "], \"exit_status\": 1}\n",
     "savetool: the file name contains wildcards (* or ?).\n"
     "savetool: no backup could be made, so nothing was written.\n"},
    {"restore from a backup that is a link", {"restore", "linked.dat"}, English, 1, "",
     "savetool: an error occurred while restoring.\n"
     "savetool: cannot open \"linked.BAK\": Is a symbolic link (files the program makes are never read or written "
     "through a link).\n"},
    {"usage error as JSON", {"set", "savedata.dat", "--hp", "5", "--json"}, English, 2,
     "{\"errors\": [\n"
     "  {\"kind\": \"usage\", \"message\": \"unknown option: --hp\"}\n"
     "], \"exit_status\": 2}\n",
     "savetool: unknown option: --hp\n"
     "savetool: see savetool --help for the usage.\n"},
    {"diff of equal files", {"diff", "savedata.dat", "same.dat"}, English, 0,
     "A: savedata.dat\nB: same.dat\nNo statistic differs.\nOther bytes that differ: 0\n", ""},
    {"diff of different files", {"diff", "savedata.dat", "other.dat", "--json"}, English, 1,
     "{\"a\": \"savedata.dat\", \"b\": \"other.dat\", \"size_a\": 10000, \"size_b\": 10000, \"statistics\": [\n"
     "  {\"slot\": 1, \"character\": 1, \"name\": \"ザンベルク\", \"statistic\": \"level\", \"offset\": 176, \"a\": 2, "
     "\"b\": 3}\n"
     "], \"other_bytes\": 0, \"identical\": false}\n",
     ""},
    {"diff of files that differ only in length", {"diff", "full.dat", "short.dat"}, Japanese, 1,
     "A: full.dat\nB: short.dat\n統計値に違いはありません。\n長さ: A 9840 バイト、B 9839 バイト\nその他の異なるバイト: 0\n", ""},
    {"diff without a file to compare", {"diff", "savedata.dat", "missing.dat", "--json"}, English, 2,
     "{\"errors\": [\n"
     "  {\"kind\": \"file\", \"message\": \"cannot open \\\"missing.dat\\\": No such file or directory.\", "
     "\"operation\": \"open\", \"path\": \"missing.dat\", \"code\": 2}\n"
     "], \"exit_status\": 2}\n",
     "savetool: cannot open \"missing.dat\": No such file or directory.\n"},
    {"diff with one file", {"diff", "savedata.dat"}, English, 2, "",
     "savetool: missing argument: FILES A and B\nsavetool: see savetool --help for the usage.\n"},
};

TEST_F(SaveTool, MessagesFollowTheLocaleAndJsonCoversFailures) {
  // Gives diff fixed values to print: 2 here against the 3 put into other.dat below. It has to
  // come before the copies of original are made.
  Preset(176, 2);  // Level of slot 1, first character
  testsupport::WriteFile(dir.file("same.dat"), original);
  Bytes other = original;
  other[176] = 3;
  testsupport::WriteFile(dir.file("other.dat"), other);
  // Mov of slot 8, last character, is 0 in the one and beyond the end of the
  // other, where it reads as 0 too.
  Bytes full(original.begin(), original.begin() + 9840);
  // Byte 9839 is the last one of the records and the one that short.dat lacks. As 0 equals what a
  // missing byte reads as, no statistic differs, and the missing byte is reported as a difference
  // in length and not among the other bytes. The files still count as different, so diff exits
  // with 1.
  full[9839] = 0;
  testsupport::WriteFile(dir.file("full.dat"), full);
  testsupport::WriteFile(dir.file("short.dat"), Bytes(full.begin(), full.end() - 1));
  // Opening a FIFO for reading normally blocks until a writer comes. No writer ever does here, so
  // savetool has to refuse it without waiting.
  ASSERT_EQ(mkfifo(dir.file("fifo.dat").c_str(), 0600), 0);
  for (const char* name : {"blocked.dat", "linked.dat", "sa*ve.dat"}) testsupport::WriteFile(dir.file(name), original);
  // Takes the place where the backup of blocked.dat would have to be created.
  std::filesystem::create_directory(dir.file("blocked.BAK"));
  // The link leads to a readable save file in the same folder, so restoring through it would work
  // if links were followed. The refusal is therefore about the link and not about its target.
  std::filesystem::create_symlink("savedata.dat", dir.file("linked.BAK"));

  // The files are prepared once for all cases, which holds as long as no case changes them; the
  // loop at the end checks that.
  for (const auto& c : LocaleCases) {
    SCOPED_TRACE(c.Name);
    const TResult r = RunTool(dir, c.Args, c.Locale);
    EXPECT_EQ(r.Exit, c.Exit);
    EXPECT_EQ(r.Out, c.Out);
    EXPECT_EQ(r.Err, c.Err);
    if (std::find(c.Args.begin(), c.Args.end(), "--json") != c.Args.end()) {
      // Parsed without exceptions, so that malformed output is reported together with its text.
      const auto document = nlohmann::json::parse(r.Out, nullptr, false);
      ASSERT_FALSE(document.is_discarded()) << r.Out;
      if (document.contains("errors")) {
        // The document states the exit code as well, and the two must agree. The output of a
        // successful diff has no "errors" and is left out here.
        EXPECT_EQ(document["exit_status"], r.Exit);
      }
    }
  }
  // Each save that a set or restore was tried on must be untouched after all the failures, and
  // savedata.dat must still have the preset level.
  for (const char* name : {"savedata.dat", "blocked.dat", "linked.dat", "sa*ve.dat"})
    EXPECT_EQ(ReadFile(dir.file(name)), original) << name;
}

}  // namespace
