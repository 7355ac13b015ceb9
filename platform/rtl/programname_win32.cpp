/*
 * Asks Windows for the running executable's path and returns it as UTF-8.
 */
#include <windows.h>

#include <string>

#include "rtl/programname.h"
#include "rtl/unicode.h"

AnsiString ExecutablePath() {
  std::wstring path(32768, L'\0');
  const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A result that fills the buffer means truncation.
  if (n == 0 || n >= path.size()) return AnsiString();
  path.resize(n);
  return WideToUtf8(path);
}
