#include "sys/namedlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "rtl/sysutils.h"
#include "sys/rundir_posix.h"

namespace sys {

struct TNamedLock::Impl {
  int fd = -1;
};

TNamedLock::TNamedLock() : FImpl(std::make_unique<Impl>()) {}

TNamedLock::~TNamedLock() { Release(); }

bool TNamedLock::Held() const noexcept { return FImpl->fd >= 0; }

void TNamedLock::Release() noexcept {
  if (FImpl->fd < 0) return;
  ::close(FImpl->fd);  // the lock goes with the descriptor
  FImpl->fd = -1;
}

TNamedLock::TResult TNamedLock::Acquire(const char* name, std::chrono::milliseconds wait) {
  if (Held()) return TResult::Taken;
  FErrorCode = 0;
  FFolder = AnsiString();
  const auto unavailable = [&](int code) {
    FErrorCode = code;
    return TResult::Unavailable;
  };
  std::string refused;
  const auto path = RunFilePath(name, ".lock", &refused);
  if (!path) {
    FFolder = AnsiString(refused);
    return unavailable(errno);
  }
  const int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) return unavailable(errno == ELOOP ? ErrorSymbolicLink : errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return unavailable(ErrorNotRegularFile);
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      FImpl->fd = fd;
      return TResult::Taken;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      const int code = errno;
      ::close(fd);
      return unavailable(code);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return TResult::Busy;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

AnsiString RunFolderProblem() {
  std::string refused;
  if (RunDirectory(&refused)) return AnsiString();
  const int code = errno;
  const AnsiString reason = SysErrorMessage(code);
  if (refused.empty()) return "実行用のフォルダを使えません。" + reason;
  return "実行用のフォルダ \"" + AnsiString(refused) + "\" を使いません。" + reason;
}

}  // namespace sys
