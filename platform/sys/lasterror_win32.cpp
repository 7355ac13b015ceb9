/*
 * Forwards both calls to Windows' own per-thread error code.
 */
#include <windows.h>

#include "sys/lasterror.h"

namespace sys {

DWORD GetLastError() { return ::GetLastError(); }
void SetLastError(DWORD code) { ::SetLastError(code); }

}  // namespace sys
