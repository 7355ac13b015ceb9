/*
 * Shows UTF-8 text in the system's wide-character box; MB_TASKMODAL blocks the thread's other
 * top-level windows even without an owner.
 */
#include "backends/win32/messagebox.h"

#include "rtl/unicode.h"

namespace win32 {

int RunMessageBox(HWND owner, const AnsiString& text, const AnsiString& caption, unsigned flags) {
  if (owner && !::IsWindowVisible(owner)) owner = nullptr;
  return ::MessageBoxW(owner, Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), flags | MB_TASKMODAL);
}

}  // namespace win32
