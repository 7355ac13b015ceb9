/*
 * Converts a bitmap's colours to 32-bit DIB words once, so that parts of it can be copied to a
 * device context repeatedly.
 */
#include "backends/win32/dib.h"

namespace win32 {

TDib::TDib(const TBitmap& b) : pixels(b.Pixels().size()) {
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = b.Width();
  // A negative height marks the rows as top-down, so the first pixel is the top left one.
  info.bmiHeader.biHeight = -b.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const TColor c = b.Pixels()[i];
    // Red sits in the low byte of a TColor but in the third byte of a DIB word: 0x0000FF becomes
    // 0xFF0000.
    pixels[i] = uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | uint32_t(GetBValue(c));
  }
}

// With FullHeight 100, SY 10 and H 30, the source row passed is 100 - 10 - 30 = 60.
void TDib::Draw(HDC dc, int x, int y, int sx, int sy, int w, int h, int fullHeight) const {
  // SetDIBitsToDevice counts source rows from the bottom even for top-down DIBs.
  ::SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(w), static_cast<DWORD>(h), sx, fullHeight - sy - h, 0,
                      static_cast<UINT>(fullHeight), pixels.data(), &info, DIB_RGB_COLORS);
}

}  // namespace win32
