/*
 * Wraps a named system lock, deriving its name from the save's path and turning its result into a
 * message.
 */
#include "components/savelock.h"

#include "classes/path.h"
#include "rtl/sysutils.h"
#include "sys/namedlock.h"

TSaveLock::TSaveLock() : FLock(std::make_unique<sys::TNamedLock>()) {}

// Defined here because the header only declares TNamedLock, and deleting it needs the full type.
TSaveLock::~TSaveLock() = default;

bool TSaveLock::Held() const noexcept { return FLock->Held(); }

void TSaveLock::Release() noexcept { FLock->Release(); }

TSaveLock::TResult TSaveLock::Acquire(const AnsiString& fileName, std::chrono::milliseconds wait) {
  // Names are compared as given, so another spelling of the same file releases the lock and takes
  // it anew.
  if (Held() && fileName == FFileName) return TResult::Held;
  // Let go before the wait: after Busy or Unavailable the earlier save's lock is gone too.
  Release();
  FFileName = fileName;
  FErrMsg = AnsiString();
  FFolder = AnsiString();
  FErrorCode = 0;
  // This is the limit asked for, not a measured time.
  FWaited = wait;
  const AnsiString name = "save-" + PathKey(CanonicalPath(fileName));
  switch (FLock->Acquire(name.c_str(), wait)) {
    case sys::TNamedLock::TResult::Taken: return TResult::Held;
    case sys::TNamedLock::TResult::Busy:
      FErrMsg = "ファイル \"" + fileName + "\" には、別の書き込み（エディターか savetool）が続いています。" +
                IntToStr((wait.count() + 999) / 1000) + " 秒待っても終わらないため、書き込みませんでした。";
      return TResult::Busy;
    case sys::TNamedLock::TResult::Unavailable: break;
  }
  FErrorCode = FLock->ErrorCode();
  FFolder = FLock->Folder();
  const AnsiString reason = SysErrorMessage(FErrorCode);
  FErrMsg = "ファイル \"" + fileName + "\" を他の書き込みと順番に書くための排他ができません" +
            (FFolder.IsEmpty() ? AnsiString() : "（実行用のフォルダ \"" + FFolder + "\"）") + "。" + reason;
  return TResult::Unavailable;
}
