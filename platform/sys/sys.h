#pragma once
// The operating-system calls the program makes, under their familiar names.
// Texts are UTF-8. On Windows each call converts to UTF-16 and calls the wide
// API; on Linux each is built from POSIX calls.

#include <cstdint>

#include "rtl/ansistring.h"

// <windows.h> defines most of the names below as macros. The Windows sources
// of this layer include both, so the macros are set aside while this header
// declares the names and put back at its end. A name added below that
// <windows.h> also defines must be added to both lists.
#pragma push_macro("ERROR_SUCCESS")
#pragma push_macro("ERROR_FILE_NOT_FOUND")
#pragma push_macro("ERROR_ACCESS_DENIED")
#pragma push_macro("ERROR_GEN_FAILURE")
#pragma push_macro("ERROR_ALREADY_EXISTS")
#pragma push_macro("MUTEX_ALL_ACCESS")
#pragma push_macro("TRANSPARENT")
#pragma push_macro("OPAQUE")
#undef ERROR_SUCCESS
#undef ERROR_FILE_NOT_FOUND
#undef ERROR_ACCESS_DENIED
#undef ERROR_GEN_FAILURE
#undef ERROR_ALREADY_EXISTS
#undef MUTEX_ALL_ACCESS
#undef TRANSPARENT
#undef OPAQUE

namespace sys {

using HANDLE = void*;
using DWORD = uint32_t;
using BOOL = int;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD MUTEX_ALL_ACCESS = 0x1F0001;

// The error code left by the last failing call of this namespace.
DWORD GetLastError();

// Named mutexes. CreateMutexA both creates and tests: when a mutex of that
// name already exists it still returns a handle and GetLastError() gives
// ERROR_ALREADY_EXISTS. OpenMutexA returns nullptr when none exists.
HANDLE OpenMutexA(DWORD desiredAccess, BOOL inheritHandle, const char* name);
HANDLE CreateMutexA(void* securityAttributes, BOOL initialOwner, const char* name);
BOOL CloseHandle(HANDLE handle);

}  // namespace sys

namespace sys {

// Text background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// A drawing surface as the GDI calls see it. The canvases of the form layer
// are device contexts; on Windows they hold the real one.
struct DeviceContext {
  virtual ~DeviceContext() = default;
  virtual int SetBkMode(int mode) = 0;
};
using HDC = DeviceContext*;

// Sets how text is drawn over the background; returns the previous mode,
// or 0 for a null context.
int SetBkMode(HDC dc, int mode);

// The full path of the running executable (Module must be nullptr), cut to
// fit Size bytes with its terminating zero. Returns the length copied, or 0.
DWORD GetModuleFileNameA(HANDLE module, char* fileName, DWORD size);

}  // namespace sys

#pragma pop_macro("ERROR_SUCCESS")
#pragma pop_macro("ERROR_FILE_NOT_FOUND")
#pragma pop_macro("ERROR_ACCESS_DENIED")
#pragma pop_macro("ERROR_GEN_FAILURE")
#pragma pop_macro("ERROR_ALREADY_EXISTS")
#pragma pop_macro("MUTEX_ALL_ACCESS")
#pragma pop_macro("TRANSPARENT")
#pragma pop_macro("OPAQUE")
