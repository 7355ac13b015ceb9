/*
 * Lists and creates folders, and removes files and empty folders, through the wide-character
 * Windows calls. The functions in osfile take wide paths and return a Windows code or
 * ErrorSymbolicLink; the outer ones of the same name convert the path and turn a failure into an
 * exception. The two removals answer false instead, since they may not throw.
 */
#include "classes/folder.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "classes/file_win32.h"
#include "classes/path_win32.h"
#include "rtl/sysutils.h"
#include "rtl/unicode.h"

namespace osfile {

namespace {

// Creates a folder of the user's own (MakePrivateFolder).
DWORD MakePrivateFolder(const std::wstring& folder) {
  if (folder.empty()) return ERROR_PATH_NOT_FOUND;
  // The folders above it, past the drive or the server and share.
  std::size_t start = 0;
  if (folder.size() >= 2 && folder[1] == L':') {
    // For C:\a\b the search starts at index 3 and finds the separator at 4, so the loop makes C:\a
    // and the call after it makes the whole path.
    start = 3;
  } else if (folder.size() >= 2 && IsSeparator(folder[0]) && IsSeparator(folder[1])) {
    start = folder.find_first_of(L"\\/", 2);
    start = start == std::wstring::npos ? folder.size() : folder.find_first_of(L"\\/", start + 1);
    if (start == std::wstring::npos) start = folder.size();
  }
  for (std::size_t sep = folder.find_first_of(L"\\/", start); sep != std::wstring::npos;
       sep = folder.find_first_of(L"\\/", sep + 1)) {
    // A leading or doubled separator adds no new name, so there is nothing to create for it.
    if (sep == 0 || IsSeparator(folder[sep - 1])) continue;
    if (!::CreateDirectoryW(folder.substr(0, sep).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
      return ::GetLastError();
  }
  if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return ::GetLastError();
  // ERROR_ALREADY_EXISTS is also given when a file or a link has the name, so what is there must
  // still be looked at.
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError();
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return static_cast<DWORD>(ErrorSymbolicLink);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_FILE_EXISTS;  // a file of that name
  return ERROR_SUCCESS;
}

// Each name in Folder (VisitFolder): a link or junction at Folder gives
// ErrorSymbolicLink, a missing folder ERROR_PATH_NOT_FOUND. Stops where
// Visit says so; what Visit raises goes on, the search closed.
DWORD VisitFolder(const std::wstring& folder, const std::function<bool(const TFolderEntry&)>& visit) {
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError();
  // Tested before the listing starts, because a search pattern below a link would go through to
  // its target.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return static_cast<DWORD>(ErrorSymbolicLink);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_DIRECTORY;
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = folder + (IsSeparator(folder.back()) ? L"*" : L"\\*");
  const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    // No match at all means an empty folder, such as a drive's root, which has no "." entry.
    return code == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : code;
  }
  // Closes the search on every way out, also when visit throws.
  const std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> closer(search, ::FindClose);
  do {
    const std::wstring name = found.cFileName;
    // In a do loop, continue goes to the condition, so the next name is still fetched.
    if (name == L"." || name == L"..") continue;
    TFolderEntry e;
    e.Name = WideToUtf8(name);
    // Must come before the folder test: a junction carries both attributes and would otherwise
    // pass for a real folder.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      e.Kind = TFolderEntry::TKind::Other;
    } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      e.Kind = TFolderEntry::TKind::Folder;
    } else {
      e.Kind = TFolderEntry::TKind::File;
      // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301. Without the cast
      // the shift would lose the high half.
      e.Size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
      e.Modified = TimeOf(found.ftLastWriteTime).Millis();
    }
    if (!visit(e)) break;
  } while (::FindNextFileW(search, &found));
  return ERROR_SUCCESS;
}

}  // namespace

}  // namespace osfile

using osfile::Code;

void VisitFolder(const AnsiString& folder, const std::function<bool(const TFolderEntry&)>& visit) {
  const DWORD code = osfile::VisitFolder(Utf8ToWide(folder), visit);
  // A missing folder counts as one without names, so visit is simply not called.
  if (code != ERROR_SUCCESS && code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
    throw FileOpenError(folder, Code(code));
}

bool RemoveFile(const AnsiString& path) noexcept {
  try {
    // DeleteFileW fails on a folder, so a folder stays and the answer is false.
    return !path.IsEmpty() && ::DeleteFileW(Utf8ToWide(path).c_str()) != FALSE;
  } catch (...) {
    return false;  // no memory for the wide path
  }
}

bool RemoveEmptyFolder(const AnsiString& folder) noexcept {
  try {
    return ::RemoveDirectoryW(Utf8ToWide(folder).c_str()) != FALSE;
  } catch (...) {
    return false;
  }
}

void MakePrivateFolder(const AnsiString& folder) {
  if (const DWORD code = osfile::MakePrivateFolder(Utf8ToWide(folder))) throw FileCreateError(folder, Code(code));
}
