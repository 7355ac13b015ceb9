/*
 * Makes a path absolute through the wide Win32 call, returning it unchanged on failure.
 */
#include <windows.h>

#include <string>

#include "rtl/filenames.h"
#include "rtl/unicode.h"

AnsiString ExpandFileName(const AnsiString& path) {
  if (path.IsEmpty()) return path;
  const std::wstring wide = Utf8ToWide(path);
  const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD got = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  // n counts the terminating NUL but got does not, so got >= n means the result no longer fits.
  if (got == 0 || got >= n) return path;
  full.resize(got);
  return WideToUtf8(full);
}
