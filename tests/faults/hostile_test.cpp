// Hostile and odd states of the files around a save, met by the real
// savetool: links, FIFOs, devices and read-only files where a file should
// be, size limits, other owners. Each row gives the exit status, what the
// messages must say and what must be left as it was.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
constexpr gid_t Players = 4242;  // a group 'nobody' is made a member of

// Who runs savetool, and under which file-size limit.
struct TRunAs {
  std::optional<uid_t> User;  // as root only
  std::vector<gid_t> Groups;
  std::optional<rlim_t> FileSizeLimit;
};

TRunAs AsNobody(std::vector<gid_t> groups = {}) { return {Nobody, std::move(groups), std::nullopt}; }
TRunAs Limited(rlim_t bytes) { return {std::nullopt, {}, bytes}; }

struct TResult {
  int Exit = -1;     // -1: ended by a signal; -2: hung and was killed
  int Signal = 0;
  std::string Err;
};

// Runs savetool in Dir (a scene's game folder), its backup history in the
// scene's state folder beside it.
TResult RunTool(const std::string& dir, const std::vector<std::string>& args, const TRunAs& as) {
  // The messages come through a pipe, which no file-size limit applies to.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  testsupport::TChild tool([&] {
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    ::setenv("XDG_STATE_HOME", (dir + "/../state").c_str(), 1);
    const int o = ::open("/dev/null", O_WRONLY);
    if (o < 0 || ::dup2(o, 1) < 0 || ::dup2(pipeFds[1], 2) < 0 || ::chdir(dir.c_str()) != 0) return 127;
    if (as.FileSizeLimit) {
      const rlimit limit{*as.FileSizeLimit, *as.FileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 126;
    }
    if (as.User) {
      if (::setgroups(as.Groups.size(), as.Groups.data()) != 0 || ::setgid(NoGroup) != 0 || ::setuid(*as.User) != 0)
        return 125;
    }
    testsupport::ExecProgram(SAVETOOL_PATH, args);
  });
  ::close(pipeFds[1]);
  const testsupport::TChildEnd end = tool.Wait(std::chrono::seconds(20));
  TResult r;
  r.Exit = end.Exit;
  if (end.Exit != -2) r.Signal = end.Signal;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) r.Err.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  return r;
}

struct TFileState {
  Bytes Content;
  mode_t Mode;
  uid_t Owner;
  gid_t Group;
  bool operator==(const TFileState&) const = default;
};

void PrintTo(const TFileState& s, std::ostream* os) {
  *os << s.Content.size() << " bytes, mode " << std::oct << s.Mode << std::dec << ", owner " << s.Owner << ":"
      << s.Group;
}

TFileState StateOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return {ReadFile(path), static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
}

bool IsRegular(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// One folder per row, writable by anyone (the second user must work in it),
// holding a save file and, outside it, a victim file another user must never
// see changed or copied.
struct TScene {
  std::string Dir, Save, Backup, Undo, Victim, History;
  Bytes Original, Secret;
};

struct THostileRow {
  const char* Name;
  std::function<void(TScene&)> Prepare;
  std::vector<std::string> Args;  // after the command's FILE
  const char* Command;
  TRunAs As;
  int Exit;
  std::vector<std::string> Err;  // texts the messages must hold
  std::function<void(const TScene&)> Check;
};

// The copies in a scene's backup history, newest first.
std::vector<Bytes> HistoryContents(const TScene& s) {
  std::vector<fs::path> copies;
  for (const auto& save : fs::directory_iterator(s.History))
    for (const auto& copy : fs::directory_iterator(save.path()))
      if (copy.path().extension() == ".dat") copies.push_back(copy.path());
  std::sort(copies.begin(), copies.end(), std::greater<>());
  std::vector<Bytes> contents;
  for (const auto& copy : copies) contents.push_back(ReadFile(copy.string()));
  return contents;
}

// The history's folder made by root, where another user may not write.
void ForeignHistory(TScene& s) {
  fs::create_directories(s.History);
  ::chmod(fs::path(s.History).parent_path().c_str(), 0700);
}

void Chmod(const std::string& path, mode_t mode) { ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path; }
void Chown(const std::string& path, uid_t uid, gid_t gid) { ASSERT_EQ(::lchown(path.c_str(), uid, gid), 0) << path; }
void Fifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0) << path; }
void Link(const std::string& target, const std::string& at) { fs::create_symlink(target, at); }

// The save after a set of Att of slot 1, tab 0 to 20.
Bytes Edited(const Bytes& original) {
  Bytes b = original;
  b[172] = 20;
  return b;
}
const std::vector<std::string> SetAtt = {"--slot", "1", "--char", "1", "--att", "20"};

void ExpectBackedUpAndSaved(const TScene& s) {
  EXPECT_TRUE(IsRegular(s.Backup));
  EXPECT_EQ(ReadFile(s.Backup), s.Original);
  EXPECT_EQ(ReadFile(s.Save), Edited(s.Original));
}

void ExpectSaveUntouched(const TScene& s) { EXPECT_EQ(ReadFile(s.Save), s.Original); }

void ExpectVictimUntouched(const TScene& s) {
  const TFileState v = StateOf(s.Victim);
  EXPECT_EQ(v, (TFileState{s.Secret, 0600, 0, 0}));
}

const std::vector<THostileRow>& Rows() {
  static const std::vector<THostileRow> rows = {
      // --- at the backup's name -------------------------------------------
      {"link at the backup name to another user's file",
       [](TScene& s) { Link(s.Victim, s.Backup); }, SetAtt, "set", {}, 0, {},
       [](const TScene& s) {
         ExpectVictimUntouched(s);
         ExpectBackedUpAndSaved(s);
       }},
      {"FIFO at the backup name", [](TScene& s) { Fifo(s.Backup); }, SetAtt, "set", {}, 0, {},
       ExpectBackedUpAndSaved},
      {"read-only old backup of ours", [](TScene& s) { WriteFile(s.Backup, Bytes{1}); Chown(s.Backup, Nobody, NoGroup); Chmod(s.Backup, 0444); }, SetAtt,
       "set", AsNobody(), 0, {}, ExpectBackedUpAndSaved},
      {"folder at the backup name", [](TScene& s) { fs::create_directory(s.Backup); }, SetAtt, "set", {}, 1,
       {"バックアップ処理でエラーが発生しました。\n", "savedata.BAK\"", "フォルダが指定されています"},
       ExpectSaveUntouched},
      // --- restore: the undo copy and the backup it reads -------------------
      {"restore keeps what it replaces in the history, not at the old undo name",
       [](TScene& s) { WriteFile(s.Backup, Bytes{5, 5}); Link(s.Victim, s.Undo); }, {}, "restore", {}, 0, {},
       [](const TScene& s) {
         ExpectVictimUntouched(s);
         EXPECT_EQ(HistoryContents(s), (std::vector<Bytes>{s.Original}));
         EXPECT_EQ(ReadFile(s.Save), (Bytes{5, 5}));
       }},
      {"restore refused while the history cannot take the undo copy",
       [](TScene& s) { WriteFile(s.Backup, Bytes{5, 5}); ForeignHistory(s); }, {}, "restore", AsNobody(), 1,
       {"現在のファイルを退避できなかったため、復元しませんでした。", "backups\""}, ExpectSaveUntouched},
      // --- the backup history -------------------------------------------------
      {"history folder another user's: the write goes on", ForeignHistory, SetAtt, "set", AsNobody(), 0,
       {"警告: バックアップ履歴にコピーできませんでした。", "backups\"", "アクセスが拒否されました"},
       ExpectBackedUpAndSaved},
      {"history folder a link to another user's folder",
       [](TScene& s) {
         fs::create_directories(fs::path(s.History).parent_path());
         Link(fs::path(s.Victim).parent_path().string(), s.History);
       },
       SetAtt, "set", {}, 0, {"警告: バックアップ履歴にコピーできませんでした。", "シンボリックリンク"},
       [](const TScene& s) {
         ExpectBackedUpAndSaved(s);
         ExpectVictimUntouched(s);
         std::vector<std::string> names;
         for (const auto& entry : fs::directory_iterator(fs::path(s.Victim).parent_path()))
           names.push_back(entry.path().filename().string());
         std::sort(names.begin(), names.end());
         EXPECT_EQ(names, (std::vector<std::string>{"game", "secret", "state"}));
       }},
      {"link at the backup name to a secret, restored",
       [](TScene& s) { Link(s.Victim, s.Backup); }, {}, "restore", {}, 1,
       {"復元処理でエラーが発生しました。\n", "savedata.BAK\"", "シンボリックリンク"},
       [](const TScene& s) {
         ExpectVictimUntouched(s);
         ExpectSaveUntouched(s);
       }},
      // --- the save file itself ---------------------------------------------
      {"FIFO as the save file", [](TScene& s) { fs::remove(s.Save); Fifo(s.Save); }, {}, "show", {}, 1,
       {"savedata.dat\"", "通常のファイルではありません"}, [](const TScene&) {}},
      {"device as the save file", [](TScene& s) { fs::remove(s.Save); Link("/dev/zero", s.Save); }, {}, "show", {}, 1,
       {"savedata.dat\"", "通常のファイルではありません"}, [](const TScene&) {}},
      {"folder as the save file", [](TScene& s) { fs::remove(s.Save); fs::create_directory(s.Save); }, {}, "show", {}, 1,
       {"savedata.dat\"", "フォルダが指定されています"}, [](const TScene&) {}},
      {"file too large for the image (sparse, 2.5 GB)",
       [](TScene& s) { fs::resize_file(s.Save, 2500000000ull); }, {}, "show", {}, 1,
       {"savedata.dat\"", "大きすぎて読み込めません"}, [](const TScene&) {}},
      // --- size limits ------------------------------------------------------
      {"size limit below the backup's size", [](TScene&) {}, SetAtt, "set", Limited(4096), 1,
       {"バックアップ処理でエラーが発生しました。\n", "ファイルが大きすぎます"},
       [](const TScene& s) {
         ExpectSaveUntouched(s);
         EXPECT_FALSE(testsupport::FileExists(s.Backup));
       }},
      {"size limit below the grown save of a short file: the old backup stays",
       [](TScene& s) {
         s.Original.resize(100);
         WriteFile(s.Save, s.Original);
         WriteFile(s.Backup, Bytes{7, 7});
       },
       SetAtt, "set", Limited(150), 1, {"savedata.dat\"", "ファイルが大きすぎます"},
       [](const TScene& s) {
         ExpectSaveUntouched(s);
         EXPECT_EQ(ReadFile(s.Backup), (Bytes{7, 7}));
       }},
      // --- owners -------------------------------------------------------------
      {"root edits another user's save",
       [](TScene& s) { Chown(s.Save, Nobody, Players); Chmod(s.Save, 0640); }, SetAtt, "set", {}, 0, {},
       [](const TScene& s) {
         EXPECT_EQ(StateOf(s.Save), (TFileState{Edited(s.Original), 0640, Nobody, Players}));
         EXPECT_EQ(StateOf(s.Backup), (TFileState{s.Original, 0640, Nobody, Players}));
       }},
      {"a member of the group edits root's group-writable save",
       [](TScene& s) { Chown(s.Save, 0, Players); Chmod(s.Save, 0664); }, SetAtt, "set", AsNobody({Players}), 0, {},
       [](const TScene& s) {
         // The owner cannot be kept by a plain user; the group can.
         EXPECT_EQ(StateOf(s.Save), (TFileState{Edited(s.Original), 0664, Nobody, Players}));
       }},
  };
  return rows;
}

class Hostile : public ::testing::Test {
protected:
  testsupport::TempDir dir;

  TScene Scene(std::size_t index) {
    TScene s;
    s.Dir = dir.file("row" + std::to_string(index));
    fs::create_directories(s.Dir + "/game");
    ::chmod(dir.str().c_str(), 0755);
    ::chmod(s.Dir.c_str(), 0755);
    s.Dir += "/game";
    ::chmod(s.Dir.c_str(), 0777);  // another user may write here
    s.Save = s.Dir + "/savedata.dat";
    s.Backup = s.Dir + "/savedata.BAK";
    s.Undo = s.Save + ".restore-undo";
    s.Victim = dir.file("row" + std::to_string(index)) + "/secret";
    s.History = dir.file("row" + std::to_string(index)) + "/state/saveedit/backups";
    fs::create_directory(dir.file("row" + std::to_string(index)) + "/state");
    // Each user's history below it; the sticky bit keeps every user to their
    // own folders, as in /tmp.
    ::chmod((dir.file("row" + std::to_string(index)) + "/state").c_str(), 01777);
    s.Original = testsupport::SaveFixture();
    s.Secret = Bytes{'s', 'e', 'c', 'r', 'e', 't'};
    WriteFile(s.Save, s.Original);
    ::chmod(s.Save.c_str(), 0666);
    WriteFile(s.Victim, s.Secret);
    ::chmod(s.Victim.c_str(), 0600);
    return s;
  }
};

TEST_F(Hostile, Table) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as a second user and to own the victim file";
  const auto& rows = Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const THostileRow& row = rows[i];
    SCOPED_TRACE(row.Name);
    TScene scene = Scene(i);
    row.Prepare(scene);
    std::vector<std::string> args = {row.Command, "savedata.dat"};
    args.insert(args.end(), row.Args.begin(), row.Args.end());
    const auto start = std::chrono::steady_clock::now();
    const TResult r = RunTool(scene.Dir, args, row.As);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (r.Exit == -2) {
      ADD_FAILURE() << "hung, killed after 20 s";
      continue;
    }
    EXPECT_EQ(r.Signal, 0) << "ended by signal " << r.Signal;
    EXPECT_EQ(r.Exit, row.Exit) << r.Err;
    EXPECT_LT(seconds, 5.0);
    for (const auto& text : row.Err) EXPECT_NE(r.Err.find(text), std::string::npos) << text << "\nin: " << r.Err;
    row.Check(scene);
    for (const auto& entry : fs::directory_iterator(scene.Dir))
      EXPECT_EQ(entry.path().filename().string().find(".saveedit-tmp-"), std::string::npos) << entry.path();
  }
}

// A read-only save refuses the write after its backup was made; once the
// save is writable again, the read-only backup left behind must not block
// the next write.
TEST_F(Hostile, ReadOnlySaveLeavesNoBackupThatBlocksLaterWrites) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as an unprivileged user";
  TScene s = Scene(99);
  Chmod(s.Save, 0444);
  TResult r = RunTool(s.Dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--att", "20"}, AsNobody());
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("アクセスが拒否されました"), std::string::npos) << r.Err;
  ExpectSaveUntouched(s);
  Chmod(s.Save, 0644);
  Chown(s.Save, Nobody, NoGroup);
  r = RunTool(s.Dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--att", "20"}, AsNobody());
  EXPECT_EQ(r.Exit, 0) << r.Err;
  ExpectBackedUpAndSaved(s);
}

}  // namespace
