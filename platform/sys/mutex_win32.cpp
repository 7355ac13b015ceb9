/*
 * Passes the named-mutex calls to the wide Windows API, converting the name from UTF-8.
 */
#include <windows.h>

#include <string>

#include "rtl/unicode.h"
#include "sys/sys.h"

namespace sys {

HANDLE OpenMutexA(DWORD desiredAccess, BOOL inheritHandle, const char* name) {
  const std::wstring wide = Utf8ToWide(name ? name : "");
  return ::OpenMutexW(desiredAccess, inheritHandle, name ? wide.c_str() : nullptr);
}

HANDLE CreateMutexA(void* securityAttributes, BOOL initialOwner, const char* name) {
  // Converted before the error code is cleared, so the conversion cannot leave a code behind.
  const std::wstring wide = Utf8ToWide(name ? name : "");
  // Only ERROR_ALREADY_EXISTS may be left after a successful call.
  ::SetLastError(ERROR_SUCCESS);
  // A null name stays null, which makes an unnamed mutex.
  return ::CreateMutexW(static_cast<LPSECURITY_ATTRIBUTES>(securityAttributes), initialOwner,
                        name ? wide.c_str() : nullptr);
}

BOOL CloseHandle(HANDLE handle) { return ::CloseHandle(handle); }

}  // namespace sys
