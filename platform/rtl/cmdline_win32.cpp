#include <windows.h>

#include <cstdlib>

#include "rtl/cmdline.h"
#include "rtl/unicode.h"

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(WideToUtf8(wide[i]).str());
  ::LocalFree(wide);
  return args;
}

namespace {
UINT consoleOutputCodePage = 0;
void RestoreConsole() { ::SetConsoleOutputCP(consoleOutputCodePage); }
}  // namespace

void UseUtf8Console() {
  if (consoleOutputCodePage != 0) return;
  consoleOutputCodePage = ::GetConsoleOutputCP();
  if (consoleOutputCodePage == 0 || consoleOutputCodePage == CP_UTF8) return;  // no console, or already so
  if (::SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreConsole);
}

namespace {
HANDLE StandardHandle(bool error) {
  const HANDLE h = ::GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  return h == INVALID_HANDLE_VALUE || ::GetFileType(h) == FILE_TYPE_UNKNOWN ? nullptr : h;
}
}  // namespace

bool HasStandardStream(bool error) { return StandardHandle(error) != nullptr; }

bool WriteStandardStream(bool error, std::string_view text) {
  const HANDLE h = StandardHandle(error);
  if (!h) return false;
  DWORD mode;
  if (::GetConsoleMode(h, &mode)) {
    const std::wstring wide = Utf8ToWide(AnsiString(text));
    DWORD written = 0;
    return ::WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
           written == wide.size();
  }
  while (!text.empty()) {
    DWORD written = 0;
    if (!::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) || written == 0) return false;
    text.remove_prefix(written);
  }
  return true;
}
