#pragma once
// The program's entry function: one running copy, the editor window as the
// main window, the message loop, and the report of errors that escape it.
// Always returns 0 once a window system is there; without one it says why
// on the standard error and returns 1.

int WinMain(int argc, char** argv);
