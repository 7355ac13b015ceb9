#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sys/lasterror.h"

namespace sys {

DWORD GetModuleFileNameA(HANDLE module, char* fileName, DWORD size) {
  if (module || !fileName || size == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  const DWORD length = static_cast<DWORD>(n) < size ? static_cast<DWORD>(n) : size - 1;
  std::memcpy(fileName, path, length);
  fileName[length] = '\0';
  SetLastError(ERROR_SUCCESS);
  return length;
}

}  // namespace sys
