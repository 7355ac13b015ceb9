#include <windows.h>

#include "forms/appentry.h"
#include "rtl/cmdline.h"

// A windowed program linked with -municode starts here; the arguments come
// from the wide command line.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return program::WinMain(CommandLineArguments(0, nullptr)); }
