#include "backends/win32/opendialog.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "rtl/unicode.h"

#include <commdlg.h>

namespace win32 {

bool RunOpenDialog(TOpenDialog& dialog, HWND owner) {
  // "description\0pattern;pattern\0...\0\0"
  std::wstring filter;
  for (const auto& f : dialog.Filters()) {
    filter += Utf8ToWide(f.Description);
    filter += L'\0';
    for (std::size_t i = 0; i < f.Patterns.size(); ++i) {
      if (i) filter += L';';
      filter += Utf8ToWide(f.Patterns[i]);
    }
    filter += L'\0';
  }
  filter += L'\0';
  std::wstring file = Utf8ToWide(dialog.FileName());
  file.resize(std::max<std::size_t>(file.size() + 1, 32768), L'\0');
  const std::wstring initialDir = Utf8ToWide(dialog.InitialDir());
  const std::wstring title = Utf8ToWide(dialog.Title());
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.size() > 1 ? filter.c_str() : nullptr;
  ofn.nFilterIndex = static_cast<DWORD>(std::max(1, dialog.FilterIndex()));
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  // A typed name that does not exist is not refused here: the editor's load
  // says why, as on every backend.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // The dialog's library is loaded when the dialog is first asked for, not
  // at every start of the program, before its window.
  static const auto open = [] {
    HMODULE dialogs = ::LoadLibraryW(L"comdlg32.dll");
    return dialogs ? reinterpret_cast<BOOL(WINAPI*)(OPENFILENAMEW*)>(
                         reinterpret_cast<void*>(::GetProcAddress(dialogs, "GetOpenFileNameW")))
                   : nullptr;
  }();
  if (!open || !open(&ofn)) return false;
  file.resize(std::wcslen(file.c_str()));
  dialog.SetFileName(WideToUtf8(file));
  return true;
}

}  // namespace win32
