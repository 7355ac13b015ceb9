#include "classes/file_win32.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "rtl/sysutils.h"
#include "rtl/unicode.h"

namespace osfile {

void THandle::Reset(HANDLE h) noexcept {
  Close();
  FHandle = h;
}

HANDLE THandle::Release() noexcept {
  const HANDLE h = FHandle;
  FHandle = INVALID_HANDLE_VALUE;
  return h;
}

DWORD THandle::Close() noexcept {
  if (!Valid()) return ERROR_SUCCESS;
  const HANDLE h = FHandle;
  FHandle = INVALID_HANDLE_VALUE;
  return ::CloseHandle(h) ? ERROR_SUCCESS : ::GetLastError();
}

DWORD OpenForRead(const std::wstring& path, TFileRole role, THandle& out) {
  DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN;
  if (role == TFileRole::OwnFile) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  THandle file(::CreateFileW(path.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
  if (!file.Valid()) {
    const DWORD code = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return ERROR_DIRECTORY_NOT_SUPPORTED;
    return code;
  }
  // A console, a pipe or another device is no file to load.
  if (::GetFileType(file.Get()) != FILE_TYPE_DISK) return static_cast<DWORD>(ErrorNotRegularFile);
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(file.Get(), &info)) {
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_DIRECTORY_NOT_SUPPORTED;
    if (role == TFileRole::OwnFile && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return static_cast<DWORD>(ErrorSymbolicLink);
  }
  out.Reset(file.Release());
  return ERROR_SUCCESS;
}

TFileTime TimeOf(const FILETIME& time) {
  // 100-nanosecond steps since 1601-01-01.
  const long long ticks = static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                                 time.dwLowDateTime);
  constexpr long long perSecond = 10000000, from1601 = 11644473600LL;
  return {ticks / perSecond - from1601, static_cast<int32_t>((ticks % perSecond) * 100)};
}

TFileStamp StampOf(HANDLE file) {
  TFileStamp stamp;
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandle(file, &info) ||
      !::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
    return stamp;
  stamp.Volume = info.dwVolumeSerialNumber;
  stamp.Index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.Size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  const auto time = [](const LARGE_INTEGER& t) {
    FILETIME f;
    f.dwLowDateTime = static_cast<DWORD>(t.QuadPart);
    f.dwHighDateTime = static_cast<DWORD>(static_cast<unsigned long long>(t.QuadPart) >> 32);
    return TimeOf(f);
  };
  stamp.Modified = time(basic.LastWriteTime);
  stamp.Changed = time(basic.ChangeTime);
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  stamp.TakenAt = TimeOf(now);
  return stamp;
}

}  // namespace osfile

using osfile::Code;

namespace {

// Reads from the current position to the end into a vector of bytes (of any
// allocator); more than MaxSize bytes give ERROR_FILE_TOO_LARGE, before
// anything is read when the size shows it. Data is left as it was when the
// read fails.
template <class Buffer>
DWORD ReadAll(HANDLE file, std::size_t maxSize, Buffer& out) {
  constexpr std::size_t chunk = std::size_t{1} << 30;
  const std::size_t limit = std::min(maxSize, std::numeric_limits<std::size_t>::max() / 2 - 1);
  Buffer data;
  std::size_t used = 0;
  try {
    // One byte more than the size, so that the end shows without a second
    // allocation; a file that grows meanwhile doubles the buffer.
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file, &size) && size.QuadPart > 0) {
      if (static_cast<unsigned long long>(size.QuadPart) > limit) return ERROR_FILE_TOO_LARGE;
      data.resize(static_cast<std::size_t>(size.QuadPart) + 1);
    } else {
      data.resize(65536);
    }
    for (;;) {
      if (used == data.size()) {
        if (used > limit) return ERROR_FILE_TOO_LARGE;
        data.resize(std::min(data.size() * 2, limit + 1));
      }
      const std::size_t room = data.size() - used;
      DWORD got = 0;
      if (!::ReadFile(file, data.data() + used, static_cast<DWORD>(room < chunk ? room : chunk), &got, nullptr)) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) break;
        return code;
      }
      if (got == 0) break;
      used += got;
    }
    if (used > limit) return ERROR_FILE_TOO_LARGE;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (const std::length_error&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  data.resize(used);
  out.swap(data);
  return ERROR_SUCCESS;
}

// Whether Path names the file that Open is open on (by another name too).
bool SameFile(HANDLE open, const std::wstring& path) {
  osfile::THandle other(
      ::CreateFileW(path.c_str(), 0, osfile::ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  return other.Valid() && ::GetFileInformationByHandle(open, &a) && ::GetFileInformationByHandle(other.Get(), &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

void ReadWholeFile(const AnsiString& path, TByteBuffer& data, std::size_t maxSize, TFileRole role, TFileStamp* stamp) {
  if (path.IsEmpty()) throw FileOpenError(path, ERROR_FILE_NOT_FOUND);
  osfile::THandle file;
  if (const DWORD code = osfile::OpenForRead(Utf8ToWide(path), role, file)) throw FileOpenError(path, Code(code));
  const TFileStamp taken = osfile::StampOf(file.Get());
  if (const DWORD code = ReadAll(file.Get(), maxSize, data)) {
    if (code == ERROR_FILE_TOO_LARGE) throw EReadError(FileTooLargeText(path, maxSize), Code(code), path);
    throw FileReadError(path, Code(code));
  }
  if (stamp) *stamp = taken;
}

TFileReader::TFileReader(const AnsiString& path, TFileRole role) : FImpl(std::make_unique<Impl>()) {
  FImpl->path = path;
  if (path.IsEmpty()) throw FileOpenError(path, ERROR_FILE_NOT_FOUND);
  if (const DWORD code = osfile::OpenForRead(Utf8ToWide(path), role, FImpl->file)) throw FileOpenError(path, Code(code));
  FImpl->stamp = osfile::StampOf(FImpl->file.Get());
}

TFileReader::~TFileReader() = default;

const AnsiString& TFileReader::Path() const noexcept { return FImpl->path; }

const TFileStamp& TFileReader::Stamp() const noexcept { return FImpl->stamp; }

std::size_t TFileReader::Read(void* data, std::size_t size) {
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
  if (!::ReadFile(FImpl->file.Get(), data, want, &got, nullptr)) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_HANDLE_EOF) return 0;
    throw FileReadError(FImpl->path, Code(code));
  }
  return got;
}

void TFileReader::Rewind() {
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(FImpl->file.Get(), start, nullptr, FILE_BEGIN)) throw FileReadError(FImpl->path, Code(::GetLastError()));
}

TNameHolds TFileReader::WhatIsAt(const AnsiString& path, TFileRole) const {
  const std::wstring wide = Utf8ToWide(path);
  if (path.IsEmpty() || ::GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return TNameHolds::Nothing;
  return SameFile(FImpl->file.Get(), wide) ? TNameHolds::SameFile : TNameHolds::OtherFile;
}

bool FileExists(const AnsiString& path) noexcept {
  try {
    const DWORD attributes = ::GetFileAttributesW(Utf8ToWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  } catch (...) {
    return false;  // no memory for the wide path
  }
}

bool IsNoSuchFile(int code) noexcept { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }
