#pragma once
// Internal to platform/sys: where the POSIX implementations leave their code.
#include "sys/sys.h"

namespace sys {
void SetLastError(DWORD code);
// Keeps the text CopyFileErrorText() gives.
void SetCopyFileErrorText(const AnsiString& text);
}
