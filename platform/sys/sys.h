#pragma once
// The operating-system calls the program makes, under their familiar names.
// Texts are UTF-8. On Windows each call converts to UTF-16 and calls the wide
// API; on Linux each is built from POSIX calls.

#include <cstdint>

namespace sys {

using HANDLE = void*;
using HWND = void*;
using DWORD = uint32_t;
using BOOL = int;

// <windows.h> defines these names as macros; the Windows sources of this
// layer include both, so the macros are set aside while they are declared.
// A constant added here must be added to both lists.
#pragma push_macro("ERROR_SUCCESS")
#pragma push_macro("ERROR_FILE_NOT_FOUND")
#pragma push_macro("ERROR_ACCESS_DENIED")
#pragma push_macro("ERROR_ALREADY_EXISTS")
#pragma push_macro("MUTEX_ALL_ACCESS")
#undef ERROR_SUCCESS
#undef ERROR_FILE_NOT_FOUND
#undef ERROR_ACCESS_DENIED
#undef ERROR_ALREADY_EXISTS
#undef MUTEX_ALL_ACCESS
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD MUTEX_ALL_ACCESS = 0x1F0001;
#pragma pop_macro("ERROR_SUCCESS")
#pragma pop_macro("ERROR_FILE_NOT_FOUND")
#pragma pop_macro("ERROR_ACCESS_DENIED")
#pragma pop_macro("ERROR_ALREADY_EXISTS")
#pragma pop_macro("MUTEX_ALL_ACCESS")

// The error code left by the last failing call of this namespace.
DWORD GetLastError();

// Named mutexes. CreateMutexA both creates and tests: when a mutex of that
// name already exists it still returns a handle and GetLastError() gives
// ERROR_ALREADY_EXISTS. OpenMutexA returns nullptr when none exists.
HANDLE OpenMutexA(DWORD desiredAccess, BOOL inheritHandle, const char* name);
HANDLE CreateMutexA(void* securityAttributes, BOOL initialOwner, const char* name);
BOOL CloseHandle(HANDLE handle);

// Copies a file, replacing an existing destination unless FailIfExists.
// The copy is made safely: a copy that fails part-way leaves the destination
// as it was. The destination gets the source's mode.
BOOL CopyFileA(const char* existingFileName, const char* newFileName, BOOL failIfExists);
BOOL DeleteFileA(const char* fileName);

}  // namespace sys
