#pragma once
// Internal to platform/sys: where the POSIX implementations leave their code.
#include "sys/sys.h"

namespace sys {
void SetLastError(DWORD code);
}
