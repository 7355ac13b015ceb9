#pragma once
// Internal to platform/sys: where the POSIX implementations leave their code.
#include "sys/sys.h"

namespace sys {
void SetLastError(DWORD code);
// Keeps the file layer's exception behind a failing CopyFileA, which
// CopyFileError() and CopyFileErrorText() give.
void SetCopyFileError(std::exception_ptr error);
}
