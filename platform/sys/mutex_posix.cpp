// Named mutexes on POSIX: a mutex exists while some process holds an
// exclusive flock on its lock file. Creating it takes the lock without
// waiting, so testing for another holder and creating are one step; the lock
// goes with the process, so a copy that crashed never blocks later starts.
// The lock files are never removed: removing one would let a second process
// lock a fresh file of the same name while the first still holds the old one.
//
// The files lie in the program's private runtime folder (rundir_posix.h). A
// directory that is not ours alone is refused rather than trusted.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "sys/lasterror.h"
#include "sys/rundir_posix.h"

namespace sys {

namespace {

struct MutexHandle {
  int fd;
};

int FlockNoWait(int fd, int operation) {
  int r;
  do r = flock(fd, operation | LOCK_NB);
  while (r != 0 && errno == EINTR);
  return r;
}

HANDLE Fail() {
  SetLastError(ErrorFromErrno(errno));
  return nullptr;
}

}  // namespace

HANDLE OpenMutexA(DWORD, BOOL, const char* name) {
  const auto path = RunFilePath(name, ".lock");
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
  const auto path = RunFilePath(name, ".lock");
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
