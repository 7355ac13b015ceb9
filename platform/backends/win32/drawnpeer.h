#pragma once
// Panels, pictures and paint boxes are windows of our own classes, drawn
// in WM_PAINT by their peer.

#include "backends/win32/peer.h"

namespace win32 {

// The window classes of the drawn controls (see WindowClassName); each is
// registered with Proc.
inline const wchar_t* const kPanelClass = L"Panel";
inline const wchar_t* const kImageClass = L"Image";
inline const wchar_t* const kPaintBoxClass = L"PaintBox";

class TDrawnPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  virtual void Paint(HDC dc, const RECT& client) = 0;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
};

}  // namespace win32
