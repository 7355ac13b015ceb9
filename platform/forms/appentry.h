#pragma once
// The program's entry function, which the program defines. The process's
// own entry (main, or wWinMain on Windows) is the platform's, in the library
// platform_appentry that only the program links: it reads the command line
// as UTF-8, calls WinMain with the arguments after the program's name, and
// ends the process with what WinMain returns.

#include <string>
#include <vector>

// In a namespace of its own: <windows.h> declares a C function WinMain of
// other arguments.
namespace program {
int WinMain(const std::vector<std::string>& arguments);
}
