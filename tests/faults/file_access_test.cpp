// Paths that cannot be loaded or saved, as an unprivileged user, and the
// files a save must keep as they are: links, modes, owners, hard links.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

#include "faults/tempfiles.h"
#include "savecore/qorfileio.h"
#include "support/child.h"
#include "support/rowname.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;

// Loads and saves TQorFileDump images through paths whose modes, links and owners are set up
// first, then checks what the disk holds afterwards. For the table rows, a prepare function builds
// the path with the help of FileAccess, a child process does the load or save, and its text comes
// back as a verdict, a bar and the error message. The checks then run in the test process, against
// state it recorded before the child started. The last two tests call the dump directly, since one
// needs root itself and the other sets its own umask. Mode changes made through the fixture are
// undone in reverse order when a test ends.
const Bytes OldContent = testsupport::PatternBytes(8000, 3);
// Shorter than OldContent on purpose: a save written over the old file without cutting it would
// leave 3000 old bytes at the end and fail the comparison.
const Bytes NewContent = testsupport::PatternBytes(5000, 9);

// The helpers and dir are public because the prepare functions of the tables are plain lambdas
// outside the class and call them through a reference.
class FileAccess : public ::testing::Test {
public:
  void SetUp() override { Chmod(dir.path().string(), 0755); }  // the unprivileged user must get in
  void TearDown() override {
    // Newest first, so that a locked folder opens before the file inside it is reached; the other
    // way round, a test user other than root would be refused at the file. A path recorded twice
    // is simply set twice.
    for (auto it = FChanged.rbegin(); it != FChanged.rend(); ++it) ::chmod(it->c_str(), 0755);
  }

  // A fresh folder for one case, writable by anyone.
  std::string CaseFolder(int index = 0) {
    const std::string base = dir.file("case" + std::to_string(index));
    fs::create_directory(base);
    // Set by chmod because the umask cuts the mode a new folder gets, and the child's user must be
    // able to create files here.
    Chmod(base, 0777);
    return base;
  }
  void Chmod(const std::string& path, unsigned mode) {
    // A failed assertion leaves only this helper, and the path is then not recorded for TearDown.
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    FChanged.push_back(path);
  }
  void File(const std::string& path, const Bytes& content, unsigned mode) {
    testsupport::WriteFile(path, content);
    // The mode comes after the content: a file already at 0444 or 0 could not be opened for
    // writing by an ordinary user.
    Chmod(path, mode);
  }
  static void SkipIfNoUnprivilegedUser(const testsupport::TChildResult& r) {
    if (r.End.Exit == testsupport::CannotDropPrivileges)
      GTEST_SKIP() << "cannot switch to an unprivileged user here";
  }

  testsupport::TempDir dir;

private:
  std::vector<std::string> FChanged;
};

// One path that must be refused. prepare runs in the test process, with the test user's rights,
// before the child starts.
struct BadPath {
  const char* what;
  const char* reason;  // the system's reason as the message gives it
  std::function<std::string(FileAccess&, const std::string& base)> prepare;  // returns the path to use
};

// gtest finds this by argument lookup; without it a failing row would be printed as the raw bytes
// of the struct.
void PrintTo(const BadPath& c, std::ostream* os) { *os << c.what; }

// gtest accepts only letters, digits and underscores in these names, and no name twice in a suite,
// so the texts in what must stay distinct within a table.
std::string NameOf(const ::testing::TestParamInfo<BadPath>& row) { return testsupport::RowName(row.param.what); }

// A row of BadLoads or BadSaves, a test of its own.
class BadLoad : public FileAccess, public ::testing::WithParamInterface<BadPath> {};
class BadSave : public FileAccess, public ::testing::WithParamInterface<BadPath> {};

// The rows built on modes mean something only in an unprivileged child, as root passes permission
// checks.
const BadPath BadLoads[] = {
    {"missing file", "見つかりません", [](FileAccess&, const std::string& b) { return b + "/missing.dat"; }},
    {"a folder", "フォルダが指定されています",
     [](FileAccess&, const std::string& b) { fs::create_directory(b + "/save.dat"); return b + "/save.dat"; }},
    {"no read permission", "アクセスが拒否されました",
     [](FileAccess& t, const std::string& b) { t.File(b + "/save.dat", OldContent, 0); return b + "/save.dat"; }},
    {"folder that may not be entered", "アクセスが拒否されました",
     [](FileAccess& t, const std::string& b) {
       fs::create_directory(b + "/locked");
       t.File(b + "/locked/save.dat", OldContent, 0644);
       // Locked last, because an ordinary test user could not create the file in a folder of mode
       // 0. The file itself is readable, so the refusal can come only from the folder.
       t.Chmod(b + "/locked", 0);
       return b + "/locked/save.dat";
     }},
    {"a file used as a folder", "フォルダでないもの",
     [](FileAccess& t, const std::string& b) { t.File(b + "/save.dat", OldContent, 0644); return b + "/save.dat/x.dat"; }},
    {"symbolic link loop", "シンボリックリンクが多すぎます",
     [](FileAccess&, const std::string& b) { fs::create_symlink("loop.dat", b + "/loop.dat"); return b + "/loop.dat"; }},
};

TEST_P(BadLoad, FailsNamingThePathAndTheReasonAndKeepsTheImage) {
  const std::string good = dir.file("good.dat");
  File(good, NewContent, 0644);
  const std::string path = GetParam().prepare(*this, CaseFolder());
  const auto r = testsupport::RunInChild(
      [&] {
        // A good file is loaded first, so that the failed load has an image it could damage.
        TQorFileDump dump(nullptr);
        dump.SetFileName(good.c_str());
        if (!dump.LoadFile()) return "good file: " + dump.ErrMsg().str();
        dump.SetFileName(path.c_str());
        const bool loaded = dump.LoadFile();
        const bool kept = dump.ImageSize() == static_cast<int32_t>(NewContent.size()) &&
                          Bytes(dump.ImageData(), dump.ImageData() + dump.ImageSize()) == NewContent;
        return std::string(loaded ? "loaded" : "failed") + (kept ? " kept|" : " lost|") + dump.ErrMsg().str();
      },
      true);
  SkipIfNoUnprivilegedUser(r);
  // GTEST_SKIP left only the helper, so the body has to stop here itself or it would judge a load
  // that never ran.
  if (IsSkipped()) return;
  // If the good file did not load, the text has no bar: find gives npos, npos + 1 wraps to 0, and
  // the empty prefix fails the check with the whole output shown.
  EXPECT_EQ(r.Output.substr(0, r.Output.find('|') + 1), "failed kept|") << r.Output;
  EXPECT_NE(r.Output.find("ファイル \"" + path + "\" を開けません"), std::string::npos) << r.Output;
  EXPECT_NE(r.Output.find(GetParam().reason), std::string::npos) << r.Output;
}

INSTANTIATE_TEST_SUITE_P(, BadLoad, ::testing::ValuesIn(BadLoads), NameOf);

// For the read-only file and the one without permissions the folder is open to everyone, so
// replacing them by a rename would work; these rows demand that the file's own mode is respected.
const BadPath BadSaves[] = {
    {"missing folder", "見つかりません", [](FileAccess&, const std::string& b) { return b + "/none/save.dat"; }},
    {"a folder", "フォルダが指定されています",
     [](FileAccess&, const std::string& b) { fs::create_directory(b + "/save.dat"); return b + "/save.dat"; }},
    {"read-only file in a writable folder", "アクセスが拒否されました",
     [](FileAccess& t, const std::string& b) { t.File(b + "/save.dat", OldContent, 0444); return b + "/save.dat"; }},
    {"new file in a read-only folder", "アクセスが拒否されました",
     [](FileAccess& t, const std::string& b) { t.Chmod(b, 0555); return b + "/save.dat"; }},
    {"file without any permission", "アクセスが拒否されました",
     [](FileAccess& t, const std::string& b) { t.File(b + "/save.dat", OldContent, 0); return b + "/save.dat"; }},
    {"folder that may not be entered", "アクセスが拒否されました",
     [](FileAccess& t, const std::string& b) {
       fs::create_directory(b + "/locked");
       t.File(b + "/locked/save.dat", OldContent, 0666);
       t.Chmod(b + "/locked", 0);
       return b + "/locked/save.dat";
     }},
    {"a file used as a folder", "フォルダでないもの",
     [](FileAccess& t, const std::string& b) { t.File(b + "/save.dat", OldContent, 0666); return b + "/save.dat/x.dat"; }},
    {"symbolic link loop", "シンボリックリンクが多すぎます",
     [](FileAccess&, const std::string& b) { fs::create_symlink("loop.dat", b + "/loop.dat"); return b + "/loop.dat"; }},
};

// What a path is on disk, to show that a failed save changed nothing.
std::string Snapshot(const std::string& path) {
  struct stat st;
  // lstat describes a link itself, so the looping link has a snapshot too. A path that cannot be
  // reached also counts as absent, the same before and after.
  if (::lstat(path.c_str(), &st) != 0) return "absent";
  // The inode gives away a file replaced by another with equal bytes and mode.
  std::string s = "mode " + std::to_string(st.st_mode) + " inode " + std::to_string(st.st_ino);
  // A file of mode 0 cannot be read by an ordinary test user; its mode and inode are compared all
  // the same.
  if (S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0) {
    const Bytes b = testsupport::ReadFile(path);
    s += " content " + std::string(b.begin(), b.end());
  }
  return s;
}

TEST_P(BadSave, FailsNamingThePathAndTheReasonAndChangesNothing) {
  const std::string source = dir.file("new.dat");
  File(source, NewContent, 0644);
  const std::string base = CaseFolder();
  const std::string path = GetParam().prepare(*this, base);
  const std::string before = Snapshot(path);
  const auto r = testsupport::RunInChild(
      [&] {
        TQorFileDump dump(nullptr);
        dump.SetFileName(source.c_str());
        if (!dump.LoadFile()) return "source: " + dump.ErrMsg().str();
        dump.SetFileName(path.c_str());
        return std::string(dump.SaveFile() ? "saved|" : "failed|") + dump.ErrMsg().str();
      },
      true);
  SkipIfNoUnprivilegedUser(r);
  if (IsSkipped()) return;
  EXPECT_EQ(r.Output.substr(0, r.Output.find('|') + 1), "failed|") << r.Output;
  EXPECT_NE(r.Output.find("ファイル \"" + path + "\" を作成できません"), std::string::npos) << r.Output;
  EXPECT_NE(r.Output.find(GetParam().reason), std::string::npos) << r.Output;
  EXPECT_EQ(Snapshot(path), before);
  // The snapshot covers the path alone; this catches temporary files left beside it.
  EXPECT_EQ(faults::TempFilesIn(base), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(, BadSave, ::testing::ValuesIn(BadSaves), NameOf);

// saved and holder are relative to the case folder and differ where a link or a second name leads
// to the file.
struct Replacement {
  const char* what;
  bool unprivileged;  // saved by the user 'nobody' (root can write anywhere)
  std::function<void(FileAccess&, const std::string& base)> prepare;
  const char* saved;   // the name given to SaveFile
  const char* holder;  // the regular file that must hold the new content
  bool inPlace;        // the holder keeps its inode
};

// Modes 0640 and 0604 differ from the usual 0644, so a replacement that merely took the default
// mode would be noticed.
const Replacement Replacements[] = {
    {"plain file keeps mode 0640", false,
     [](FileAccess& t, const std::string& b) { t.File(b + "/save.dat", OldContent, 0640); },
     "save.dat", "save.dat", false},
    {"plain file keeps mode 0604", false,
     [](FileAccess& t, const std::string& b) { t.File(b + "/save.dat", OldContent, 0604); },
     "save.dat", "save.dat", false},
    {"relative link: the target is replaced, the link stays", false,
     [](FileAccess& t, const std::string& b) {
       fs::create_directory(b + "/real");
       t.File(b + "/real/save.dat", OldContent, 0600);
       fs::create_symlink("real/save.dat", b + "/link.dat");
     },
     "link.dat", "real/save.dat", false},
    {"chain of links across folders", false,
     [](FileAccess& t, const std::string& b) {
       fs::create_directory(b + "/real");
       fs::create_directory(b + "/links");
       t.File(b + "/real/save.dat", OldContent, 0644);
       fs::create_symlink(b + "/real/save.dat", b + "/middle.dat");
       // Link text is resolved from the folder holding the link: links/first.dat leads to
       // middle.dat in the case folder, and that to real/save.dat.
       fs::create_symlink("../middle.dat", b + "/links/first.dat");
     },
     "links/first.dat", "real/save.dat", false},
    {"dangling link: its target is created", false,
     [](FileAccess&, const std::string& b) {
       fs::create_directory(b + "/real");
       fs::create_symlink("real/save.dat", b + "/link.dat");
     },
     "link.dat", "real/save.dat", false},
    {"hard link: written in place, both names see it", false,
     [](FileAccess& t, const std::string& b) {
       t.File(b + "/save.dat", OldContent, 0640);
       // A rename would give save.dat a new inode and leave other.dat with the old bytes, which is
       // why the holder checked is other.dat.
       fs::create_hard_link(b + "/save.dat", b + "/other.dat");
     },
     "save.dat", "other.dat", true},
    {"writable file in a folder without write permission: in place", true,
     [](FileAccess& t, const std::string& b) {
       fs::create_directory(b + "/ro");
       t.File(b + "/ro/save.dat", OldContent, 0666);
       // No file can be created beside this one, so a temporary file and a rename are ruled out
       // and only writing into it remains.
       t.Chmod(b + "/ro", 0555);
     },
     "ro/save.dat", "ro/save.dat", true},
};

TEST_F(FileAccess, SaveReplacesTheRealFileAndKeepsWhatItIs) {
  const std::string source = dir.file("new.dat");
  File(source, NewContent, 0644);
  int index = 0;
  for (const auto& c : Replacements) {
    SCOPED_TRACE(c.what);
    const std::string base = CaseFolder(index++);
    c.prepare(*this, base);
    const std::string saved = base + "/" + c.saved, holder = base + "/" + c.holder;
    struct stat linkBefore, before;
    ASSERT_EQ(::lstat(saved.c_str(), &linkBefore), 0);
    // False for the dangling link, whose target is not there yet; before is then unset and must
    // not be read.
    const bool existed = ::stat(holder.c_str(), &before) == 0;
    // read_symlink throws on anything but a link, hence the test first.
    const auto linkText = fs::is_symlink(saved) ? fs::read_symlink(saved) : fs::path();

    const auto r = testsupport::RunInChild(
        [&] {
          TQorFileDump dump(nullptr);
          dump.SetFileName(source.c_str());
          if (!dump.LoadFile()) return "source: " + dump.ErrMsg().str();
          dump.SetFileName(saved.c_str());
          return std::string(dump.SaveFile() ? "saved|" : "failed|") + dump.ErrMsg().str();
        },
        c.unprivileged);
    SkipIfNoUnprivilegedUser(r);
    ASSERT_EQ(r.Output, "saved|");

    EXPECT_EQ(testsupport::ReadFile(holder), NewContent);
    struct stat linkAfter, after;
    ASSERT_EQ(::lstat(saved.c_str(), &linkAfter), 0);
    ASSERT_EQ(::stat(holder.c_str(), &after), 0);
    EXPECT_EQ(S_ISLNK(linkAfter.st_mode), S_ISLNK(linkBefore.st_mode));
    if (S_ISLNK(linkBefore.st_mode)) {
      EXPECT_EQ(fs::read_symlink(saved), linkText);
    }
    if (existed) {
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_nlink, before.st_nlink);
      // Checked both ways: a row with inPlace false fails if the inode stayed the same.
      EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
    }
    EXPECT_EQ(faults::TempFilesIn(base), std::vector<std::string>{});
  }
}

TEST_F(FileAccess, RootSavingAnotherUsersFileKeepsTheOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  const std::string path = dir.file("save.dat");
  File(path, OldContent, 0600);
  // Owner and group differ from root's 0, so a replacement left with its creator's ids would show.
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  TQorFileDump dump(nullptr);
  dump.SetFileName(path.c_str());
  ASSERT_TRUE(dump.LoadFile());
  dump.WriteInt8(1, 0);
  ASSERT_TRUE(dump.SaveFile()) << dump.ErrMsg();
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(FileAccess, NewFileGetsTheUsualModeLessTheUmask) {
  const mode_t old = ::umask(027);
  TQorFileDump dump(nullptr);
  dump.WriteInt8(1, 0);
  dump.SetFileName(dir.file("fresh.dat").c_str());
  // Kept in a variable so that the umask, which holds for the whole process, is restored before a
  // failed assertion can leave the test.
  const bool saved = dump.SaveFile();
  ::umask(old);
  ASSERT_TRUE(saved) << dump.ErrMsg();
  struct stat st;
  ASSERT_EQ(::stat(dir.file("fresh.dat").c_str(), &st), 0);
  // 0666 without the bits of 027 is 0640; the mask 07777 drops the file type from st_mode.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
