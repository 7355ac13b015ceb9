#include "classes/winfile_win32.h"

#include <shlobj.h>

#include <atomic>

#include "rtl/programname.h"
#include "rtl/sysutils.h"
#include "rtl/unicode.h"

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

// A fresh name beside Path: ".<name>.<program name>-<kind>-<8 hex digits>".
std::wstring SiblingName(const std::wstring& path, const wchar_t* kind) {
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
  return folder + L"." + path.substr(folder.size()) + L"." + Utf8ToWide(ProgramName()) + L"-" + kind + L"-" + hex;
}

}  // namespace

bool SameFile(HANDLE open, const std::wstring& path) {
  Handle other(::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  return other.Valid() && ::GetFileInformationByHandle(open, &a) && ::GetFileInformationByHandle(other.Get(), &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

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

DWORD Handle::Close() {
  if (!Valid()) return ERROR_SUCCESS;
  const HANDLE h = FHandle;
  FHandle = INVALID_HANDLE_VALUE;
  return ::CloseHandle(h) ? ERROR_SUCCESS : ::GetLastError();
}

DWORD OpenForRead(const std::wstring& path, TFileRole role, Handle& out) {
  DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN;
  if (role == TFileRole::OwnFile) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  Handle file(::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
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

SafeReplacer::~SafeReplacer() {
  FFile.Close();
  if (!FDone && !FTemp.empty() && FLeftover.empty()) ::DeleteFileW(FTemp.c_str());
}

DWORD SafeReplacer::Open(const std::wstring& path, TFileRole role) {
  FTarget = path;
  FRole = role;
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists) {
    const DWORD code = ::GetLastError();
    // A missing folder is reported by the creation below.
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) return code;
  }
  DWORD links = 1;
  if (exists && role == TFileRole::OwnFile) {
    // Whatever sits at a name of ours is replaced by the rename; only a
    // folder stays (and the copy fails).
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_DIRECTORY_NOT_SUPPORTED;
    attributes = FILE_ATTRIBUTE_NORMAL;
  } else if (exists) {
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
      std::wstring temp = SiblingName(FTarget, L"tmp");
      const HANDLE h = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, tempAttributes, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        FFile.Reset(h);
        FTemp = std::move(temp);
        return ERROR_SUCCESS;
      }
      code = ::GetLastError();
    }
    // Only a folder that refuses new files sends the write to a user's file
    // itself; a file of ours is never written in place.
    if (!exists || role == TFileRole::OwnFile || (code != ERROR_ACCESS_DENIED && code != ERROR_FILENAME_EXCED_RANGE))
      return code;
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

DWORD SafeReplacer::WriteFrom(HANDLE source, bool& readFailed) {
  readFailed = false;
  std::vector<char> buffer(std::size_t{1} << 16);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      readFailed = true;
      return ::GetLastError();
    }
    if (got == 0) return ERROR_SUCCESS;
    if (const DWORD code = Write(buffer.data(), got)) return code;
  }
}

DWORD SafeReplacer::Flush() {
  if (!FFile.Valid()) return ERROR_INVALID_HANDLE;
  // Cuts what a longer old content, or a larger reservation, left behind.
  if (!::SetEndOfFile(FFile.Get())) return ::GetLastError();
  if (!::FlushFileBuffers(FFile.Get())) return ::GetLastError();
  FFlushed = true;
  return ERROR_SUCCESS;
}

DWORD SafeReplacer::Commit(bool noReplace) {
  if (!FFile.Valid()) return ERROR_INVALID_HANDLE;
  if (!FFlushed)
    if (const DWORD code = Flush()) return code;
  if (InPlace()) FStamp = StampOf(FFile.Get());
  if (const DWORD code = FFile.Close()) return code;
  if (InPlace()) {
    FDone = true;
    return ERROR_SUCCESS;
  }
  const DWORD code = Replace(noReplace);
  if (code == ERROR_SUCCESS) {
    Handle placed(::CreateFileW(FTarget.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | (FRole == TFileRole::OwnFile ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                                nullptr));
    if (placed.Valid()) FStamp = StampOf(placed.Get());
  }
  return code;
}

DWORD SafeReplacer::Replace(bool noReplace) {
  if (FRole == TFileRole::OwnFile || noReplace) return CommitOwnFile(noReplace);

  constexpr DWORD moveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (Exists(FTarget)) {
    // ReplaceFileW moves the old file aside under a name we choose, so that
    // if it stops half-way we know where the old content is.
    std::wstring old;
    do old = SiblingName(FTarget, L"old"); while (Exists(old));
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

DWORD SafeReplacer::CommitOwnFile(bool noReplace) {
  DWORD flags = MOVEFILE_WRITE_THROUGH;
  if (!noReplace) flags |= MOVEFILE_REPLACE_EXISTING;
  // A read-only file of ours would refuse the replacing move; it loses the
  // attribute first and gets it back if the move still fails.
  const DWORD old = ::GetFileAttributesW(FTarget.c_str());
  const bool readOnly = !noReplace && old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY);
  if (readOnly) ::SetFileAttributesW(FTarget.c_str(), old & ~FILE_ATTRIBUTE_READONLY);
  if (::MoveFileExW(FTemp.c_str(), FTarget.c_str(), flags)) {
    FDone = true;
    return ERROR_SUCCESS;
  }
  const DWORD code = ::GetLastError();
  if (readOnly) ::SetFileAttributesW(FTarget.c_str(), old);
  return code == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : code;
}

namespace {

bool IsAbsolute(const std::wstring& path) {
  return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
         (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\');
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

std::wstring StateFolder() {
  std::wstring base;
  const DWORD n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (n > 1 && n < 32768) {
    std::wstring value(n, L'\0');
    const DWORD got = ::GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), n);
    if (got > 0 && got < n) {
      value.resize(got);
      if (IsAbsolute(value)) base = value;
    }
  }
  if (base.empty()) {
    // The shell's own call, which needs no COM (a program that links COM
    // loads it at every start, before its first window).
    wchar_t known[MAX_PATH] = L"";
    if (SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, known))) base = known;
  }
  if (base.empty()) return base;
  if (!IsSeparator(base.back())) base += L'\\';
  return base + Utf8ToWide(ProgramName());
}

DWORD MakePrivateFolder(const std::wstring& folder) {
  if (folder.empty()) return ERROR_PATH_NOT_FOUND;
  // The folders above it, past the drive or the server and share.
  std::size_t start = 0;
  if (folder.size() >= 2 && folder[1] == L':') {
    start = 3;
  } else if (folder.size() >= 2 && IsSeparator(folder[0]) && IsSeparator(folder[1])) {
    start = folder.find_first_of(L"\\/", 2);
    start = start == std::wstring::npos ? folder.size() : folder.find_first_of(L"\\/", start + 1);
    if (start == std::wstring::npos) start = folder.size();
  }
  for (std::size_t sep = folder.find_first_of(L"\\/", start); sep != std::wstring::npos;
       sep = folder.find_first_of(L"\\/", sep + 1)) {
    if (sep == 0 || IsSeparator(folder[sep - 1])) continue;
    if (!::CreateDirectoryW(folder.substr(0, sep).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
      return ::GetLastError();
  }
  if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return ::GetLastError();
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError();
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return static_cast<DWORD>(ErrorSymbolicLink);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_FILE_EXISTS;  // a file of that name
  return ERROR_SUCCESS;
}

DWORD ListFolder(const std::wstring& folder, std::size_t maxEntries, std::vector<TFolderEntry>& out) {
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError();
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return static_cast<DWORD>(ErrorSymbolicLink);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_DIRECTORY;
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = folder + (IsSeparator(folder.back()) ? L"*" : L"\\*");
  const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) {
      out.clear();
      return ERROR_SUCCESS;
    }
    return code;
  }
  std::vector<TFolderEntry> entries;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    TFolderEntry e;
    e.Name = WideToUtf8(name);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      e.Kind = TFolderEntry::TKind::Other;
    } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      e.Kind = TFolderEntry::TKind::Folder;
    } else {
      e.Kind = TFolderEntry::TKind::File;
      e.Size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
      e.Modified = TimeOf(found.ftLastWriteTime).Millis();
    }
    entries.push_back(std::move(e));
  } while (entries.size() < maxEntries && ::FindNextFileW(search, &found));
  ::FindClose(search);
  out.swap(entries);
  return ERROR_SUCCESS;
}

}  // namespace winfile
