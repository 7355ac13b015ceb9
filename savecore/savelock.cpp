/*
 * Translates the file lock's outcome into the save's own result and words the messages for a busy
 * or unavailable lock.
 */
#include "savecore/savelock.h"

#include "rtl/sysutils.h"

TSaveLock::TResult TSaveLock::Acquire(const AnsiString& fileName, std::chrono::milliseconds wait) {
  FFileName = fileName;
  // Cleared first, so that Held and Missing leave no text from an earlier call.
  FErrMsg = AnsiString();
  FErrorCode = 0;
  FWaited = wait;
  switch (FLock.Acquire(fileName, wait)) {
    case TFileLock::TResult::Taken: return TResult::Held;
    case TFileLock::TResult::Missing: return TResult::Missing;
    case TFileLock::TResult::Busy:
      // Rounded up to whole seconds: 1 ms shows as 1, not 0.
      FErrMsg = "ファイル \"" + fileName + "\" には、別の書き込み（エディターか savetool）が続いています。" +
                IntToStr((wait.count() + 999) / 1000) + " 秒待っても終わらないため、書き込みませんでした。";
      return TResult::Busy;
    case TFileLock::TResult::Unavailable: break;
  }
  FErrorCode = FLock.ErrorCode();
  FErrMsg = "ファイル \"" + fileName + "\" を他の書き込みと順番に書くための排他ができません。" + SysErrorMessage(FErrorCode);
  return TResult::Unavailable;
}
