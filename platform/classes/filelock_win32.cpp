#include "classes/filelock.h"


#include "classes/file_win32.h"
#include "classes/retrypace.h"
#include "rtl/sysutils.h"
#include "rtl/unicode.h"

struct TFileLock::Impl {
  osfile::THandle file;
};

namespace {

// The file Path leads to (a link followed), as TFileStamp names it.
DWORD IdentityAt(const std::wstring& path, uint64_t& volume, uint64_t& index) {
  osfile::THandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, osfile::ShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.Valid() || !::GetFileInformationByHandle(file.Get(), &info)) return ::GetLastError();
  volume = info.dwVolumeSerialNumber;
  index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return ERROR_SUCCESS;
}

bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

}  // namespace

TFileLock::TFileLock() : FImpl(std::make_unique<Impl>()) {}

TFileLock::~TFileLock() { Release(); }

bool TFileLock::Held() const noexcept { return FImpl->file.Valid(); }

void TFileLock::Release() noexcept {
  // Closing the handle lets its locks go.
  FImpl->file.Close();
  FVolume = FIndex = 0;
}

TFileLock::TResult TFileLock::Acquire(const AnsiString& path, std::chrono::milliseconds wait) {
  FErrorCode = 0;
  std::wstring wide;
  try {
    wide = Utf8ToWide(path);
  } catch (...) {
    FErrorCode = ERROR_NOT_ENOUGH_MEMORY;
    return TResult::Unavailable;
  }
  osfile::TRetryPace pace(wait);
  for (int attempt = 0;; ++attempt) {
    if (attempt > 0 && pace.Expired()) {
      Release();
      return TResult::Busy;
    }
    uint64_t volume = 0, index = 0;
    if (const DWORD code = IdentityAt(wide, volume, index)) {
      Release();
      if (IsMissing(code)) return TResult::Missing;
      FErrorCode = osfile::Code(code);
      return TResult::Unavailable;
    }
    if (Held() && volume == FVolume && index == FIndex) return TResult::Taken;
    Release();

    // Reading is access enough for the lock; the handle shares everything,
    // so that neither the game nor a replacement of the file by our own
    // writer is kept out. A replacing rename over the file is still refused
    // while any handle is open on it, so a writer waiting for the lock opens
    // the file only for each try, not for the whole wait.
    osfile::THandle file;
    BY_HANDLE_FILE_INFORMATION info{};
    for (;;) {
      file.Reset(::CreateFileW(wide.c_str(), GENERIC_READ, osfile::ShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file.Valid()) {
        const DWORD code = ::GetLastError();
        if (IsMissing(code)) return TResult::Missing;
        FErrorCode = osfile::Code(code);
        return TResult::Unavailable;
      }
      if (::GetFileType(file.Get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.Get(), &info) ||
          (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        FErrorCode = ErrorNotRegularFile;
        return TResult::Unavailable;
      }
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(FileLockOffset);
      at.OffsetHigh = static_cast<DWORD>(FileLockOffset >> 32);
      if (::LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) break;
      const DWORD code = ::GetLastError();
      file.Close();
      if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING) {
        FErrorCode = osfile::Code(code);
        return TResult::Unavailable;
      }
      if (!pace.Pause()) return TResult::Busy;
    }
    FImpl->file.Reset(file.Release());
    FVolume = info.dwVolumeSerialNumber;
    FIndex = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    // Once held, the name must still lead here: a writer that held it
    // before may have put its new file in this one's place.
    if (IdentityAt(wide, volume, index) == ERROR_SUCCESS && volume == FVolume && index == FIndex)
      return TResult::Taken;
  }
}
