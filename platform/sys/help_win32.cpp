#include <windows.h>
#include <versionhelpers.h>

#include <string>

#include "rtl/unicode.h"
#include "sys/lasterror.h"

namespace sys {

namespace {

HelpViewer installedViewer = nullptr;

// Windows has shipped a viewer for .HLP files only up to XP; later systems
// have at most a stub that says so.
bool SystemHasHelpViewer() { return !::IsWindowsVistaOrGreater(); }

}  // namespace

void SetHelpViewer(HelpViewer viewer) { installedViewer = viewer; }

BOOL WinHelpA(HWND owner, const char* helpFile, DWORD command, uintptr_t data) {
  if (SystemHasHelpViewer() || !installedViewer) {
    if (!helpFile && command != HELP_QUIT) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return 0;
    }
    const std::wstring file = Utf8ToWide(helpFile ? helpFile : "");
    return ::WinHelpW(static_cast<::HWND>(owner), helpFile ? file.c_str() : nullptr, command, data);
  }
  if (command == HELP_QUIT) return 1;
  if (command != HELP_CONTEXT || !helpFile) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return installedViewer(owner, helpFile, static_cast<DWORD>(data));
}

}  // namespace sys
