/*
 * Gets a module's path from Windows in UTF-16 and returns it as UTF-8, cut to the caller's buffer.
 */
#include <windows.h>

#include <cstring>
#include <string>

#include "rtl/unicode.h"
#include "sys/sys.h"

namespace sys {

DWORD GetModuleFileNameA(HANDLE module, char* fileName, DWORD size) {
  if (!fileName || size == 0) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::wstring path(32768, L'\0');
  const DWORD n = ::GetModuleFileNameW(static_cast<HMODULE>(module), path.data(), static_cast<DWORD>(path.size()));
  // The error code stays as the wide call set it.
  if (n == 0) return 0;
  path.resize(n);
  const AnsiString utf8 = WideToUtf8(path);
  // Counts UTF-8 bytes, which can outnumber the UTF-16 units in n.
  const DWORD length = static_cast<DWORD>(utf8.Length()) < size ? static_cast<DWORD>(utf8.Length()) : size - 1;
  std::memcpy(fileName, utf8.c_str(), length);
  fileName[length] = '\0';
  ::SetLastError(ERROR_SUCCESS);
  return length;
}

}  // namespace sys
