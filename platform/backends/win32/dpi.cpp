/*
 * Answers DPI questions through user32 functions looked up by name at run time, so that the
 * program also starts where user32.dll lacks them. Each lookup is done once and kept in a static;
 * a null result leads to the older call. SystemDpi and WindowDpi hold their answers between
 * ScreenPixelsPerInch and MaxPixelsPerInch.
 */
#include "backends/win32/dpi.h"

#include <algorithm>

namespace win32 {

namespace {

// F has to match the function's real signature and calling convention; the casts check nothing.
template <class F>
F User32(const char* name) {
  static HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(user32, name))) : nullptr;
}

int Held(int dpi) { return std::clamp(dpi, ScreenPixelsPerInch, MaxPixelsPerInch); }

int ScreenDpi() {
  HDC dc = ::GetDC(nullptr);
  const int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : ScreenPixelsPerInch;
  if (dc) ::ReleaseDC(nullptr, dc);
  return dpi;
}

}  // namespace

int SystemDpi() {
  static const auto forSystem = User32<UINT(WINAPI*)()>("GetDpiForSystem");
  return Held(forSystem ? static_cast<int>(forSystem()) : ScreenDpi());
}

int WindowDpi(HWND window) {
  static const auto forWindow = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  // GetDpiForWindow gives 0 for an invalid window, which then takes the system's DPI, as a null
  // one does.
  const int dpi = forWindow && window ? static_cast<int>(forWindow(window)) : 0;
  return dpi > 0 ? Held(dpi) : SystemDpi();
}

void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi) {
  static const auto forDpi = User32<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  if (!forDpi || !forDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi))) ::AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

}  // namespace win32
