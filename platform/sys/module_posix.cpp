/*
 * Copies the executable's path into the caller's buffer, cut to fit, and leaves a result code.
 */
#include <cstring>

#include "rtl/programname.h"
#include "sys/lasterror.h"

namespace sys {

DWORD GetModuleFileNameA(HANDLE module, char* fileName, DWORD size) {
  if (module || !fileName || size == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  const AnsiString path = ExecutablePath();
  if (path.IsEmpty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  const DWORD n = static_cast<DWORD>(path.Length());
  // Leaves room for the zero: a 10-byte path with size 4 gives length 3.
  const DWORD length = n < size ? n : size - 1;
  std::memcpy(fileName, path.c_str(), length);
  fileName[length] = '\0';
  SetLastError(ERROR_SUCCESS);
  return length;
}

}  // namespace sys
