#pragma once
// The program's entry function: one running copy, the editor window as the
// main window, the message loop, and the report of errors that escape it.
// Always returns 0 once a window system is there; without one it says why
// on the standard error and returns 1.

// In a namespace of its own: <windows.h> declares a C function of the same
// name, which the Windows start-up code calls through wWinMain.
namespace shell {
int WinMain(int argc, char** argv);
}
