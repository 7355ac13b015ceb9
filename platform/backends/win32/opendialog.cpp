#include "backends/win32/opendialog.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "rtl/unicode.h"

#include <commdlg.h>

namespace win32 {

namespace {

// Once the dialog is laid out it is centred over its owner, as the message
// boxes are (the system puts it at the owner's top left corner). The hook's
// window is a child of the dialog's.
UINT_PTR CALLBACK CentreOverOwner(HWND hook, UINT msg, WPARAM, LPARAM lp) {
  if (msg != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lp)->code != CDN_INITDONE) return 0;
  HWND box = ::GetParent(hook);
  HWND owner = ::GetWindow(box, GW_OWNER);
  RECT r{}, over{};
  ::GetWindowRect(box, &r);
  if (!owner || !::IsWindowVisible(owner) || !::GetWindowRect(owner, &over)) return 0;
  RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const TRect at = CentredOver(TRect{over.left, over.top, over.right, over.bottom}, r.right - r.left, r.bottom - r.top,
                               TRect{work.left, work.top, work.right, work.bottom});
  ::SetWindowPos(box, nullptr, at.Left, at.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

}  // namespace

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
  const std::wstring title = Utf8ToWide(dialog.Title().IsEmpty() ? AnsiString(TOpenDialog::DefaultTitle) : dialog.Title());
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.size() > 1 ? filter.c_str() : nullptr;
  ofn.nFilterIndex = static_cast<DWORD>(std::max(1, dialog.FilterIndex()));
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  ofn.lpstrTitle = title.c_str();
  // A typed name that does not exist is not refused here: the editor's load
  // says why, as on every backend.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK | OFN_ENABLESIZING;
  ofn.lpfnHook = &CentreOverOwner;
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
