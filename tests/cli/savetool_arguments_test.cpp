// What every savetool command shares: the command line as getopt_long reads
// it, the help, messages in the locale's language, --json documents of the
// failures, and exit codes that tell whether the file changed when the
// output is lost.

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/savetool_run.h"

namespace {

using namespace savetooltest;

// What becomes of the save file in a case of the output table.
enum class TSaveAfter { Unchanged, Set, Restored };

// One row is one run of the tool against a save and backup that the test writes afresh, so rows
// are independent and may stand in any order.
struct TOutputCase {
  std::vector<std::string> Args;
  TStdout Where;
  int Exit;        // -1: ended by SIGPIPE
  const char* Err;  // the whole of stderr
  TSaveAfter Save;
  // A row that leaves this out runs in Japanese, which is why most rows can share Lost and
  // ReportLost; a row in another locale has to spell out its own stderr.
  std::map<std::string, std::string> Locale = Japanese;
};

// For a run that left the save file alone: the lost output is then the whole failure, and the exit
// code is 1, or 2 for diff.
constexpr const char* Lost = "savetool: 標準出力に書き込めません。ディスクの空き領域が不足しています。\n";
// For a run that had already written the save file when its report was lost. The exit code stays
// 0, so that a script doesn't take the change for undone and repeat it.
constexpr const char* ReportLost =
    "savetool: ファイルは書き換えましたが、その報告を標準出力に書き込めませんでした。"
    "ディスクの空き領域が不足しています。\n";

// The rows pair a command with a way of losing stdout. A closed pipe ends a command that changed
// nothing by SIGPIPE, but a set that has written exits 0 with a message, and a diff that fails on
// a missing file keeps its own exit code 2 and message.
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

// Runs each row from the same starting point, then checks three things together: how the process
// ended, the whole of stderr, and the contents of the save file and its backups.
TEST_F(SaveTool, ExitCodeSaysWhetherTheFileChangedWhenTheOutputIsLost) {
  Bytes older = original;
  // Flipping a bit instead of storing a fixed value makes the backup differ from the save whatever
  // that byte holds, so a restore can be told from no change at all.
  older[176] ^= 1;  // Level of slot 1, first character
  for (const auto& c : OutputCases) {
    std::string trace;
    for (const auto& arg : c.Args) trace += arg + " ";
    SCOPED_TRACE(trace + (c.Where == TStdout::Full ? "> /dev/full" : "| closed pipe"));
    // Set and restore rows change these files, so both are written anew for each row; otherwise a
    // later row would be judged by what an earlier one left.
    testsupport::WriteFile(Save(), original);
    testsupport::WriteFile(Backup(), older);
    // The backup history lies under this folder. With it gone, the newest copy looked up after a
    // restore must come from this row's run.
    std::filesystem::remove_all(dir.file("state"));
    const TResult r = RunTool(dir, c.Args, c.Locale, c.Where);

    // A negative Exit stands for a signal, so the signal number is compared and the exit code is
    // just printed to help with a failure.
    if (c.Exit < 0) {
      EXPECT_EQ(r.Signal, SIGPIPE) << "exit " << r.Exit;
    } else {
      EXPECT_EQ(r.Exit, c.Exit) << "signal " << r.Signal;
    }
    EXPECT_EQ(r.Err, c.Err);
    // What a successful "--level 3" leaves: the original with byte 176 set to 3 and no other byte
    // touched.
    Bytes set = original;
    set[176] = 3;
    switch (c.Save) {
      // The backup counts as well: a dry run or a plain reader that refreshed the .BAK would lose
      // the older contents and fail here.
      case TSaveAfter::Unchanged:
        EXPECT_EQ(ReadFile(Save()), original);
        EXPECT_EQ(ReadFile(Backup()), older);
        break;
      // The backup held the older contents before the run, so finding the original there shows
      // that set copied the save before writing it.
      case TSaveAfter::Set:
        EXPECT_EQ(ReadFile(Save()), set);
        EXPECT_EQ(ReadFile(Backup()), original);
        break;
      // The save now holds what the .BAK held, and the contents it replaced must be the newest
      // copy in the history, so that the restore can itself be undone.
      case TSaveAfter::Restored:
        EXPECT_EQ(ReadFile(Save()), older);
        EXPECT_EQ(HistoryContents(dir).at(0), original);
        break;
    }
  }
}

TEST_F(SaveTool, HelpFollowsTheLocaleAndUsageErrorsExitTwo) {
  // The rows follow the precedence of the locale variables: LC_ALL goes before LC_MESSAGES, which
  // goes before LANG. With LC_ALL=C.UTF-8 and LANG=ja_JP.UTF-8 the help is English; with none of
  // them set it is English too.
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
    // rfind with position 0 can match only at the very beginning, so this is a test for a prefix;
    // a match further on gives npos.
    EXPECT_EQ(r.Out.rfind(c.Start, 0), 0u) << r.Out;
  }
  // In turn: no command at all, an unknown command, a command without its file, and diff with one
  // file instead of two.
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"frobnicate"}, {"show"}, {"diff", "a"}}) {
    const TResult r = RunTool(dir, args);
    // The first list is empty, so args[0] may be read only after the check.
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
  // Empty is a strict demand here, not a wildcard: the test then requires that stdout has no
  // output.
  std::string OutStart;  // the beginning of stdout, "" for none at all
  // Looked for in stdout and stderr joined together, so a row may also name a text from the middle
  // of stdout, as the last one does with "Vitality (right)". An empty text matches anything.
  std::string Err;       // a part of stderr
};

// Rows come in pairs that differ in where the option stands. "--help --hp 5" prints the help and
// exits 0, while "--hp 5 --help" exits 2 for the unknown option. "--json" still counts after a
// refusal, so that the failure itself comes out as a document.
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
  // The dry run sets "5/6", the left value at 168 and the right at 169. Starting from 1 and 2
  // makes both differ from the request, so the report has a line for offset 169 to look for.
  Preset(168, 1);  // Vitality of slot 1, first character: both sides change
  Preset(169, 2);
  for (const auto& c : ArgumentCases) {
    SCOPED_TRACE(c.Name);
    const TResult r = RunTool(dir, c.Args, English);
    EXPECT_EQ(r.Exit, c.Exit) << r.Err;
    // Every string starts with the empty one, so the prefix test below would pass on any output;
    // an empty OutStart needs its own comparison.
    if (c.OutStart.empty()) {
      EXPECT_EQ(r.Out, "");
    } else {
      EXPECT_EQ(r.Out.rfind(c.OutStart, 0), 0u) << r.Out;
    }
    EXPECT_NE((r.Out + r.Err).find(c.Err), std::string::npos) << r.Out << r.Err;
    // Since no row may write, the files are set up once before the loop. A row that did write
    // would fail here and could upset the rows after it.
    EXPECT_EQ(ReadFile(Save()), original);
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
  // Compared byte for byte, so any change to a message's wording, spacing or order of members must
  // be made here too.
  std::string Out, Err;  // the whole of each
};

// The file names in the rows refer to the files the test below prepares. In the JSON rows stderr
// still carries the plain messages, one "savetool: " line for each line of the message. The
// full-width "１００" is refused for its range, 0 to 99, whereas "1x" is refused as no integer. Codes
// 2 and 21 are the errno values ENOENT and EISDIR on Linux.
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
  // Comes before the copies below are made, so that same.dat equals savedata.dat and the diff with
  // other.dat shows exactly 2 against 3 at offset 176.
  Preset(176, 2);  // Level of slot 1, first character
  testsupport::WriteFile(dir.file("same.dat"), original);
  Bytes other = original;
  other[176] = 3;
  testsupport::WriteFile(dir.file("other.dat"), other);
  // Mov of slot 8, last character, is 0 in the one and beyond the end of the
  // other, where it reads as 0 too.
  Bytes full(original.begin(), original.begin() + 9840);
  // The last byte of 9840. Dropping it gives a file of 9839 bytes in which this statistic lies
  // past the end; as both sides read as 0, diff has only the length to report, and still exits 1.
  full[9839] = 0;
  testsupport::WriteFile(dir.file("full.dat"), full);
  testsupport::WriteFile(dir.file("short.dat"), Bytes(full.begin(), full.end() - 1));
  // Opening a FIFO for reading normally waits for a writer, and there is none here, so a tool that
  // didn't refuse it would hang rather than fail.
  ASSERT_EQ(mkfifo(dir.file("fifo.dat").c_str(), 0600), 0);
  for (const char* name : {"blocked.dat", "linked.dat", "sa*ve.dat"}) testsupport::WriteFile(dir.file(name), original);
  // A folder already stands where the backup of blocked.dat would go, so creating the backup fails
  // and set must stop before it writes.
  std::filesystem::create_directory(dir.file("blocked.BAK"));
  // The link leads to an existing save file, so the restore can't be failing for want of a
  // readable backup; it has to be the link that is refused.
  std::filesystem::create_symlink("savedata.dat", dir.file("linked.BAK"));

  for (const auto& c : LocaleCases) {
    SCOPED_TRACE(c.Name);
    const TResult r = RunTool(dir, c.Args, c.Locale);
    EXPECT_EQ(r.Exit, c.Exit);
    EXPECT_EQ(r.Out, c.Out);
    EXPECT_EQ(r.Err, c.Err);
    // With "--json" stdout must parse whether the command succeeded or not. The assertion stops
    // the test here, since the lookups below need a valid document.
    if (std::find(c.Args.begin(), c.Args.end(), "--json") != c.Args.end()) {
      ASSERT_TRUE(IsJson(r.Out)) << r.Out;
      // A diff that did its work gives a document without "errors", which has no exit status to
      // compare; a failure's document must repeat the code the process really returned.
      if (JsonAt(r.Out, "/errors")) {
        EXPECT_EQ(JsonAt(r.Out, "/exit_status"), std::to_string(r.Exit));
      }
    }
  }
  // Covers the saves that a set or restore row was refused on, and savedata.dat, to which
  // linked.BAK points.
  for (const char* name : {"savedata.dat", "blocked.dat", "linked.dat", "sa*ve.dat"})
    EXPECT_EQ(ReadFile(dir.file(name)), original) << name;
}

}  // namespace

namespace {

// Decodes the standard alphabet, independently of the tool's own encoder. The text may hold only
// those 64 characters, with any padding at the end.
std::string FromBase64(const std::string& text) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    // Bits already put out are shifted off the top in time, which is well defined for an unsigned
    // type, so bits needn't be cleared between bytes.
    bits = bits << 6 | static_cast<uint32_t>(digits.find(c));
    // count is the number of bits read but not yet put out. For "gw==": g is 32 and count 6; w is
    // 48, bits 32 * 64 + 48 = 2096 and count 12, which drops to 4, and 2096 >> 4 is 0x83. The 4
    // bits left over are padding and are dropped.
    if ((count += 6) >= 8) out += static_cast<char>(bits >> (count -= 8) & 0xFF);
  }
  return out;
}

}  // namespace

// A file name of bytes that are not UTF-8 ("セーブ.dat" in Shift-JIS, as
// an archive made on Windows unpacks): each JSON member that names a path
// holds it with U+FFFD for those bytes, and beside it one ending in
// "_base64" holds its exact bytes, by which a script finds the file. A
// name of valid UTF-8 has no such member.
TEST_F(SaveTool, APathThatIsNotUtf8IsGivenInJsonByItsBytesToo) {
  // The name's bytes, and as a JSON string shows them.
  struct TName {
    std::string Bytes, Shown;
  };
  // The bytes 0x83, 0x81 and 0x83 each become one U+FFFD, while Z, [ and u, the second bytes of
  // the characters, are plain ASCII and stay. None of these three is a hex digit, so each also
  // ends the escape before it.
  const TName name{"\x83Z\x81[\x83u.dat", "\xEF\xBF\xBDZ\xEF\xBF\xBD[\xEF\xBF\xBDu.dat"};
  const TName backup{"\x83Z\x81[\x83u.BAK", "\xEF\xBF\xBDZ\xEF\xBF\xBD[\xEF\xBF\xBDu.BAK"};
  // No file of this name is created: it serves the failing show, whose error must give the path in
  // both forms.
  const TName missing{"\x83Z\x81[.dat", "\xEF\xBF\xBDZ\xEF\xBF\xBD[.dat"};
  testsupport::WriteFile(dir.file(name.Bytes), original);
  // Gives savedata.dat a history for the "backups" row, and Level 3, from which the diff row's
  // file differs once the set row has given that one Level 2.
  ASSERT_EQ(RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "3"}).Exit, 0);
  const struct {
    std::vector<std::string> Args;
    int Exit;
    std::vector<std::pair<std::string, TName>> Paths;  // member, the path it names
    // The history's folder and copies belong here even when the file's own name is not UTF-8.
    std::vector<std::string> Valid;                    // members naming UTF-8 paths, with no "_base64"
  } cases[] = {
      {{"show", name.Bytes, "--slot", "1", "--json"}, 0, {{"/file", name}}, {}},
      {{"set", name.Bytes, "--slot", "1", "--char", "1", "--level", "2", "--json"}, 0,
       {{"/file", name}, {"/backup", backup}}, {}},
      {{"diff", name.Bytes, "savedata.dat", "--json"}, 1, {{"/a", name}}, {"/b"}},
      {{"backups", name.Bytes, "--json"}, 0, {{"/file", name}}, {"/folder", "/backups/0/path"}},
      {{"backups", "savedata.dat", "--json"}, 0, {}, {"/file", "/folder", "/backups/0/path"}},
      {{"show", missing.Bytes, "--json"}, 1, {{"/errors/0/path", missing}}, {}},
  };
  // The order of the rows matters: the set makes the history that "backups" then lists for the
  // same file, and the Level that diff finds different.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args[0] + " " + c.Args[1]);
    const TResult r = RunTool(dir, c.Args);
    EXPECT_EQ(r.Exit, c.Exit) << r.Err;
    ASSERT_TRUE(IsJson(r.Out)) << r.Out;
    for (const auto& [member, path] : c.Paths) {
      EXPECT_EQ(JsonAt(r.Out, member), path.Shown) << r.Out;
      // Has to be there before it is dereferenced, hence the assertion rather than an expectation.
      const auto base64 = JsonAt(r.Out, member + "_base64");
      ASSERT_TRUE(base64) << member << " in " << r.Out;
      EXPECT_EQ(FromBase64(*base64), path.Bytes);
    }
    for (const auto& member : c.Valid) {
      // Without this check a misspelt or absent member would pass the next one, which only asks
      // that its "_base64" companion be missing.
      EXPECT_TRUE(JsonAt(r.Out, member)) << member << " in " << r.Out;
      EXPECT_FALSE(JsonAt(r.Out, member + "_base64")) << r.Out;
    }
  }
  // The names recovered are the files themselves.
  EXPECT_EQ(ReadFile(dir.file(backup.Bytes)), original);
  // Level 2 comes from the set row, so the write reached the file with exactly these bytes in its
  // name and not one named by the replacement characters.
  EXPECT_EQ(ReadFile(dir.file(name.Bytes))[176], 2);
}
