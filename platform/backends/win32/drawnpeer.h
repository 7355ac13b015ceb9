#pragma once
// Panels, pictures and paint boxes are windows of our own classes, drawn
// in WM_PAINT by their peer.

#include "backends/win32/peer.h"

namespace win32 {

// The window classes of the drawn controls; each is registered with Proc.
inline const wchar_t* const kPanelClass = L"SaveeditPanel";
inline const wchar_t* const kImageClass = L"SaveeditImage";
inline const wchar_t* const kPaintBoxClass = L"SaveeditPaintBox";

class TDrawnPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  virtual void Paint(HDC dc, const RECT& client) = 0;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
};

}  // namespace win32
