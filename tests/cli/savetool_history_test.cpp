// savetool backups and restore: the .BAK and the backup history, every undo
// kept, and names the backup cannot be derived from.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/savetool_run.h"

namespace {

using namespace savetooltest;

// The backup strips blanks at a name's ends: for "savedata.dat " it would
// copy savedata.dat, another file, and restore would write there.
TEST_F(SaveTool, ANameWithBlanksAtItsEndsIsRefusedBeforeAnythingIsCopied) {
  const Bytes other = testsupport::PatternBytes(original.size(), 7);
  testsupport::WriteFile(dir.file("savedata.dat "), other);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set", "savedata.dat ", "--slot", "1", "--char", "1", "--level", "3"},
        std::vector<std::string>{"restore", "savedata.dat "}}) {
    SCOPED_TRACE(args[0]);
    const TResult r = RunTool(dir, args, Japanese);
    EXPECT_EQ(r.Exit, 1);
    EXPECT_NE(r.Err.find("ファイル名の前後に空白か制御文字がある"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(dir.file("savedata.dat ")), other);
    EXPECT_EQ(ReadFile(Save()), original);
    EXPECT_FALSE(FileExists(Backup()));
  }
}

TEST_F(SaveTool, RestoreCopiesTheBackupBackAndKeepsEveryUndo) {
  std::vector<Bytes> undone;
  for (const char* level : {"3", "2"}) {
    ASSERT_EQ(RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", level}).Exit, 0);
    undone.insert(undone.begin(), ReadFile(Save()));
    const TResult r = RunTool(dir, {"restore", "savedata.dat"});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(ReadFile(Save()), original);
    EXPECT_EQ(ReadFile(Backup()), original);
    const auto newest = HistoryCopies(dir).at(0);
    EXPECT_NE(r.Out.find("復元前の内容はバックアップ履歴の " + newest.stem().string() + " にあります: " + newest.string()),
              std::string::npos)
        << r.Out;
  }
  // Each set kept the original before writing, each restore what it replaced.
  EXPECT_EQ(HistoryContents(dir), (std::vector<Bytes>{undone[0], original, undone[1], original}));
  EXPECT_FALSE(FileExists(dir.file("savedata.dat.restore-undo")));
}

TEST_F(SaveTool, RestoreWithoutBackupChangesNothing) {
  const TResult r = RunTool(dir, {"restore", "savedata.dat"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("savedata.BAK"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(Save()), original);
  EXPECT_TRUE(HistoryCopies(dir).empty());
}

// The history and restore --from over a history of two copies: the original
// O, kept by a set that made A, and A, kept by a set that made B. A case's
// texts and arguments may name the copies' IDs as {1} and {2} (newest first).
struct THistoryCase {
  const char* Name;
  std::vector<std::string> Args;
  int Exit;
  std::vector<std::string> Out, Err;  // texts expected in stdout / stderr
  char After;                         // the save file afterwards: 'O', 'A', 'B', or '-' for none
  std::string History;                // the copies' contents afterwards, newest first
  std::map<std::string, std::string> Locale = Japanese;
};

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
    // A number or a stamp exactly as the list writes it.
    {"a blank before the number", {"restore", "savedata.dat", "--from", " 1"}, 2, {}, {"--from には savetool backups の番号か ID を指定してください:  1\n"}, 'B', "AO"},
    {"a blank after the number", {"restore", "savedata.dat", "--from=1 "}, 2, {}, {"番号か ID を指定してください: 1 \n"}, 'B', "AO"},
    {"a leading zero", {"restore", "savedata.dat", "--from", "01"}, 2, {}, {"番号か ID を指定してください: 01\n"}, 'B', "AO"},
    {"a blank after the ID", {"restore", "savedata.dat", "--from", "{2} "}, 2, {}, {"番号か ID"}, 'B', "AO"},
    {"a blank before the number, in English", {"restore", "savedata.dat", "--from", " 1"}, 2, {},
     {"savetool: --from takes a number or an ID as savetool backups lists them, not:  1\n"}, 'B', "AO", {{"LANG", "C"}}},
    {"number 0, which no copy has", {"restore", "savedata.dat", "--from", "0"}, 1, {}, {"\"savedata.dat\" のバックアップ履歴に \"0\" はありません。"}, 'B', "AO"},
};

TEST_F(SaveTool, BackupsListsTheHistoryAndRestoreFromTakesACopyOfIt) {
  Preset(176, 0);  // Level and Att of slot 1, first character
  Preset(172, 0);
  Bytes a = original, b = original;
  a[176] = 3;
  b[176] = 3;
  b[172] = 20;
  const std::map<char, Bytes> contents = {{'O', original}, {'A', a}, {'B', b}};
  const auto tag = [&](const Bytes& bytes) {
    for (const auto& [t, c] : contents)
      if (c == bytes) return t;
    return '?';
  };
  testsupport::WriteFile(dir.file("other.dat"), original);
  for (const auto& c : HistoryCases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(dir.file("state"));
    testsupport::WriteFile(Save(), original);
    ASSERT_EQ(RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "3"}).Exit, 0);
    ASSERT_EQ(RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--att", "20"}).Exit, 0);
    const auto copies = HistoryCopies(dir);
    ASSERT_EQ(copies.size(), 2u);
    const auto fill = [&](std::string text) {
      for (std::size_t i = 0; i < copies.size(); ++i) {
        const std::string mark = "{" + std::to_string(i + 1) + "}";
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
    EXPECT_EQ(tag(ReadFile(Save())), c.After);
    std::string history;
    for (const auto& content : HistoryContents(dir)) history += tag(content);
    EXPECT_EQ(history, c.History);
  }
}

// After the clock was set back a copy is named 1 ms after the newest, so
// that the names keep their order; the list still says when it was made.
TEST_F(SaveTool, BackupsSayWhenEachCopyWasMadeWhateverItsName) {
  ASSERT_EQ(RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "3"}).Exit, 0);
  const auto first = HistoryCopies(dir);
  ASSERT_EQ(first.size(), 1u);
  std::filesystem::rename(first[0], first[0].parent_path() / "20991231-235959-999.dat");  // made by a clock in 2099
  ASSERT_EQ(RunTool(dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--level", "2"}).Exit, 0);
  const TResult r = RunTool(dir, {"backups", "savedata.dat", "--json"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  ASSERT_EQ(JsonSize(r.Out, "/backups"), 2u) << r.Out;
  EXPECT_EQ(JsonAt(r.Out, "/backups/0/id"), "21000101-000000-000");
  const std::time_t now = std::time(nullptr);
  char today[16];
  std::strftime(today, sizeof today, "%Y-%m-%d", std::gmtime(&now));
  for (const char* copy : {"/backups/0/time", "/backups/1/time"})
    EXPECT_EQ(JsonAt(r.Out, copy).value_or("").substr(0, 10), today) << copy << " in " << r.Out;
}

}  // namespace
