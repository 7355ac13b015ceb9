#pragma once
// TSaveLock: the lock of one save file that the program's own writers (the
// editor and savetool) hold across reading, checking, backing up and saving
// it, so that neither puts back what the other wrote meanwhile. It is named
// after the save's resolved path (CanonicalPath), so that a link and the
// file it points to share it, and lives in the program's private run
// folder: nothing is written beside the save. The game does not take it.

#include <chrono>
#include <memory>

#include "rtl/ansistring.h"

namespace sys {
class TNamedLock;
}

class TSaveLock {
public:
  // How long a writer waits for another to finish: a save of the largest
  // image takes about a second.
  static constexpr std::chrono::milliseconds DefaultWait{5000};

  enum class TResult {
    Held,
    Busy,         // another writer held it for the whole wait (ErrMsg)
    Unavailable,  // no lock can be had here, the run folder refused (ErrMsg)
  };

  TSaveLock();
  ~TSaveLock();  // lets it go
  TSaveLock(const TSaveLock&) = delete;
  TSaveLock& operator=(const TSaveLock&) = delete;

  // Takes the lock of the save FileName, waiting at most Wait. Taking the
  // lock of the file it holds already gives Held at once.
  TResult Acquire(const AnsiString& fileName, std::chrono::milliseconds wait = DefaultWait);
  void Release() noexcept;
  bool Held() const noexcept;
  // The save whose lock it holds (or last asked for), as given.
  const AnsiString& FileName() const noexcept { return FFileName; }

  // After Busy or Unavailable: the message, and for Unavailable the
  // system's reason (ErrorCode, 0 for Busy) and the folder it concerns.
  const AnsiString& ErrMsg() const noexcept { return FErrMsg; }
  int ErrorCode() const noexcept { return FErrorCode; }
  const AnsiString& Folder() const noexcept { return FFolder; }
  std::chrono::milliseconds Waited() const noexcept { return FWaited; }

private:
  std::unique_ptr<sys::TNamedLock> FLock;
  AnsiString FFileName;
  AnsiString FErrMsg;
  AnsiString FFolder;
  int FErrorCode = 0;
  std::chrono::milliseconds FWaited{0};
};
