#pragma once
// <windows.h> and the common controls, for the backend's files. The form
// layer declares constants of names that <windows.h> defines as macros
// (MB_OK, RGB, TRANSPARENT), so its headers come first; and it has members
// named like two of the Win32 calls' macros, undefined here: the backend
// calls the wide functions by their own names.

#include "forms/forms.h"
#include "sys/sys.h"

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#undef MessageBox
#undef TextOut

#include <string>

namespace win32 {

// The name of one of the backend's window classes: the program's name with
// its first letter in upper case, then Kind ("Form" gives "SaveeditForm").
std::wstring WindowClassName(const wchar_t* kind);

}  // namespace win32
