#include "classes/filelock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "classes/file_posix.h"
#include "classes/retrypace.h"
#include "rtl/sysutils.h"

struct TFileLock::Impl {
  osfile::THandle file;
};

namespace {

// The lock's byte, as fcntl takes it.
struct flock LockByte(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(FileLockOffset);
  range.l_len = 1;
  return range;
}

// Opens what Path leads to for the lock: a write lock needs a descriptor
// open for writing. It never blocks (a FIFO) and never becomes the
// process's terminal.
int OpenForLock(const AnsiString& path, osfile::THandle& out, struct stat& st) {
  osfile::THandle f(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!f.Valid()) return errno;
  if (::fstat(f.Get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return ErrorNotRegularFile;
  out.Reset(f.Release());
  return 0;
}

}  // namespace

TFileLock::TFileLock() : FImpl(std::make_unique<Impl>()) {}

TFileLock::~TFileLock() { Release(); }

bool TFileLock::Held() const noexcept { return FImpl->file.Valid(); }

void TFileLock::Release() noexcept {
  FImpl->file.Close();  // the lock goes with its open file description
  FVolume = FIndex = 0;
}

TFileLock::TResult TFileLock::Acquire(const AnsiString& path, std::chrono::milliseconds wait) {
  FErrorCode = 0;
  osfile::TRetryPace pace(wait);
  for (int attempt = 0;; ++attempt) {
    // A name that keeps leading to new files is given up on with the wait.
    if (attempt > 0 && pace.Expired()) {
      Release();
      return TResult::Busy;
    }
    struct stat named;
    if (::stat(path.c_str(), &named) != 0) {
      const int code = errno;
      Release();
      if (code == ENOENT) return TResult::Missing;
      FErrorCode = code;
      return TResult::Unavailable;
    }
    if (Held() && static_cast<uint64_t>(named.st_dev) == FVolume && static_cast<uint64_t>(named.st_ino) == FIndex)
      return TResult::Taken;
    Release();

    osfile::THandle file;
    struct stat st;
    if (const int code = OpenForLock(path, file, st)) {
      if (code == ENOENT) return TResult::Missing;
      FErrorCode = code;
      return TResult::Unavailable;
    }
    for (;;) {
      struct flock range = LockByte(F_WRLCK);
      if (::fcntl(file.Get(), F_OFD_SETLK, &range) == 0) break;
      const int code = errno;
      if (code != EAGAIN && code != EACCES && code != EINTR) {
        // No such lock here: a file system without it (some network
        // shares), or a kernel older than open file description locks.
        FErrorCode = code;
        return TResult::Unavailable;
      }
      if (!pace.Pause()) return TResult::Busy;
    }
    FImpl->file.Reset(file.Release());
    FVolume = static_cast<uint64_t>(st.st_dev);
    FIndex = static_cast<uint64_t>(st.st_ino);
    // Once held, the name must still lead here: a writer that held it
    // before may have renamed its new file over this one.
    if (::stat(path.c_str(), &named) == 0 && static_cast<uint64_t>(named.st_dev) == FVolume &&
        static_cast<uint64_t>(named.st_ino) == FIndex)
      return TResult::Taken;
  }
}
