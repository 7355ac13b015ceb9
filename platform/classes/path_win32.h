#pragma once
// Internal to the platform layer on Windows: the system's side of paths
// (path.h), and what the other concerns of the file layer take from it.

#include <windows.h>

#include <string>

namespace osfile {

inline bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The path a handle really refers to, as the file functions take it; "" when
// the system cannot tell.
std::wstring FinalPath(HANDLE file);

}  // namespace osfile
