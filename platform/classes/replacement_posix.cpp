#include "classes/replacement_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "classes/path_posix.h"
#include "classes/replacement.h"
#include "rtl/programname.h"
#include "rtl/sysutils.h"

namespace osfile {

namespace {

std::atomic<bool> anonymousFiles{true};
std::atomic<bool> nameSwap{true};

// The part of a temporary file's name that marks it as one of ours:
// ".<target name>.<program name>-tmp-<random>".
std::string TempTag() { return "." + ProgramName().str() + "-tmp-"; }

void SyncDir(const std::string& dir) {
  THandle d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.Valid()) ::fsync(d.Get());  // best effort: some file systems refuse it
}

// Content from this size on, far beyond any save file, is not written into a
// file of no name (see TReplacement::Reserve).
constexpr std::size_t LargeContent = std::size_t{64} << 20;

// Reasons a folder cannot hold a new file while a file in it may still be
// writable in place.
bool NoRoomForTemp(int code) { return code == EACCES || code == EPERM || code == ENAMETOOLONG || code == EROFS; }

// Reasons the file system has no anonymous files for us.
bool NoAnonymousFiles(int code) {
  return code == EOPNOTSUPP || code == EISDIR || code == EINVAL || code == ENOENT || code == ENOSYS;
}

std::string RandomSuffix() {
  static std::atomic<uint64_t> counter{0};
  thread_local std::mt19937_64 rng(std::random_device{}() ^ (static_cast<uint64_t>(::getpid()) << 32));
  const uint64_t x = rng() ^ counter.fetch_add(1);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(x));
  return text;
}

// The mode a new user's file gets: 0666 less the umask.
mode_t DefaultMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Removes the temporary files of ours in Dir that no running save holds: a
// save keeps an exclusive lock on its file from creation to rename. Only
// regular files of this user are touched, and nothing is followed.
void RemoveStaleTemporaries(const std::string& dir) {
  THandle d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!d.Valid()) return;
  DIR* listing = ::fdopendir(d.Get());
  if (!listing) return;
  const int dirFd = d.Get();
  const std::string tag = TempTag();
  while (const dirent* entry = ::readdir(listing)) {
    const char* name = entry->d_name;
    if (name[0] != '.' || !std::strstr(name, tag.c_str())) continue;
    THandle f(::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st, now;
    if (!f.Valid() || ::fstat(f.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (::flock(f.Get(), LOCK_EX | LOCK_NB) != 0) continue;  // a save is writing it
    // Still the file that was locked: not replaced by a new one meanwhile.
    if (::fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
      ::unlinkat(dirFd, name, 0);
  }
  ::closedir(listing);  // closes the folder's descriptor too
  (void)d.Release();
}

}  // namespace

void UseAnonymousFiles(bool use) noexcept { anonymousFiles = use; }

void UseNameSwap(bool use) noexcept { nameSwap = use; }

TReplacement::~TReplacement() {
  FFile.Close();
  if (!FDone && !FTempName.empty()) ::unlink(FTempName.c_str());
}

int TReplacement::Give(const TFileIdentity& identity) const {
  // Owner first: changing it clears the set-id bits that the mode may hold.
  // Where the owner may not be kept, the group may still be (a member of it
  // may give a file of theirs to it); where neither, the file becomes the
  // user's own, and the replacement still happens whole.
  if (::fchown(FFile.Get(), identity.Owner, identity.Group) != 0 &&
      ::fchown(FFile.Get(), static_cast<uid_t>(-1), identity.Group) != 0) {
    // Neither: the file stays the user's own.
  }
  if (::fchmod(FFile.Get(), identity.Mode & 07777) != 0) return errno;
  return 0;
}

int TReplacement::OpenTemporary(const std::string& dir, const std::string& base) {
  // Leftovers of saves that were killed (before anonymous files, or between
  // naming one and the rename) go first.
  RemoveStaleTemporaries(dir);
  if (anonymousFiles) {
#ifdef O_TMPFILE
    // Named only at the end, through /proc; without /proc it cannot be.
    if (::access("/proc/self/fd", X_OK) == 0) {
      const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
      if (fd >= 0) {
        FFile.Reset(fd);
        FAnonymous = true;
        ::flock(fd, LOCK_EX | LOCK_NB);  // held from the moment it gets a name
        return 0;
      }
      if (!NoAnonymousFiles(errno)) return errno;
    }
#endif
  }
  return OpenNamedTemporary(dir, base);
}

int TReplacement::OpenNamedTemporary(const std::string& dir, const std::string& base) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = dir + "/." + base + TempTag() + RandomSuffix();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    THandle file(fd);
    // Locked, and still under its name: a cleaner in another process may
    // have taken it away between the creation and the lock.
    struct stat mine, named;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &mine) != 0 || ::lstat(name.c_str(), &named) != 0 ||
        mine.st_ino != named.st_ino || mine.st_dev != named.st_dev)
      continue;
    FFile.Reset(file.Release());
    FTempName = std::move(name);
    return 0;
  }
  return EEXIST;
}

int TReplacement::ApplyIdentity() const {
  if (FKeepOwner) return Give(FGive);
  return ::fchmod(FFile.Get(), FGive.Mode) == 0 ? 0 : errno;
}

int TReplacement::Open(const AnsiString& path, TFileRole role, std::optional<unsigned> mode) {
  std::optional<TFileIdentity> identity;
  if (mode) identity = TFileIdentity{static_cast<mode_t>(*mode & 07777), ::geteuid(), ::getegid()};
  return OpenTarget(path.str(), role, identity);
}

int TReplacement::Open(const AnsiString& path, TFileRole role, const TFileReader::Impl& source) {
  const struct stat& st = source.st;
  std::optional<TFileIdentity> identity;
  struct stat existing;
  if (role == TFileRole::OwnFile)
    identity = TFileIdentity{static_cast<mode_t>(st.st_mode & 0777), st.st_uid, st.st_gid};
  else if (::stat(path.c_str(), &existing) != 0)
    identity = TFileIdentity{static_cast<mode_t>(st.st_mode & 0777), ::geteuid(), ::getegid()};
  return OpenTarget(path.str(), role, identity);
}

int TReplacement::OpenTarget(const std::string& path, TFileRole role, const std::optional<TFileIdentity>& identity) {
  if (path.empty()) return ENOENT;
  FTarget = role == TFileRole::UserFile ? ResolveLinks(path) : path;
  FDir = DirName(FTarget);

  struct stat st;
  const bool exists = (role == TFileRole::UserFile ? ::stat(FTarget.c_str(), &st) : ::lstat(FTarget.c_str(), &st)) == 0;
  if (!exists && errno != ENOENT) return errno;  // a link loop, no search access
  if (exists && S_ISDIR(st.st_mode)) return EISDIR;

  TFileIdentity give{0600, ::geteuid(), ::getegid()};
  bool keepOwner = false;
  if (role == TFileRole::UserFile && exists) {
    if (!S_ISREG(st.st_mode)) return ErrorNotRegularFile;
    // A file the user may not write stays as it is, even where its folder
    // would let a new file take its place.
    if (::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    give = {static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
    keepOwner = true;
  } else if (role == TFileRole::UserFile) {
    give.Mode = DefaultMode();
  }
  if (identity) {
    give = *identity;
    keepOwner = true;
  }

  const bool hardLinked = role == TFileRole::UserFile && exists && st.st_nlink > 1;
  if (!hardLinked) {
    FGive = give;
    FKeepOwner = keepOwner;
    const int code = OpenTemporary(FDir, BaseName(FTarget));
    if (code == 0) return ApplyIdentity();
    if (role == TFileRole::OwnFile || !exists || !NoRoomForTemp(code)) return code;
  }
  // A user's file written in place. Nothing is cut off until all of the new
  // content has been written.
  const int fd = ::open(FTarget.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  FFile.Reset(fd);
  struct stat now;
  if (::fstat(fd, &now) != 0) return errno;
  if (!S_ISREG(now.st_mode)) return ErrorNotRegularFile;  // swapped for a FIFO meanwhile
  FInPlace = true;
  FOldSize = now.st_size;
  return 0;
}

int TReplacement::Reserve(std::size_t size) {
  // Checked here rather than met in the middle of writing.
  struct rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) return EFBIG;
  if (size > static_cast<std::size_t>(std::numeric_limits<off_t>::max())) return EFBIG;
  if (size == 0 || (FInPlace && static_cast<off_t>(size) <= FOldSize)) return 0;
  // A file of no name takes large content several times more slowly than a
  // named one (ext4 here: 256 MiB written in 0.6 to 0.9 s, against 0.13 to
  // 0.16 s for a named file), so large content goes to a hidden named file
  // instead, locked while it is written; should a kill leave it, the next
  // save in the folder removes it.
  if (FAnonymous && FWritten == 0 && size >= LargeContent) {
    FFile.Close();
    FAnonymous = false;
    if (const int code = OpenNamedTemporary(FDir, BaseName(FTarget))) return code;
    if (const int code = ApplyIdentity()) return code;
  }
#ifdef __linux__
  // A file written in place keeps its length until the new content is
  // written: its old content may still be read (copied to its backup) first.
  if (::fallocate(FFile.Get(), FInPlace ? FALLOC_FL_KEEP_SIZE : 0, 0, static_cast<off_t>(size)) == 0) return 0;
  const int code = errno;
#else
  const int code = ::posix_fallocate(FFile.Get(), 0, static_cast<off_t>(size));
  if (code == 0) return 0;
#endif
  if (code == EOPNOTSUPP || code == ENOSYS || code == EINVAL || code == EINTR) return 0;  // cannot reserve here
  // Extending the file may have happened before the failure; take it back.
  struct stat st;
  if (FInPlace && ::fstat(FFile.Get(), &st) == 0 && st.st_size != FOldSize) {
    if (::ftruncate(FFile.Get(), FOldSize) != 0) { /* the content is untouched; only the length is off */ }
  }
  return code;
}

int TReplacement::Write(const void* data, std::size_t size) {
  // Large content goes out in pieces whose write-back starts at once, so that
  // the disk works while the rest is still being copied.
  constexpr std::size_t Piece = std::size_t{8} << 20;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(FFile.Get(), p, size < Piece ? size : Piece);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
#ifdef __linux__
    ::sync_file_range(FFile.Get(), FWritten, n, SYNC_FILE_RANGE_WRITE);
#endif
    FWritten += n;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int TReplacement::WriteFrom(int fd, bool& readFailed) {
  readFailed = false;
#ifdef __linux__
  // In the kernel where it can (no copy through our memory); the plain road
  // below where it cannot.
  for (;;) {
    const ssize_t n = ::copy_file_range(fd, nullptr, FFile.Get(), nullptr, std::size_t{1} << 30, 0);
    if (n > 0) {
      FWritten += n;
      continue;
    }
    if (n == 0) return 0;
    if (errno == EINTR) continue;
    if (errno == EIO) readFailed = true;  // the side is not told; a bad disk read is the likely one
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF) return errno;
    readFailed = false;
    break;
  }
#endif
  std::vector<char> buffer(std::size_t{1} << 16);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      readFailed = true;
      return errno;
    }
    if (n == 0) return 0;
    if (const int code = Write(buffer.data(), static_cast<std::size_t>(n))) return code;
  }
}

int TReplacement::Flush() {
  const int fd = FFile.Get();
  // Cuts what a longer old content, or a larger reservation, left behind.
  struct stat st;
  if ((::fstat(fd, &st) != 0 || st.st_size != FWritten) && ::ftruncate(fd, FWritten) != 0) return errno;
  if (::fsync(fd) != 0) return errno;
  FFlushed = true;
  return 0;
}

int TReplacement::NameTemporary() {
  // A name for the anonymous file beside the target, renamed over it at
  // once: only a crash in between leaves it behind, for the next save in
  // the folder to remove.
  const std::string self = "/proc/self/fd/" + std::to_string(FFile.Get());
  for (int attempt = 0;; ++attempt) {
    std::string name = FDir + "/." + BaseName(FTarget) + TempTag() + RandomSuffix();
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      FTempName = std::move(name);
      FAnonymous = false;
      return 0;
    }
    if (errno != EEXIST || attempt == 100) return errno;
  }
}

int TReplacement::Placed() {
  FDone = true;
  // Taken after the rename, which changes the file's status time.
  struct stat st;
  if (::fstat(FFile.Get(), &st) == 0) FStamp = StampOf(st);
  // The descriptor, and with it the lock that keeps cleaners off a named
  // file, is held until the rename. Everything was flushed before it, so a
  // close that fails now cannot take back a file that is already in place.
  FFile.Close();
  SyncDir(FDir);
  return 0;
}

int TReplacement::Commit(bool noReplace) {
  const int fd = FFile.Get();
  if (!FFlushed)
    if (const int code = Flush()) return code;
  if (FInPlace) {
    struct stat st;
    if (::fstat(fd, &st) == 0) FStamp = StampOf(st);
    if (const int code = FFile.Close()) return code;
    FDone = true;
    return 0;
  }
  if (FAnonymous && noReplace) {
    // Named where nothing sits yet, or not at all.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, FTarget.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
    return Placed();
  }
  if (FAnonymous)
    if (const int code = NameTemporary()) return code;
  if (noReplace) {
    if (::link(FTempName.c_str(), FTarget.c_str()) != 0) return errno;
    ::unlink(FTempName.c_str());
  } else if (::rename(FTempName.c_str(), FTarget.c_str()) != 0) {
    return errno;
  }
  return Placed();
}

int TReplacement::CommitChecked(const TDisplacedCheck& stillExpected, bool& refused) {
  refused = false;
  if (FInPlace) return Commit();
  if (!FFlushed)
    if (const int code = Flush()) return code;
  if (FAnonymous)
    if (const int code = NameTemporary()) return code;
#if defined(__linux__) && defined(RENAME_EXCHANGE)
  // The two names swapped in one step: whatever sat at the target's name at
  // that instant is now at the temporary name, looked at there, and put
  // back when it is not the file expected. So no save of another program
  // that came before the swap is replaced unseen.
  if (nameSwap && ::renameat2(AT_FDCWD, FTempName.c_str(), AT_FDCWD, FTarget.c_str(), RENAME_EXCHANGE) == 0) {
    // Held while it is looked at, so that a cleaner of another save in the
    // folder takes it for a save still being written.
    THandle displaced(::open(FTempName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (displaced.Valid()) ::flock(displaced.Get(), LOCK_EX | LOCK_NB);
    if (LooksAsExpected(AnsiString(FTempName), TFileRole::OwnFile, stillExpected)) {
      ::unlink(FTempName.c_str());
      FTempName.clear();
      return Placed();
    }
    refused = true;
    // Swapped back, the new content is at the temporary name again and goes
    // with this object.
    if (::renameat2(AT_FDCWD, FTempName.c_str(), AT_FDCWD, FTarget.c_str(), RENAME_EXCHANGE) == 0) return 0;
    const int code = errno;
    // The target's name lost the new content meanwhile, or cannot be
    // swapped again: the displaced file takes it back over whatever is
    // there; failing that, it stays where it is rather than be removed.
    const bool back = ::rename(FTempName.c_str(), FTarget.c_str()) == 0;
    FTempName.clear();
    return back ? 0 : code;
  }
  if (nameSwap && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EXDEV && errno != ENOENT)
    return errno;
#endif
  // Where the names cannot be swapped: the target is looked at by its name
  // just before the rename.
  if (!LooksAsExpected(AnsiString(FTarget), TFileRole::UserFile, stillExpected)) {
    refused = true;
    return 0;
  }
  if (::rename(FTempName.c_str(), FTarget.c_str()) != 0) return errno;
  return Placed();
}

}  // namespace osfile

int NameTakenCode() noexcept { return EEXIST; }

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }
