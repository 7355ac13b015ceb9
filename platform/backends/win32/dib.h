#pragma once
// A TBitmap as a 32-bit top-down DIB, for drawing with SetDIBitsToDevice.

#include <cstdint>
#include <vector>

#include "backends/win32/winapi.h"

namespace win32 {

struct TDib {
  BITMAPINFO info{};
  std::vector<uint32_t> pixels;
  explicit TDib(const TBitmap& b);
  // Draws the W x H pixels at (SX, SY) of a bitmap FullHeight high at (X, Y).
  void Draw(HDC dc, int x, int y, int sx, int sy, int w, int h, int fullHeight) const;
};

}  // namespace win32
