#pragma once
// TSaveLock: the lock of one save file that the program's own writers (the
// editor and savetool, native or under Wine) hold across reading, checking,
// backing up and saving it, so that neither puts back what the other wrote
// meanwhile. It is a lock of the save file itself (TFileLock), so every
// name of the file and every environment share it, and nothing is written
// for it anywhere. The game does not take it.

#include <chrono>
#include <cstdint>

#include "classes/filelock.h"
#include "rtl/ansistring.h"

class TSaveLock {
public:
  // How long a writer waits for another to finish: a save of the largest
  // image takes about a second.
  static constexpr std::chrono::milliseconds DefaultWait{5000};

  enum class TResult {
    Held,
    Busy,         // another writer held it for the whole wait (ErrMsg)
    Missing,      // no file at the name to lock
    Unavailable,  // the file gives no lock here (ErrMsg, ErrorCode)
  };

  // Takes the lock of the save FileName, waiting at most Wait. While it
  // holds the lock of the file the name leads to, Held comes at once; when
  // the name has come to lead to another file (a writer renamed its new
  // file over the old one), that file's lock is taken instead.
  TResult Acquire(const AnsiString& fileName, std::chrono::milliseconds wait = DefaultWait);
  void Release() noexcept { FLock.Release(); }
  bool Held() const noexcept { return FLock.Held(); }
  // Whether the lock held is that of the file a stamp names.
  bool Covers(uint64_t volume, uint64_t index) const noexcept {
    return Held() && FLock.Volume() == volume && FLock.Index() == index;
  }
  // The save whose lock it holds (or last asked for), as given.
  const AnsiString& FileName() const noexcept { return FFileName; }

  // After Busy or Unavailable: the message, and for Unavailable the
  // system's reason (ErrorCode, 0 for Busy).
  const AnsiString& ErrMsg() const noexcept { return FErrMsg; }
  int ErrorCode() const noexcept { return FErrorCode; }
  std::chrono::milliseconds Waited() const noexcept { return FWaited; }

private:
  TFileLock FLock;
  AnsiString FFileName;
  AnsiString FErrMsg;
  int FErrorCode = 0;
  std::chrono::milliseconds FWaited{0};
};
