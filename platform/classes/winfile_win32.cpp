#include "classes/winfile_win32.h"

#include <atomic>

namespace winfile {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr std::size_t kChunk = std::size_t{1} << 30;

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The folder part of a path with its separator ("C:\dir\", "C:" or "").
std::wstring FolderPrefix(const std::wstring& path) {
  const auto sep = path.find_last_of(L"\\/");
  if (sep != std::wstring::npos) return path.substr(0, sep + 1);
  if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
  return std::wstring();
}

// A fresh name beside Path: ".<name>.<tag>-<8 hex digits>".
std::wstring SiblingName(const std::wstring& path, const wchar_t* tag) {
  static std::atomic<uint32_t> counter{0};
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  uint32_t x = static_cast<uint32_t>(now.QuadPart) ^ static_cast<uint32_t>(now.QuadPart >> 32);
  x ^= ::GetCurrentProcessId() * 0x9E3779B9u;
  x ^= (counter.fetch_add(1) + 1) * 2654435761u;
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  std::wstring hex(8, L'0');
  for (int i = 7; i >= 0; --i, x >>= 4) hex[static_cast<std::size_t>(i)] = L"0123456789abcdef"[x & 15];
  const std::wstring folder = FolderPrefix(path);
  return folder + L"." + path.substr(folder.size()) + L"." + tag + L"-" + hex;
}

// The path a handle really refers to, in the form the file functions take.
std::wstring FinalPath(HANDLE file) {
  const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  DWORD n = ::GetFinalPathNameByHandleW(file, nullptr, 0, flags);
  if (n == 0) return std::wstring();
  std::wstring path(n, L'\0');
  n = ::GetFinalPathNameByHandleW(file, path.data(), n, flags);
  if (n == 0 || n >= path.size()) return std::wstring();
  path.resize(n);
  // Drop the "\\?\" prefix where the path is short enough to work without.
  if (path.size() < MAX_PATH + 4) {
    if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  }
  return path;
}

}  // namespace

DWORD Handle::Close() {
  if (!Valid()) return ERROR_SUCCESS;
  const HANDLE h = FHandle;
  FHandle = INVALID_HANDLE_VALUE;
  return ::CloseHandle(h) ? ERROR_SUCCESS : ::GetLastError();
}

DWORD OpenForRead(const std::wstring& path, Handle& out) {
  const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return ERROR_DIRECTORY_NOT_SUPPORTED;
    return code;
  }
  out.Reset(h);
  return ERROR_SUCCESS;
}

DWORD WriteAll(HANDLE file, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD done = 0;
    if (!::WriteFile(file, p, static_cast<DWORD>(size < kChunk ? size : kChunk), &done, nullptr))
      return ::GetLastError();
    if (done == 0) return ERROR_WRITE_FAULT;
    p += done;
    size -= done;
  }
  return ERROR_SUCCESS;
}

SafeReplacer::~SafeReplacer() {
  FFile.Close();
  if (!FDone && !FTemp.empty() && FLeftover.empty()) ::DeleteFileW(FTemp.c_str());
}

DWORD SafeReplacer::Open(const std::wstring& path) {
  FTarget = path;
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists) {
    const DWORD code = ::GetLastError();
    // A missing folder is reported by the creation below.
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) return code;
  }
  DWORD links = 1;
  if (exists) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_DIRECTORY_NOT_SUPPORTED;
    // Neither ReplaceFileW nor a write in place may pass a read-only file.
    if (attributes & FILE_ATTRIBUTE_READONLY) return ERROR_ACCESS_DENIED;
    // A file the user may not write, or that another program holds open
    // without letting others write, stays as it is: found out here, before
    // anything is made.
    Handle probe(::CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!probe.Valid()) return ::GetLastError();
    // The file itself, not a symbolic link to it: a link replaced would
    // leave the file it points to behind, unchanged. Under Wine a link of
    // the host's file system does not even show as a reparse point.
    const std::wstring final = FinalPath(probe.Get());
    if (!final.empty()) FTarget = final;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(probe.Get(), &info)) {
      attributes = info.dwFileAttributes;
      links = info.nNumberOfLinks;
      FOldSize = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    }
  }

  // The temporary file starts with the attributes that ReplaceFileW would
  // carry over: not every implementation of it does so, and a plain rename
  // carries nothing.
  constexpr DWORD carried = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD tempAttributes = exists && (attributes & carried) ? attributes & carried : FILE_ATTRIBUTE_NORMAL;
  if (!exists || links <= 1) {
    DWORD code = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS); ++attempt) {
      std::wstring temp = SiblingName(FTarget, L"saveedit-tmp");
      const HANDLE h = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, tempAttributes, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        FFile.Reset(h);
        FTemp = std::move(temp);
        return ERROR_SUCCESS;
      }
      code = ::GetLastError();
    }
    // Only a folder that refuses new files sends the write to the file itself.
    if (!exists || (code != ERROR_ACCESS_DENIED && code != ERROR_FILENAME_EXCED_RANGE)) return code;
  }
  // Fallback: the target itself. Nothing is cut off until all of the new
  // content has been written.
  const HANDLE h = ::CreateFileW(FTarget.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ::GetLastError();
  FFile.Reset(h);
  return ERROR_SUCCESS;
}

DWORD SafeReplacer::Reserve(std::size_t size) {
  if (!FFile.Valid()) return ERROR_INVALID_HANDLE;
  // Only growth needs room; a smaller allocation would cut the old file.
  if (size == 0 || (InPlace() && size <= FOldSize)) return ERROR_SUCCESS;
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
  if (::SetFileInformationByHandle(FFile.Get(), FileAllocationInfo, &allocation, sizeof allocation))
    return ERROR_SUCCESS;
  const DWORD code = ::GetLastError();
  // A file system that cannot reserve: the writes will tell.
  if (code == ERROR_INVALID_PARAMETER || code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED ||
      code == ERROR_CALL_NOT_IMPLEMENTED)
    return ERROR_SUCCESS;
  return code;
}

DWORD SafeReplacer::Write(const void* data, std::size_t size) {
  if (!FFile.Valid()) return ERROR_INVALID_HANDLE;
  return WriteAll(FFile.Get(), data, size);
}

DWORD SafeReplacer::Commit() {
  if (!FFile.Valid()) return ERROR_INVALID_HANDLE;
  // Cuts what a longer old content, or a larger reservation, left behind.
  if (!::SetEndOfFile(FFile.Get())) return ::GetLastError();
  if (!::FlushFileBuffers(FFile.Get())) return ::GetLastError();
  if (const DWORD code = FFile.Close()) return code;
  if (InPlace()) {
    FDone = true;
    return ERROR_SUCCESS;
  }

  constexpr DWORD moveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (Exists(FTarget)) {
    // ReplaceFileW moves the old file aside under a name we choose, so that
    // if it stops half-way we know where the old content is.
    std::wstring old;
    do old = SiblingName(FTarget, L"saveedit-old"); while (Exists(old));
    if (::ReplaceFileW(FTarget.c_str(), FTemp.c_str(), old.c_str(),
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
      ::DeleteFileW(old.c_str());
      FDone = true;
      return ERROR_SUCCESS;
    }
    const DWORD code = ::GetLastError();
    if (!Exists(FTarget) && Exists(old)) ::MoveFileExW(old.c_str(), FTarget.c_str(), MOVEFILE_WRITE_THROUGH);
    else if (Exists(old)) ::DeleteFileW(old.c_str());
    if (Exists(FTarget)) {
      // The old file is whole. Some file systems (network shares among them)
      // cannot do what ReplaceFileW does; a plain replacing rename may work.
      if (::MoveFileExW(FTemp.c_str(), FTarget.c_str(), moveFlags)) {
        FDone = true;
        return ERROR_SUCCESS;
      }
      return code;
    }
    if (code != ERROR_FILE_NOT_FOUND) {
      // Neither content is under the target's name: put the new one there.
      if (::MoveFileExW(FTemp.c_str(), FTarget.c_str(), moveFlags)) {
        FDone = true;
        return ERROR_SUCCESS;
      }
      FLeftover = FTemp;
      return code;
    }
    // The target went away meanwhile: it is a new file now.
  }
  if (!::MoveFileExW(FTemp.c_str(), FTarget.c_str(), moveFlags)) return ::GetLastError();
  FDone = true;
  return ERROR_SUCCESS;
}

}  // namespace winfile
