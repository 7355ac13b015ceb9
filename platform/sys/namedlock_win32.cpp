#include <windows.h>

#include <string>

#include "rtl/programname.h"
#include "rtl/unicode.h"
#include "sys/namedlock.h"

namespace sys {

struct TNamedLock::Impl {
  HANDLE mutex = nullptr;
};

TNamedLock::TNamedLock() : FImpl(std::make_unique<Impl>()) {}

TNamedLock::~TNamedLock() { Release(); }

bool TNamedLock::Held() const noexcept { return FImpl->mutex != nullptr; }

void TNamedLock::Release() noexcept {
  if (!FImpl->mutex) return;
  ::ReleaseMutex(FImpl->mutex);
  ::CloseHandle(FImpl->mutex);
  FImpl->mutex = nullptr;
}

TNamedLock::TResult TNamedLock::Acquire(const char* name, std::chrono::milliseconds wait) {
  if (Held()) return TResult::Taken;
  FErrorCode = 0;
  FFolder = AnsiString();
  // In the session's namespace, named after the program as the POSIX lock
  // files are by their folder.
  const std::wstring full = L"Local\\" + Utf8ToWide(ProgramName()) + L"-" + Utf8ToWide(name ? name : "");
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, full.c_str());
  if (!mutex) {
    FErrorCode = static_cast<int>(::GetLastError());
    return TResult::Unavailable;
  }
  const auto millis = wait.count() < 0 ? 0 : wait.count() > 0x7FFFFFFF ? 0x7FFFFFFF : wait.count();
  switch (::WaitForSingleObject(mutex, static_cast<DWORD>(millis))) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:  // its holder ended without letting it go: ours now
      FImpl->mutex = mutex;
      return TResult::Taken;
    case WAIT_TIMEOUT:
      ::CloseHandle(mutex);
      return TResult::Busy;
    default:
      FErrorCode = static_cast<int>(::GetLastError());
      ::CloseHandle(mutex);
      return TResult::Unavailable;
  }
}

AnsiString RunFolderProblem() { return AnsiString(); }

}  // namespace sys
