#include <windows.h>

#include <string>
#include <vector>

#include "classes/winfile_win32.h"
#include "rtl/unicode.h"
#include "sys/sys.h"

namespace sys {

namespace {

BOOL Fail(::DWORD code) {
  ::SetLastError(code);
  return FALSE;
}

// Whether Path names the file that Open is open on (by another name too).
bool SameFile(HANDLE open, const std::wstring& path) {
  winfile::Handle other(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  return other.Valid() && ::GetFileInformationByHandle(open, &a) && ::GetFileInformationByHandle(other.Get(), &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

// The copy goes through a temporary file, as a save does, so that a copy
// failing part-way never leaves a half-written file in place of a whole one.
// A destination that could only be written in place (it has other hard
// links) is refused for the same reason. A new destination gets plain
// attributes (a read-only source must not give a backup that the next backup
// cannot replace); an existing one keeps its own.
BOOL CopyFileA(const char* existingFileName, const char* newFileName, BOOL failIfExists) {
  if (!existingFileName || !newFileName || !*existingFileName || !*newFileName) return Fail(ERROR_FILE_NOT_FOUND);
  const std::wstring from = Utf8ToWide(existingFileName);
  const std::wstring to = Utf8ToWide(newFileName);

  winfile::Handle source;
  if (const ::DWORD code = winfile::OpenForRead(from, source))
    return Fail(code == ERROR_DIRECTORY_NOT_SUPPORTED ? ERROR_ACCESS_DENIED : code);
  if (::GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) {
    if (SameFile(source.Get(), to)) return Fail(ERROR_SHARING_VIOLATION);
    if (failIfExists) return Fail(ERROR_FILE_EXISTS);
  }

  winfile::SafeReplacer target;
  if (const ::DWORD code = target.Open(to))
    return Fail(code == ERROR_DIRECTORY_NOT_SUPPORTED ? ERROR_ACCESS_DENIED : code);
  if (target.InPlace()) return Fail(ERROR_ACCESS_DENIED);
  std::vector<char> buffer(std::size_t{1} << 16);
  for (;;) {
    ::DWORD got = 0;
    if (!::ReadFile(source.Get(), buffer.data(), static_cast<::DWORD>(buffer.size()), &got, nullptr))
      return Fail(::GetLastError());
    if (got == 0) break;
    if (const ::DWORD code = target.Write(buffer.data(), got)) return Fail(code);
  }
  source.Close();
  if (const ::DWORD code = target.Commit()) return Fail(code);
  ::SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL DeleteFileA(const char* fileName) {
  if (!fileName || !*fileName) return Fail(ERROR_PATH_NOT_FOUND);
  return ::DeleteFileW(Utf8ToWide(fileName).c_str());
}

}  // namespace sys
