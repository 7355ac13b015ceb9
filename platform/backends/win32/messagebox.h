#pragma once
// The message box, the system's own, and the program's own questions.

#include "backends/win32/winapi.h"

namespace win32 {

// Shows a message box over Owner (over no window while Owner is hidden) and
// returns the button pressed (IDOK, IDYES, IDNO, IDCANCEL).
int RunMessageBox(HWND owner, const AnsiString& text, const AnsiString& caption, unsigned flags);

// Asks Question in a dialog box of ours, its buttons named by the question
// (the system's message box names its own): centred over Owner at its DPI,
// the focus on the default button; Escape and the close box answer the
// cancel button. The index of the button chosen.
std::size_t RunQuestion(HWND owner, const TQuestion& question);

}  // namespace win32
