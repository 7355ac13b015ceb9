// On Windows the C runtime starts wWinMain; the program's entry function
// takes its arguments as UTF-8, like every other text of the program.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "rtl/unicode.h"
#include "shell/winmain.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(WideToUtf8(wide[i]).str());
  if (wide) ::LocalFree(wide);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return shell::WinMain(argc, argv.data());
}
