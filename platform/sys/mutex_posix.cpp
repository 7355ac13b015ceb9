// Named mutexes on POSIX: a mutex exists while some process holds an
// exclusive flock on its lock file. Creating it takes the lock without
// waiting, so testing for another holder and creating are one step; the lock
// goes with the process, so a copy that crashed never blocks later starts.
// The lock files are never removed: removing one would let a second process
// lock a fresh file of the same name while the first still holds the old one.
//
// The files lie in $XDG_RUNTIME_DIR/saveedit, or where that is unusable in a
// private directory saveedit-<uid> under $TMPDIR (default /tmp). A directory
// that is not ours alone is refused rather than trusted.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "sys/lasterror.h"

namespace sys {

namespace {

struct MutexHandle {
  int fd;
};

DWORD CodeOf(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case ELOOP: return ERROR_ACCESS_DENIED;
    default: return 31;  // ERROR_GEN_FAILURE
  }
}

bool Absolute(const char* path) { return path && path[0] == '/'; }

// A directory owned by this user that nobody else may enter.
bool PrivateDirectory(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Creates Path (mode 0700) unless it exists, then checks that it is private.
std::optional<std::string> MakePrivateDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  if (!PrivateDirectory(path)) {
    errno = EACCES;
    return std::nullopt;
  }
  return path;
}

std::optional<std::string> LockDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (Absolute(runtime) && PrivateDirectory(runtime))
    if (auto dir = MakePrivateDirectory(std::string(runtime) + "/saveedit")) return dir;
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = Absolute(tmp) ? tmp : "/tmp";
  return MakePrivateDirectory(base + "/saveedit-" + std::to_string(geteuid()));
}

// The lock file's path; characters that could leave the directory are replaced.
std::optional<std::string> LockPath(const char* name) {
  if (!name || !*name) {
    errno = EINVAL;
    return std::nullopt;
  }
  auto dir = LockDirectory();
  if (!dir) return std::nullopt;
  std::string file;
  for (const char* p = name; *p; ++p) {
    const char c = *p;
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || (c == '.' && p != name);
    file += plain ? c : '_';
  }
  return *dir + "/" + file + ".lock";
}

int FlockNoWait(int fd, int operation) {
  int r;
  do r = flock(fd, operation | LOCK_NB);
  while (r != 0 && errno == EINTR);
  return r;
}

HANDLE Fail() {
  SetLastError(CodeOf(errno));
  return nullptr;
}

}  // namespace

HANDLE OpenMutexA(DWORD, BOOL, const char* name) {
  const auto path = LockPath(name);
  if (!path) return Fail();
  const int fd = open(path->c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return Fail();
  // A shared lock is granted only while nobody holds the exclusive one.
  if (FlockNoWait(fd, LOCK_SH) == 0) {
    flock(fd, LOCK_UN);
    close(fd);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  if (errno != EWOULDBLOCK) {
    const int error = errno;
    close(fd);
    errno = error;
    return Fail();
  }
  SetLastError(ERROR_SUCCESS);
  return new MutexHandle{fd};
}

HANDLE CreateMutexA(void*, BOOL, const char* name) {
  const auto path = LockPath(name);
  if (!path) return Fail();
  const int fd = open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Fail();
  if (FlockNoWait(fd, LOCK_EX) == 0) {
    SetLastError(ERROR_SUCCESS);
  } else if (errno == EWOULDBLOCK) {
    SetLastError(ERROR_ALREADY_EXISTS);
  } else {
    const int error = errno;
    close(fd);
    errno = error;
    return Fail();
  }
  return new MutexHandle{fd};
}

BOOL CloseHandle(HANDLE handle) {
  auto* mutex = static_cast<MutexHandle*>(handle);
  if (!mutex) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  close(mutex->fd);
  delete mutex;
  return 1;
}

}  // namespace sys
