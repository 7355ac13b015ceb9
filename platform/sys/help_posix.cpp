#include "sys/lasterror.h"

namespace sys {

namespace {
HelpViewer installedViewer = nullptr;
}

void SetHelpViewer(HelpViewer viewer) { installedViewer = viewer; }

// There is no system help viewer on Linux: the program's own shows the file.
BOOL WinHelpA(HWND owner, const char* helpFile, DWORD command, uintptr_t data) {
  if (command == HELP_QUIT) return 1;
  if (command != HELP_CONTEXT || !installedViewer || !helpFile) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return installedViewer(owner, helpFile, static_cast<DWORD>(data));
}

}  // namespace sys
