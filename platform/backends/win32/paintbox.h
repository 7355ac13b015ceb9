#pragma once
// A paint box draws into a bitmap of its own size; the window shows that
// bitmap, so drawing a frame never flickers.

#include <cstdint>
#include <memory>
#include <utility>

#include "backends/win32/dib.h"
#include "backends/win32/drawnpeer.h"

namespace win32 {

class TPaintBoxPeer : public TDrawnPeer, public TCanvasPeer {
public:
  // Control is a TPaintBox; its canvas draws through this peer from now on.
  explicit TPaintBoxPeer(TControl& control);
  ~TPaintBoxPeer() override;
  void Create(HWND form) override;
  void Paint(HDC dc, const RECT& client) override;
  void Apply(TChange what) override;

  void CopyRect(const TRect& dest, const TBitmap& source, const TRect& src) override;
  void TextOut(int x, int y, const AnsiString& text, const TFont& font, const TBrush& brush, int bkMode) override;
  void FillRect(const TRect& rect, const TBrush& brush) override;

private:
  void ResizeBuffer();
  HDC FMemDC = nullptr;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
  std::pair<const TBitmap*, std::unique_ptr<TDib>> FSourceDib;
  uint64_t FSourceStamp = 0;
  TRect FSourcePart{};
};

}  // namespace win32
