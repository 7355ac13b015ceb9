#pragma once
// A lock that the program's own processes take in turn, by name: one holder
// at a time, and only processes that ask for it wait. It goes with the
// process that holds it, so a crash never leaves it taken. On POSIX it is an
// flock on a file of that name in the private run folder (rundir_posix.h),
// which is never removed; on Windows a named mutex in the session's
// namespace.

#include <chrono>
#include <memory>

#include "rtl/ansistring.h"

namespace sys {

class TNamedLock {
public:
  enum class TResult {
    Taken,
    Busy,         // another holder kept it for the whole wait
    Unavailable,  // no such lock can be had here (ErrorCode, Folder)
  };

  TNamedLock();
  ~TNamedLock();  // lets it go
  TNamedLock(const TNamedLock&) = delete;
  TNamedLock& operator=(const TNamedLock&) = delete;

  // Takes the lock Name (letters, digits, "-" and "_"), waiting at most Wait
  // while another process holds it. Taking a lock this object holds already
  // is Taken at once.
  TResult Acquire(const char* name, std::chrono::milliseconds wait);
  void Release() noexcept;
  bool Held() const noexcept;

  // After Unavailable: the system's error code (errno, or ErrorNotPrivate
  // for a run folder that is not the user's alone) and the folder it
  // concerns, "" when none.
  int ErrorCode() const noexcept { return FErrorCode; }
  const AnsiString& Folder() const noexcept { return FFolder; }

  struct Impl;

private:
  std::unique_ptr<Impl> FImpl;
  int FErrorCode = 0;
  AnsiString FFolder;
};

// Why the private run folder of the named mutexes and the locks cannot be
// used, for a user: the folder and the reason, or "" when it can (always on
// Windows, which has no such folder).
AnsiString RunFolderProblem();

}  // namespace sys
