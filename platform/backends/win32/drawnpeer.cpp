/*
 * Routes the paint and mouse messages of the self-drawn windows to the peer registered for the
 * window, and leaves the rest to Windows.
 */
#include "backends/win32/drawnpeer.h"

#include "backends/win32/backend.h"
#include "forms/userinput.h"

namespace win32 {

LRESULT CALLBACK TDrawnPeer::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* peer = dynamic_cast<TDrawnPeer*>(Backend() ? Backend()->PeerOf(hwnd) : nullptr);
  switch (msg) {
    // Reports the background as erased to avoid flicker, so Paint has to fill the whole client
    // area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      RECT client;
      ::GetClientRect(hwnd, &client);
      if (peer) peer->Paint(dc, client);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    // A label on a drawn control sends this to get its parent's face into its own DC; see
    // TLabelPeer::PaintParentBehind.
    case WM_PRINTCLIENT: {
      RECT client;
      ::GetClientRect(hwnd, &client);
      if (peer) peer->Paint(reinterpret_cast<HDC>(wp), client);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (peer) userinput::Click(peer->Control());
      return 0;
    default: break;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace win32
