// The registry as one per-user text file, registry.reg in the program's
// state folder (ProgramStateFolder: $XDG_STATE_HOME/<program name>, or
// ~/.local/state/<program name>). Mode 0600, in a 0700 folder; a folder
// that another user could change is not used. The file and its lock are
// names of ours, never opened through a link: whatever sits there is
// replaced.
//
// Every write takes an exclusive flock on registry.reg.lock beside the file,
// reads the file afresh, changes it and replaces it safely (TSafeFileWriter),
// so writers in several processes lose none of each other's values. Reads
// take a shared lock when the lock file exists. A lock held elsewhere for
// longer than the wrapper's wait budget fails the call: a read finds
// nothing, a write raises. A file that cannot be parsed reads as missing
// values; one larger than kMaxFileSize counts as damaged and is replaced by
// the next write.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "classes/file_posix.h"
#include "classes/folder_posix.h"
#include "classes/path_posix.h"
#include "classes/regfile.h"
#include "classes/registry_store.h"
#include "classes/replacement.h"

namespace regstore {

struct TKeyHandle {
  TRootKey Root;
  std::string Path;
  uint32_t Access;
};

void TKeyHandleDeleter::operator()(TKeyHandle* key) const noexcept { delete key; }

namespace {

constexpr std::size_t kMaxFileSize = 1 << 20;

using osfile::THandle;

// The store's folder, or "" when there is no home to put it in.
std::string StoreDir() { return osfile::StateFolder(); }

[[noreturn]] void Refuse(const std::string& name, const AnsiString& reason) {
  throw ERegistryException("レジストリの値 \"" + AnsiString(name) + "\" を書き込めません。" + reason);
}

// The lock file beside the store. It is a name of ours: never opened through
// a link, and a link put in its place is removed and a file of ours made
// instead. Without Create a missing lock file stays missing. The descriptor,
// or -1 with errno set.
int OpenLockFile(const std::string& path, bool create) {
  const int flags = (create ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd >= 0) {
      struct stat st;
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
      ::close(fd);  // a FIFO or a device of that name: taken away like a link
    } else if (errno != ELOOP || !create) {
      return -1;
    }
    if (!create) {
      errno = ErrorNotRegularFile;
      return -1;
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Takes the lock, waiting for another holder at most what is left of Wait
// and taking the time waited from it; errno EBUSY when that ran out.
bool Lock(int fd, int operation, TWaitBudget& wait) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) {
      wait.Left -= std::min(wait.Left, std::chrono::steady_clock::now() - start);
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() - start >= wait.Left) {
      wait.Left = {};
      errno = EBUSY;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

enum class TLoad { Missing, Loaded, Damaged, Unreadable };

// The file's text. A file that cannot be read (no access, a folder) is
// Unreadable; an oversized file is Damaged, and so is a link, a FIFO or a
// device at the file's name, which holds none of our values and which the
// next write replaces; either gives no text.
TLoad LoadText(const std::string& path, std::string& text, int& error) {
  text.clear();
  THandle f;
  struct stat st;
  if ((error = osfile::OpenForRead(path, TFileRole::OwnFile, f, st)) != 0) {
    if (error == ENOENT) return TLoad::Missing;
    return error == ErrorSymbolicLink || error == ErrorNotRegularFile ? TLoad::Damaged : TLoad::Unreadable;
  }
  TByteBuffer data;
  if ((error = osfile::ReadAll(f.Get(), st, kMaxFileSize, data)) != 0)
    return error == EFBIG ? TLoad::Damaged : TLoad::Unreadable;
  text.assign(data.begin(), data.end());
  return TLoad::Loaded;
}

// The store's contents; nullopt while another process holds it.
std::optional<regfile::TFile> ReadStore(TWaitBudget& wait) {
  const std::string dir = StoreDir();
  // A folder that others could change holds nothing we trust.
  if (dir.empty() || osfile::MakePrivateFolder(dir, false) != 0) return regfile::TFile{};
  THandle lock(OpenLockFile(dir + "/registry.reg.lock", false));
  // Without the lock file nobody has written yet, and where locks do not
  // work at all the read goes on without one: it still sees a whole file, as
  // writers replace it by renaming. Only a lock held elsewhere stops it.
  if (lock.Valid() && !Lock(lock.Get(), LOCK_SH, wait) && errno == EBUSY) return std::nullopt;
  std::string text;
  int error = 0;
  LoadText(dir + "/registry.reg", text, error);
  return regfile::Parse(text);
}

// Applies Change to the file under the exclusive lock. Raises
// ERegistryException (for the value Name) when the file cannot be written.
template <class Change>
void ModifyStore(const std::string& name, TWaitBudget& wait, Change change) {
  const std::string dir = StoreDir();
  if (dir.empty()) Refuse(name, "ホームフォルダが見つかりません。");
  if (const int code = osfile::MakePrivateFolder(dir)) Refuse(name, FileCreateErrorText(AnsiString(dir), code));
  const std::string lockPath = dir + "/registry.reg.lock";
  THandle lock(OpenLockFile(lockPath, true));
  if (!lock.Valid()) Refuse(name, FileCreateErrorText(AnsiString(lockPath), errno));
  if (!Lock(lock.Get(), LOCK_EX, wait)) Refuse(name, FileOpenErrorText(AnsiString(lockPath), errno));

  const std::string path = dir + "/registry.reg";
  std::string text;
  int error = 0;
  // What cannot be read is not overwritten (it may hold values we would lose).
  if (LoadText(path, text, error) == TLoad::Unreadable) Refuse(name, FileOpenErrorText(AnsiString(path), error));
  regfile::TFile file = regfile::Parse(text);
  change(file);
  text = regfile::Format(file);
  if (text.size() > kMaxFileSize) Refuse(name, "レジストリ ファイルが大きくなりすぎます。");
  try {
    TSafeFileWriter writer(AnsiString(path), TFileRole::OwnFile, 0600u);
    writer.Write(text.data(), text.size());
    writer.Commit();
  } catch (const Exception& e) {
    Refuse(name, e.Message());
  }
}

}  // namespace

TKeyPtr Open(TRootKey root, const std::string& path, uint32_t access, bool canCreate, TWaitBudget& wait) {
  TKeyPtr key(new TKeyHandle{root, path, access});
  const std::optional<regfile::TFile> store = ReadStore(wait);
  if (!store) return nullptr;
  if (store->KeyExists(root, path)) return key;
  if (!canCreate) return nullptr;
  try {
    ModifyStore(std::string(), wait, [&](regfile::TFile& file) {
      if (!file.KeyExists(root, path)) file.AddKey(root, path);
    });
  } catch (const ERegistryException&) {
    return nullptr;
  }
  return key;
}

std::optional<TValue> Read(TKeyHandle& key, const std::string& name, TWaitBudget& wait) {
  if (!(key.Access & KEY_QUERY_VALUE)) return std::nullopt;
  const std::optional<regfile::TFile> file = ReadStore(wait);
  if (!file) return std::nullopt;
  const regfile::TKey* k = file->FindKey(key.Root, key.Path);
  if (!k) return std::nullopt;
  const TValue* v = regfile::FindValue(*k, name);
  if (!v) return std::nullopt;
  return *v;
}

void Write(TKeyHandle& key, const std::string& name, const TValue& value, TWaitBudget& wait) {
  if (!(key.Access & KEY_SET_VALUE)) Refuse(name, "アクセスが拒否されました。");
  if (value.Type == TDataType::Unknown) Refuse(name, "データ型が正しくありません。");
  if (!regfile::FitsOnALine(name) || (value.Type == TDataType::String && !regfile::FitsOnALine(value.Text)))
    Refuse(name, "改行を含む名前や文字列は保存できません。");
  ModifyStore(name, wait, [&](regfile::TFile& file) {
    regfile::TKey* k = file.FindKey(key.Root, key.Path);
    if (!k) k = &file.AddKey(key.Root, key.Path);
    regfile::SetValue(*k, name, value);
  });
}

}  // namespace regstore
