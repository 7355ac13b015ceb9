#pragma once
// Dots per inch on Windows. The program declares itself aware of each
// monitor's DPI (its manifest): Windows then leaves the drawing to it, and
// the backend draws every window at the DPI of the monitor it is on,
// through the calls of Windows 10 where the system has them and at the
// screen's one DPI elsewhere.

#include "backends/win32/winapi.h"

namespace win32 {

// The DPI of the primary monitor, what a new window starts at.
int SystemDpi();
// The DPI of Window's monitor.
int WindowDpi(HWND window);
// AdjustWindowRectEx for a window of that DPI.
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi);

}  // namespace win32
