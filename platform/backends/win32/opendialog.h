#pragma once
// The open-file dialog: the system's own.

#include "backends/win32/winapi.h"
#include "forms/dialogs.h"

namespace win32 {

// Runs Dialog in the system's dialog over Owner. On OK stores the chosen
// path in its FileName and returns true; on cancel leaves it as it was.
bool RunOpenDialog(TOpenDialog& dialog, HWND owner);

}  // namespace win32
