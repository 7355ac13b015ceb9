#pragma once
// Internal to platform/sys: where the POSIX implementations leave their code.
#include "sys/sys.h"

namespace sys {

void SetLastError(DWORD code);

#ifndef _WIN32
// The Windows error code that stands for an errno value (or one of the file
// layer's own codes of rtl/sysutils.h), as far as the callers of this
// namespace tell the codes apart; ERROR_GEN_FAILURE for the rest.
DWORD ErrorFromErrno(int error);
#endif

}  // namespace sys
