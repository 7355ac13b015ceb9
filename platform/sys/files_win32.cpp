#include <windows.h>

#include <string>
#include <vector>

#include "classes/winfile.h"
#include "rtl/unicode.h"
#include "sys/sys.h"

namespace sys {

namespace {

BOOL Fail(::DWORD code) {
  ::SetLastError(code);
  return FALSE;
}

}  // namespace

// The copy goes through a temporary file, as a save does, so that a copy
// failing part-way never leaves a half-written file in place of a whole one.
// A new destination gets plain attributes (a read-only source must not give
// a backup that the next backup cannot replace); an existing one keeps its own.
BOOL CopyFileA(const char* existingFileName, const char* newFileName, BOOL failIfExists) {
  if (!existingFileName || !newFileName || !*existingFileName || !*newFileName) return Fail(ERROR_PATH_NOT_FOUND);
  const std::wstring from = Utf8ToWide(existingFileName);
  const std::wstring to = Utf8ToWide(newFileName);

  winfile::Handle source;
  if (const ::DWORD code = winfile::OpenForRead(from, source)) return Fail(code);
  if (failIfExists && ::GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) return Fail(ERROR_FILE_EXISTS);

  winfile::SafeReplacer target;
  if (const ::DWORD code = target.Open(to)) return Fail(code);
  std::vector<char> buffer(std::size_t{1} << 16);
  for (;;) {
    ::DWORD got = 0;
    if (!::ReadFile(source.Get(), buffer.data(), static_cast<::DWORD>(buffer.size()), &got, nullptr))
      return Fail(::GetLastError());
    if (got == 0) break;
    if (const ::DWORD code = target.Write(buffer.data(), got)) return Fail(code);
  }
  // A file copied onto itself is replaced while no handle of ours holds it.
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
