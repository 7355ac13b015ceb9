#include "classes/path_win32.h"

#include <shlobj.h>

#include "classes/file_win32.h"
#include "classes/path.h"
#include "rtl/programname.h"
#include "rtl/unicode.h"

namespace osfile {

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

}  // namespace osfile

namespace {

using osfile::IsSeparator;

bool IsAbsolute(const std::wstring& path) {
  return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
         (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\');
}

// The program's state folder for this user (ProgramStateFolder), or "".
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

}  // namespace

AnsiString ProgramStateFolder() { return WideToUtf8(StateFolder()); }

AnsiString CanonicalPath(const AnsiString& path) {
  const std::wstring wide = Utf8ToWide(path);
  DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(n, L'\0');
  n = n ? ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr) : 0;
  if (n == 0 || n >= full.size()) return path;
  full.resize(n);
  // An existing file as the file system names it, links resolved.
  osfile::THandle file(
      ::CreateFileW(full.c_str(), 0, osfile::ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (file.Valid()) {
    const std::wstring final = osfile::FinalPath(file.Get());
    if (!final.empty()) return WideToUtf8(final);
  }
  return WideToUtf8(full);
}
