#include "classes/posixfile_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <stdexcept>
#include <vector>

#include "rtl/programname.h"
#include "rtl/sysutils.h"

namespace posixfile {

namespace {

std::atomic<bool> anonymousFiles{true};

// The part of a temporary file's name that marks it as one of ours:
// ".<target name>.<program name>-tmp-<random>".
std::string TempTag() { return "." + ProgramName().str() + "-tmp-"; }

std::string DirName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a chain of symbolic links to the path that is really meant; a
// dangling link gives the path the link points to, which is then created.
std::string ResolveLinks(const std::string& path) {
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n <= 0) return current;
    target.resize(static_cast<std::size_t>(n));
    current = (target[0] == '/') ? target : DirName(current) + "/" + target;
  }
  return current;
}

std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return std::string();
  std::string result(real);
  std::free(real);
  return result;
}

void SyncDir(const std::string& dir) {
  Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.Valid()) ::fsync(d.Get());  // best effort: some file systems refuse it
}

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
  Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!d.Valid()) return;
  DIR* listing = ::fdopendir(d.Get());
  if (!listing) return;
  const int dirFd = d.Get();
  const std::string tag = TempTag();
  while (const dirent* entry = ::readdir(listing)) {
    const char* name = entry->d_name;
    if (name[0] != '.' || !std::strstr(name, tag.c_str())) continue;
    Fd f(::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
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

void Fd::Reset(int fd) noexcept {
  Close();
  FFd = fd;
}

int Fd::Close() noexcept {
  if (FFd < 0) return 0;
  const int fd = FFd;
  FFd = -1;
  return ::close(fd) == 0 ? 0 : errno;
}

int Fd::Release() noexcept {
  const int fd = FFd;
  FFd = -1;
  return fd;
}

void UseAnonymousFiles(bool use) noexcept { anonymousFiles = use; }

int OpenForRead(const std::string& path, TFileRole role, Fd& out, struct stat& st) {
  if (path.empty()) return ENOENT;
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (role == TFileRole::OwnFile) flags |= O_NOFOLLOW;
  Fd f(::open(path.c_str(), flags));
  if (!f.Valid()) {
    const int code = errno;
    // O_NOFOLLOW says ELOOP for a link; a real loop shows as ELOOP too, but
    // only when links are followed.
    if (code == ELOOP && role == TFileRole::OwnFile) return ErrorSymbolicLink;
    return code;
  }
  if (::fstat(f.Get(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return ErrorNotRegularFile;
  // Reads of a regular file never block; plain blocking reads are simpler.
  const int fl = ::fcntl(f.Get(), F_GETFL);
  if (fl >= 0) ::fcntl(f.Get(), F_SETFL, fl & ~O_NONBLOCK);
  out.Reset(f.Release());
  return 0;
}

int ReadAll(int fd, const struct stat& st, std::size_t maxSize, TByteBuffer& out) {
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxSize) return EFBIG;
  const auto size = static_cast<std::size_t>(st.st_size);
  TByteBuffer data;
  try {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Straight into a buffer of the file's size; a file that grows while it
    // is read goes on into a larger one, up to MaxSize.
    data.resize(size);
    std::size_t used = 0;
    for (;;) {
      if (used == data.size()) {
        char probe;
        const ssize_t n = ::read(fd, &probe, 1);
        if (n < 0) {
          if (errno == EINTR) continue;
          return errno;
        }
        if (n == 0) break;
        if (used >= maxSize) return EFBIG;
        data.resize(used + 1 + std::min(maxSize - used - 1, std::max<std::size_t>(used, 65536)));
        data[used++] = static_cast<uint8_t>(probe);
        continue;
      }
      const ssize_t n = ::read(fd, data.data() + used, data.size() - used);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) break;
      used += static_cast<std::size_t>(n);
    }
    data.resize(used);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  } catch (const std::length_error&) {
    return ENOMEM;
  }
  out.swap(data);
  return 0;
}

namespace {

TFileTime TimeOf(const struct timespec& t) { return {static_cast<int64_t>(t.tv_sec), static_cast<int32_t>(t.tv_nsec)}; }

}  // namespace

TFileStamp StampOf(const struct stat& st) {
  TFileStamp stamp;
  stamp.Volume = static_cast<uint64_t>(st.st_dev);
  stamp.Index = static_cast<uint64_t>(st.st_ino);
  stamp.Size = static_cast<int64_t>(st.st_size);
  stamp.Modified = TimeOf(st.st_mtim);
  stamp.Changed = TimeOf(st.st_ctim);
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  stamp.TakenAt = TimeOf(now);
  return stamp;
}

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
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = dir + "/." + base + TempTag() + RandomSuffix();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    Fd file(fd);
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

int TReplacement::Open(const std::string& path, TFileRole role, const std::optional<TFileIdentity>& identity) {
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
    const int code = OpenTemporary(FDir, BaseName(FTarget));
    if (code == 0) {
      if (keepOwner) return Give(give);
      return ::fchmod(FFile.Get(), give.Mode) == 0 ? 0 : errno;
    }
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

int TReplacement::Commit(bool noReplace) {
  const int fd = FFile.Get();
  if (!FFlushed)
    if (const int code = Flush()) return code;
  struct stat st;
  if (FInPlace) {
    if (::fstat(fd, &st) == 0) FStamp = StampOf(st);
    if (const int code = FFile.Close()) return code;
    FDone = true;
    return 0;
  }
  if (FAnonymous && noReplace) {
    // Named where nothing sits yet, or not at all.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, FTarget.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
  } else if (FAnonymous) {
    // A name for the anonymous file beside the target, renamed over it at
    // once: only a crash in between leaves it behind, for the next save in
    // the folder to remove.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0;; ++attempt) {
      std::string name = FDir + "/." + BaseName(FTarget) + TempTag() + RandomSuffix();
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        FTempName = std::move(name);
        break;
      }
      if (errno != EEXIST || attempt == 100) return errno;
    }
  }
  if (noReplace && !FAnonymous) {
    if (::link(FTempName.c_str(), FTarget.c_str()) != 0) return errno;
    ::unlink(FTempName.c_str());
  } else if (!noReplace && ::rename(FTempName.c_str(), FTarget.c_str()) != 0) {
    return errno;
  }
  FDone = true;
  // Taken after the rename, which changes the file's status time.
  if (::fstat(fd, &st) == 0) FStamp = StampOf(st);
  // The descriptor, and with it the lock that keeps cleaners off a named
  // file, is held until the rename. Everything was flushed before it, so a
  // close that fails now cannot take back a file that is already in place.
  FFile.Close();
  SyncDir(FDir);
  return 0;
}

std::string StateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/" + ProgramName().str();
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else {
    struct passwd pw, *found = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
      home = found->pw_dir;
  }
  return home.empty() ? std::string() : home + "/.local/state/" + ProgramName().str();
}

namespace {

// Opens a folder itself, never a link to one.
int OpenFolder(const std::string& folder, Fd& out) {
  out.Reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (out.Valid()) return 0;
  const int code = errno;
  // A link at the end gives ELOOP, or ENOTDIR where O_DIRECTORY speaks first.
  struct stat st;
  if (code == ELOOP || (code == ENOTDIR && ::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode)))
    return ErrorSymbolicLink;
  return code;
}

}  // namespace

namespace {

// Whether the group holds nobody but this user: a group of the user's own,
// as systems that give each user a group of their own make them.
bool GroupOfUserAlone(gid_t gid) {
  if (gid != ::getegid()) return false;
  struct passwd pw, *me = nullptr;
  char pwBuf[4096];
  if (::getpwuid_r(::geteuid(), &pw, pwBuf, sizeof pwBuf, &me) != 0 || !me) return false;
  struct group gr, *found = nullptr;
  std::vector<char> grBuf(65536);
  if (::getgrgid_r(gid, &gr, grBuf.data(), grBuf.size(), &found) != 0 || !found) return false;
  for (char** member = found->gr_mem; member && *member; ++member)
    if (std::strcmp(*member, me->pw_name) != 0) return false;
  return true;
}

}  // namespace

bool OthersMayChange(const struct stat& st, bool own) {
  const uid_t me = ::geteuid();
  if (st.st_uid != me && (own || st.st_uid != 0)) return true;
  // A folder above ours whose sticky bit keeps every user to their own
  // names (/tmp) may be open to all.
  if (!own && (st.st_mode & S_ISVTX)) return false;
  if (st.st_mode & S_IWOTH) return true;
  return (st.st_mode & S_IWGRP) && !GroupOfUserAlone(st.st_gid);
}

int MakePrivateFolder(const std::string& folder, bool create, std::string* refused) {
  if (folder.empty()) return ENOENT;
  // None of the folders above, as they really are (links and ".."
  // resolved), may be one that another user could rename ours out of; and
  // nothing is made inside such a folder.
  const auto safe = [refused](const std::string& path) {
    const std::string real = RealPath(path);
    if (real.empty()) return errno;
    for (std::size_t slash = real.find('/', 1);; slash = real.find('/', slash + 1)) {
      const std::string above = real.substr(0, slash);
      struct stat st;
      if (::stat(above.c_str(), &st) != 0) return errno;
      if (OthersMayChange(st, false)) {
        if (refused) *refused = above;
        return ErrorNotPrivate;
      }
      if (slash == std::string::npos) return 0;
    }
  };
  // The folders above it are made where missing.
  for (std::size_t slash = folder.find('/', 1); create && slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    const std::string above = folder.substr(0, slash);
    struct stat st;
    if (::stat(above.c_str(), &st) == 0) continue;
    if (const int code = safe(DirName(above))) return code;
    if (::mkdir(above.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  if (const int code = safe(DirName(folder))) return code;
  if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  // Checked and mended through a descriptor, so that a link put there
  // meanwhile is never followed.
  Fd d;
  if (const int code = OpenFolder(folder, d)) return code == ENOTDIR ? EEXIST : code;  // a file of that name
  struct stat st;
  if (::fstat(d.Get(), &st) != 0) return errno;
  // What others could have put into it already stays there: such a folder
  // is not made private after the fact but refused.
  if (OthersMayChange(st, true)) {
    if (refused) *refused = folder;
    return ErrorNotPrivate;
  }
  if ((st.st_mode & 07777) != 0700 && ::fchmod(d.Get(), 0700) != 0) return errno;
  return 0;
}

int ListFolder(const std::string& folder, std::size_t maxEntries, std::vector<TFolderEntry>& out) {
  Fd d;
  if (const int code = OpenFolder(folder, d)) return code;
  DIR* listing = ::fdopendir(d.Get());
  if (!listing) return errno;
  const int dirFd = d.Release();
  std::vector<TFolderEntry> entries;
  while (entries.size() < maxEntries) {
    const dirent* entry = ::readdir(listing);
    if (!entry) break;
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    TFolderEntry e;
    e.Name = AnsiString(name);
    if (S_ISREG(st.st_mode)) {
      e.Kind = TFolderEntry::TKind::File;
      e.Size = static_cast<uint64_t>(st.st_size);
      e.Modified = TimeOf(st.st_mtim).Millis();
    } else if (S_ISDIR(st.st_mode)) {
      e.Kind = TFolderEntry::TKind::Folder;
    }
    entries.push_back(std::move(e));
  }
  ::closedir(listing);
  out.swap(entries);
  return 0;
}

int RemoveFolder(const std::string& folder) { return ::rmdir(folder.c_str()) == 0 ? 0 : errno; }

namespace {

// "/a/./b//c/../d" as "/a/b/d", without asking the file system.
std::string Normalized(const std::string& absolute) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= absolute.size();) {
    std::size_t end = absolute.find('/', start);
    if (end == std::string::npos) end = absolute.size();
    const std::string part = absolute.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}


}  // namespace

std::string CanonicalPath(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') {
    std::string cwd(static_cast<std::size_t>(PATH_MAX), '\0');
    if (::getcwd(cwd.data(), cwd.size())) absolute = std::string(cwd.c_str()) + "/" + path;
  }
  if (std::string real = RealPath(absolute); !real.empty()) return real;
  // Not there (yet, or any more): the folder resolved, the name as given.
  const std::string normal = Normalized(absolute);
  const std::string dir = RealPath(DirName(normal));
  if (dir.empty()) return normal;
  return (dir == "/" ? "" : dir) + "/" + BaseName(normal);
}

bool IsRegularFile(const std::string& path) noexcept {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int Delete(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace posixfile

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

std::size_t MappedSize(std::size_t size) { return (size + HugePage - 1) & ~(HugePage - 1); }

}  // namespace

void* AllocateLargeBuffer(std::size_t size) {
  const std::size_t length = MappedSize(size);
  if (length < size) throw std::bad_alloc();
  // One huge page more than needed, so that the buffer can start on a
  // huge-page boundary; the rest is given back at once.
  void* mapped = ::mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + HugePage - 1) & ~uintptr_t{HugePage - 1};
  if (aligned > start) ::munmap(mapped, aligned - start);
  const uintptr_t end = start + length + HugePage;
  if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
#ifdef MADV_HUGEPAGE
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);  // a hint; without it the pages are small
#endif
  return reinterpret_cast<void*>(aligned);
}

void FreeLargeBuffer(void* p, std::size_t size) noexcept { ::munmap(p, MappedSize(size)); }
