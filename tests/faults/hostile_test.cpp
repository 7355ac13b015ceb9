// Hostile and odd states of the files around a save, met by the real
// savetool: links, FIFOs, devices and read-only files where a file should
// be, size limits, other owners. Each row gives the exit status, what the
// messages must say and what must be left as it was.

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "classes/registry.h"
#include "rtl/programname.h"
#include "support/child.h"
#include "support/rowname.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
constexpr gid_t Players = 4242;  // a group 'nobody' is made a member of

// Who runs savetool, and under which file-size or memory limit.
struct TRunAs {
  std::optional<uid_t> User;  // as root only
  std::vector<gid_t> Groups;
  std::optional<rlim_t> FileSizeLimit;
  std::optional<rlim_t> AddressSpaceLimit;
};

TRunAs AsNobody(std::vector<gid_t> groups = {}) { return {Nobody, std::move(groups), std::nullopt, std::nullopt}; }
TRunAs Limited(rlim_t bytes) { return {std::nullopt, {}, bytes, std::nullopt}; }
TRunAs MemoryLimited(rlim_t bytes) { return {std::nullopt, {}, std::nullopt, bytes}; }

struct TResult {
  int Exit = -1;     // -1: ended by a signal; -2: hung and was killed
  int Signal = 0;
  std::string Err;
};

// Runs savetool in Dir (a scene's game folder), its backup history in the
// scene's state folder beside it and its run folder in the scene's tmp; or,
// given Run, that in savetool's place.
TResult RunTool(const std::string& dir, const std::vector<std::string>& args, const TRunAs& as,
                const std::function<int()>& run = {}) {
  // The messages come through a pipe, which no file-size limit applies to.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  testsupport::TChild tool([&] {
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    ::setenv("XDG_STATE_HOME", (dir + "/../state").c_str(), 1);
    ::setenv("TMPDIR", (dir + "/../tmp").c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    const int o = ::open("/dev/null", O_WRONLY);
    if (o < 0 || ::dup2(o, 1) < 0 || ::dup2(pipeFds[1], 2) < 0 || ::chdir(dir.c_str()) != 0) return 127;
    if (as.FileSizeLimit) {
      const rlimit limit{*as.FileSizeLimit, *as.FileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 126;
    }
    if (as.AddressSpaceLimit) {
      const rlimit limit{*as.AddressSpaceLimit, *as.AddressSpaceLimit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) return 126;
    }
    if (as.User) {
      if (::setgroups(as.Groups.size(), as.Groups.data()) != 0 || ::setgid(NoGroup) != 0 || ::setuid(*as.User) != 0)
        return 125;
    }
    if (run) return run();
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
  std::string Dir, Save, Backup, Undo, Victim, History, State, Tmp;
  Bytes Original, Secret;
  std::vector<std::string> Mounts;  // file systems mounted for the row, taken away after it
  std::string Skipped;              // why the row cannot run here
};

struct THostileRow {
  const char* Name;
  std::function<void(TScene&)> Prepare;
  std::vector<std::string> Args;  // after the command's FILE
  const char* Command;  // of savetool, or a name for Run
  TRunAs As;
  int Exit;
  std::vector<std::string> Err;  // texts the messages must hold
  std::function<void(const TScene&)> Check;
  std::function<int()> Run = {};  // run in savetool's place
};

void PrintTo(const THostileRow& row, std::ostream* os) { *os << row.Name; }

// The copies in a scene's backup history, newest first.
std::vector<Bytes> HistoryContents(const TScene& s) {
  std::vector<fs::path> copies;
  std::error_code none;  // no history folder: no copies
  for (const auto& save : fs::directory_iterator(s.History, none))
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

// A small file system of its own in place of the game folder, holding the
// save and an old backup of OldBackupSize bytes, filled up so that Free
// bytes are left: room for the new backup, not for the new save as well.
void NearlyFull(TScene& s, std::size_t oldBackupSize, std::size_t free) {
  if (::mount("tmpfs", s.Dir.c_str(), "tmpfs", 0, "size=256k,mode=0777") != 0) {
    s.Skipped = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
    return;
  }
  s.Mounts.push_back(s.Dir);
  WriteFile(s.Save, s.Original);
  ::chmod(s.Save.c_str(), 0666);
  WriteFile(s.Backup, Bytes(oldBackupSize, 7));
  struct statvfs fs;
  ASSERT_EQ(::statvfs(s.Dir.c_str(), &fs), 0);
  const std::size_t left = static_cast<std::size_t>(fs.f_bavail) * fs.f_frsize;
  ASSERT_GT(left, free);
  WriteFile(s.Dir + "/filler", Bytes(left - free, 0));
}

// The registry file of the editor's placement store, as savetool's run
// would see it in the scene.
std::string RegistryFolder(const TScene& s) { return s.State + "/saveedit"; }

// What the editor does when it closes: it stores its window's placement.
int StorePlacementAsTheEditorCloses() {
  SetProgramName("saveedit");
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  reg.SetAccess(KEY_ALL_ACCESS);
  if (!reg.OpenKey("SOFTWARE\\QOR\\TARVOSEL\\UNIT1", true)) return 1;
  for (const char* name : {"Top", "Left", "Width", "Height"}) reg.WriteInteger(name, 100);
  return 0;
}

constexpr std::size_t Page = 4096;
constexpr rlim_t KiB = 1024;

// Whether this build, and so the savetool it runs, has AddressSanitizer,
// whose shadow memory no address-space limit of a real program admits.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif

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
      // A save's own folder below backups/ is one of the program's folders
      // too: one that another user owns is refused, though this user may
      // write into it through its group.
      {"a save's history folder another user's: refused, the write goes on",
       [](TScene& s) {
         ASSERT_EQ(RunTool(s.Dir, {"set", "savedata.dat", "--slot", "1", "--char", "1", "--att", "30"}, AsNobody()).Exit, 0);
         WriteFile(s.Save, s.Original);
         fs::remove(s.Backup);
         const fs::path folder = fs::directory_iterator(s.History)->path();
         Chown(folder.string(), 0, NoGroup);
         Chmod(folder.string(), 0770);
       },
       SetAtt, "set", AsNobody(), 0,
       {"警告: バックアップ履歴にコピーできませんでした。", "このユーザーだけのフォルダではありません", "/backups/"},
       [](const TScene& s) {
         ExpectBackedUpAndSaved(s);
         EXPECT_EQ(HistoryContents(s), (std::vector<Bytes>{s.Original}));
       }},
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
         EXPECT_EQ(names, (std::vector<std::string>{"game", "secret", "state", "tmp"}));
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
      {"read-only save: the old backup stays",
       [](TScene& s) {
         WriteFile(s.Backup, Bytes{7, 7});
         Chmod(s.Save, 0444);
       },
       SetAtt, "set", AsNobody(), 1, {"savedata.dat\"", "アクセスが拒否されました"},
       [](const TScene& s) {
         ExpectSaveUntouched(s);
         EXPECT_EQ(ReadFile(s.Backup), (Bytes{7, 7}));
       }},
      {"disk nearly full: room for the backup but not for the save as well",
       [](TScene& s) { NearlyFull(s, 1, 4 * Page); }, SetAtt, "set", {}, 1,
       {"savedata.dat\"", "ディスクの空き領域が不足しています。"},
       [](const TScene& s) {
         ExpectSaveUntouched(s);
         EXPECT_EQ(ReadFile(s.Backup), Bytes(1, 7));
       }},
      // The image fits the limit, a second copy of the file would not.
      {"memory for the image but not for a second copy (200 MiB under ulimit -v 620000)",
       [](TScene& s) {
         if (AddressSanitizer) {
           s.Skipped = "AddressSanitizer reserves more address space than the limit";
           return;
         }
         s.Original.resize(200u << 20);
         WriteFile(s.Save, s.Original);
       },
       SetAtt, "set", MemoryLimited(620000 * KiB), 0, {},
       [](const TScene& s) {
         Bytes now = ReadFile(s.Save);
         ASSERT_EQ(now.size(), s.Original.size());
         EXPECT_EQ(now[172], 20);
         now[172] = s.Original[172];
         EXPECT_TRUE(now == s.Original);
         now = ReadFile(s.Backup);
         EXPECT_TRUE(now == s.Original);
         EXPECT_EQ(HistoryContents(s).size(), 1u);
       }},
      // --- the program's own folders ------------------------------------------
      {"state folder of another user: the history is not used, the write goes on",
       [](TScene& s) {
         Chown(s.State, Nobody, NoGroup);
         Chmod(s.State, 0755);
       },
       SetAtt, "set", {}, 0, {"警告: バックアップ履歴にコピーできませんでした。", "このユーザーだけのフォルダではありません"},
       [](const TScene& s) {
         ExpectBackedUpAndSaved(s);
         EXPECT_FALSE(fs::exists(RegistryFolder(s)));
       }},
      {"state folder open to others without the sticky bit",
       [](TScene& s) { Chmod(s.State, 0777); }, SetAtt, "set", AsNobody(), 0,
       {"警告: バックアップ履歴にコピーできませんでした。", "このユーザーだけのフォルダではありません"},
       [](const TScene& s) {
         ExpectBackedUpAndSaved(s);
         EXPECT_FALSE(fs::exists(RegistryFolder(s)));
       }},
      {"state folder writable by the user's own group alone: used",
       [](TScene& s) {
         Chown(s.State, Nobody, NoGroup);
         Chmod(s.State, 0770);
       },
       SetAtt, "set", AsNobody(), 0, {},
       [](const TScene& s) {
         ExpectBackedUpAndSaved(s);
         EXPECT_EQ(HistoryContents(s), (std::vector<Bytes>{s.Original}));
       }},
      {"state folder open to others: the placement is not remembered",
       [](TScene& s) { Chmod(s.State, 0777); }, {}, "placement", AsNobody(), 1, {},
       [](const TScene& s) { EXPECT_FALSE(fs::exists(RegistryFolder(s))); }, StorePlacementAsTheEditorCloses},
      {"the program's folder in it open to others",
       [](TScene& s) {
         fs::create_directory(RegistryFolder(s));
         Chmod(RegistryFolder(s), 0777);
       },
       SetAtt, "set", {}, 0, {"警告: バックアップ履歴にコピーできませんでした。", "このユーザーだけのフォルダではありません"},
       [](const TScene& s) {
         ExpectBackedUpAndSaved(s);
         EXPECT_FALSE(fs::exists(s.History));
       }},
      // The save's lock is the file's own: a run folder of another user's
      // changes nothing for a write.
      {"run folder made by another user first: the write goes on with its lock",
       [](TScene& s) {
         fs::create_directory(s.Tmp + "/saveedit-" + std::to_string(Nobody));
         Chmod(s.Tmp + "/saveedit-" + std::to_string(Nobody), 0777);
       },
       SetAtt, "set", AsNobody(), 0, {}, ExpectBackedUpAndSaved},
      // The editor's placement store is written as it closes.
      {"placement store and its lock links to the save and into the game folder",
       [](TScene& s) {
         fs::create_directory(RegistryFolder(s));
         Chmod(RegistryFolder(s), 0700);
         Link(s.Save, RegistryFolder(s) + "/registry.reg");
         Link(s.Dir + "/made-through-the-lock", RegistryFolder(s) + "/registry.reg.lock");
       },
       {}, "placement", {}, 0, {},
       [](const TScene& s) {
         ExpectSaveUntouched(s);
         EXPECT_FALSE(fs::exists(s.Dir + "/made-through-the-lock"));
         for (const char* name : {"/registry.reg", "/registry.reg.lock"})
           EXPECT_TRUE(IsRegular(RegistryFolder(s) + name)) << name;
         const Bytes text = ReadFile(RegistryFolder(s) + "/registry.reg");
         EXPECT_NE(std::string(text.begin(), text.end()).find("\"Top\"=dword:00000064"), std::string::npos);
       },
       StorePlacementAsTheEditorCloses},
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

// Each row is a test of its own, Hostile.Table/<its name>.
class Hostile : public ::testing::Test, public ::testing::WithParamInterface<THostileRow> {
protected:
  testsupport::TempDir dir;

  TScene Scene() {
    TScene s;
    s.Dir = dir.file("row");
    fs::create_directories(s.Dir + "/game");
    ::chmod(dir.str().c_str(), 0755);
    ::chmod(s.Dir.c_str(), 0755);
    s.Dir += "/game";
    ::chmod(s.Dir.c_str(), 0777);  // another user may write here
    s.Save = s.Dir + "/savedata.dat";
    s.Backup = s.Dir + "/savedata.BAK";
    s.Undo = s.Save + ".restore-undo";
    s.Victim = dir.file("row") + "/secret";
    s.State = dir.file("row") + "/state";
    s.Tmp = dir.file("row") + "/tmp";
    s.History = s.State + "/saveedit/backups";
    // Each user's history and run folder below these; the sticky bit keeps
    // every user to their own folders, as in /tmp.
    for (const std::string& shared : {s.State, s.Tmp}) {
      fs::create_directory(shared);
      ::chmod(shared.c_str(), 01777);
    }
    s.Original = testsupport::SaveFixture();
    s.Secret = Bytes{'s', 'e', 'c', 'r', 'e', 't'};
    WriteFile(s.Save, s.Original);
    ::chmod(s.Save.c_str(), 0666);
    WriteFile(s.Victim, s.Secret);
    ::chmod(s.Victim.c_str(), 0600);
    return s;
  }
};

TEST_P(Hostile, Table) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as a second user and to own the victim file";
  const THostileRow& row = GetParam();
  TScene scene = Scene();
  row.Prepare(scene);
  struct TUnmount {
    const TScene& scene;
    ~TUnmount() {
      for (const auto& point : scene.Mounts) ::umount2(point.c_str(), MNT_DETACH);
    }
  } unmount{scene};
  if (!scene.Skipped.empty()) GTEST_SKIP() << scene.Skipped;
  std::vector<std::string> args = {row.Command, "savedata.dat"};
  args.insert(args.end(), row.Args.begin(), row.Args.end());
  const auto start = std::chrono::steady_clock::now();
  const TResult r = RunTool(scene.Dir, args, row.As, row.Run);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  ASSERT_NE(r.Exit, -2) << "hung, killed after 20 s";
  EXPECT_EQ(r.Signal, 0) << "ended by signal " << r.Signal;
  EXPECT_EQ(r.Exit, row.Exit) << r.Err;
  EXPECT_LT(seconds, 5.0);
  for (const auto& text : row.Err) EXPECT_NE(r.Err.find(text), std::string::npos) << text << "\nin: " << r.Err;
  row.Check(scene);
  for (const auto& entry : fs::directory_iterator(scene.Dir))
    EXPECT_EQ(entry.path().filename().string().find(".saveedit-tmp-"), std::string::npos) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(, Hostile, ::testing::ValuesIn(Rows()),
                         [](const auto& row) { return testsupport::RowName(row.param.Name); });

// A read-only save refuses the write after its backup was made; once the
// save is writable again, the read-only backup left behind must not block
// the next write.
TEST_F(Hostile, ReadOnlySaveLeavesNoBackupThatBlocksLaterWrites) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as an unprivileged user";
  TScene s = Scene();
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
