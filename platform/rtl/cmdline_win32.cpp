/*
 * Reads the arguments as UTF-8 from the wide command line and switches the console's output to
 * UTF-8 until exit.
 */
#include <windows.h>

#include <cstdlib>

#include "rtl/cmdline.h"
#include "rtl/unicode.h"

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // If the wide split fails, the narrow arguments are returned unconverted.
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
  // A second call must not overwrite the saved code page with UTF-8, or exit would restore the
  // wrong one.
  if (consoleOutputCodePage != 0) return;
  consoleOutputCodePage = ::GetConsoleOutputCP();
  if (consoleOutputCodePage == 0 || consoleOutputCodePage == CP_UTF8) return;  // no console, or already so
  if (::SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreConsole);
}
