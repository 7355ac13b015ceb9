#pragma once
// The program's own help viewer on Windows systems that have none for .HLP
// files: the help page laid out as on every backend, drawn with GDI in a
// window with a scroll bar and a 閉じる button. One viewer at a time; a
// second request shows the page again in the open one.

#include "rtl/ansistring.h"

namespace win32 {

// Shows File at the anchor named after Context, the window centred over
// Owner (an HWND; null for the screen's centre). A file that cannot be read
// is reported in a message box naming it, and false is returned.
bool ShowHelpWindow(void* owner, const AnsiString& file, unsigned context);

// Shows File at topic Context: in the system's viewer where the system has
// one for .HLP files, else in ours.
bool ShowHelp(void* owner, const AnsiString& file, unsigned context);

}  // namespace win32
