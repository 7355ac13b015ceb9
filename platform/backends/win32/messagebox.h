#pragma once
// The message box: the system's own.

#include "backends/win32/winapi.h"

namespace win32 {

// Shows a message box over Owner (over no window while Owner is hidden) and
// returns the button pressed (IDOK, IDYES, IDNO, IDCANCEL).
int RunMessageBox(HWND owner, const AnsiString& text, const AnsiString& caption, unsigned flags);

}  // namespace win32
