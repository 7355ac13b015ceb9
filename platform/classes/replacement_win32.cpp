#include "classes/replacement_win32.h"

#include <atomic>
#include <cstdint>
#include <vector>

#include "classes/path_win32.h"
#include "classes/replacement.h"
#include "rtl/programname.h"
#include "rtl/sysutils.h"
#include "rtl/unicode.h"

namespace osfile {

namespace {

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

}  // namespace

TReplacement::~TReplacement() {
  FFile.Close();
  if (!FDone && !FTemp.empty() && FLeftover.empty()) ::DeleteFileW(FTemp.c_str());
}

DWORD TReplacement::Open(const AnsiString& path, TFileRole role, std::optional<unsigned> /*mode*/) {
  return OpenTarget(path, role);
}

DWORD TReplacement::Open(const AnsiString& path, TFileRole role, const TFileReader::Impl& /*source*/) {
  return OpenTarget(path, role);
}

DWORD TReplacement::OpenTarget(const AnsiString& utf8Path, TFileRole role) {
  if (utf8Path.IsEmpty()) return ERROR_PATH_NOT_FOUND;
  const std::wstring path = Utf8ToWide(utf8Path);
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
    THandle probe(::CreateFileW(path.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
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

DWORD TReplacement::Reserve(std::size_t size) {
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

DWORD TReplacement::Write(const void* data, std::size_t size) {
  if (!FFile.Valid()) return ERROR_INVALID_HANDLE;
  return WriteAll(FFile.Get(), data, size);
}

DWORD TReplacement::WriteFrom(HANDLE source, bool& readFailed) {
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

DWORD TReplacement::Flush() {
  if (!FFile.Valid()) return ERROR_INVALID_HANDLE;
  // Cuts what a longer old content, or a larger reservation, left behind.
  if (!::SetEndOfFile(FFile.Get())) return ::GetLastError();
  if (!::FlushFileBuffers(FFile.Get())) return ::GetLastError();
  FFlushed = true;
  return ERROR_SUCCESS;
}

DWORD TReplacement::Commit(bool noReplace) {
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
  if (code == ERROR_SUCCESS) StampPlaced();
  return code;
}

DWORD TReplacement::CommitChecked(const TDisplacedCheck& stillExpected, bool& refused) {
  refused = false;
  if (FRole == TFileRole::OwnFile || InPlace()) return Commit();
  if (!FFile.Valid()) return ERROR_INVALID_HANDLE;
  if (!FFlushed)
    if (const DWORD code = Flush()) return code;
  if (const DWORD code = FFile.Close()) return code;
  // Looked at by its name just before it is replaced, and once more where
  // ReplaceFileW has moved it aside.
  if (!LooksAsExpected(WideToUtf8(FTarget), TFileRole::UserFile, stillExpected)) {
    refused = true;
    return ERROR_SUCCESS;
  }
  const DWORD code = Replace(false, &stillExpected, &refused);
  if (code == ERROR_SUCCESS && !refused) StampPlaced();
  return code;
}

AnsiString TReplacement::Leftover() const { return WideToUtf8(FLeftover); }

void TReplacement::StampPlaced() {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (FRole == TFileRole::OwnFile ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  THandle placed(::CreateFileW(FTarget.c_str(), 0, ShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
  if (placed.Valid()) FStamp = StampOf(placed.Get());
}

DWORD TReplacement::Replace(bool noReplace, const TDisplacedCheck* stillExpected, bool* refused) {
  if (FRole == TFileRole::OwnFile || noReplace) return CommitOwnFile(noReplace);

  constexpr DWORD moveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (Exists(FTarget)) {
    // ReplaceFileW moves the old file aside under a name we choose, so that
    // if it stops half-way we know where the old content is.
    std::wstring old;
    do old = SiblingName(FTarget, L"old"); while (Exists(old));
    if (::ReplaceFileW(FTarget.c_str(), FTemp.c_str(), old.c_str(),
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
      // What was moved aside is what the name held at the replacement: when
      // it is not the file expected, it goes back, over the new content.
      if (stillExpected && !LooksAsExpected(WideToUtf8(old), TFileRole::OwnFile, *stillExpected)) {
        *refused = true;
        if (::MoveFileExW(old.c_str(), FTarget.c_str(), moveFlags)) return ERROR_SUCCESS;
        FLeftover = old;  // kept rather than removed
        return ::GetLastError();
      }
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

DWORD TReplacement::CommitOwnFile(bool noReplace) {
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

}  // namespace osfile

int NameTakenCode() noexcept { return ERROR_FILE_EXISTS; }

// Windows has no such signal: a full disk or quota arrives as an error.
void IgnoreFileSizeSignal() {}
