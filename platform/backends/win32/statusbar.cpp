/*
 * Keeps the native status bar in step with the form layer's bar. A change of panels sets the parts
 * first and then the texts, since each text is cut to the width the control reports for its part.
 */
#include "backends/win32/statusbar.h"

#include <vector>

#include "rtl/unicode.h"

namespace win32 {

void TStatusBarPeer::Create(HWND form) {
  auto& bar = static_cast<TStatusBar&>(FControl);
  Make(STATUSCLASSNAMEW, L"", bar.SizeGrip() ? SBARS_SIZEGRIP : 0, 0, form);
}

void TStatusBarPeer::Apply(TChange what) {
  auto& bar = static_cast<TStatusBar&>(FControl);
  if (what == TChange::Panels) {
    std::vector<int> edges;
    int right = 0;
    for (int i = 0; i < bar.Panels()->Count(); ++i) {
      right += bar.Panels()->Items(i)->Width();
      // Right ends, not widths, and scaled from the running sum so that rounding does not add up:
      // widths 100 and 50 give Px(100) and Px(150).
      edges.push_back(Px(right));
    }
    // A bar without panels still gets one part; -1 takes it to the bar's right end.
    if (edges.empty()) edges.push_back(-1);
    ::SendMessageW(FHwnd, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    // Each text as it fits its part, in the bar's font: a long path loses
    // its middle, not its file name.
    HDC dc = ::GetDC(FHwnd);
    // A DC from GetDC starts with the system font, which would measure the texts wrongly.
    const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(FHwnd, WM_GETFONT, 0, 0)));
    for (int i = 0; i < bar.Panels()->Count(); ++i) {
      RECT part{};
      ::SendMessageW(FHwnd, SB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&part));
      const int room = part.right - part.left - 2 * ::GetSystemMetrics(SM_CXEDGE) - Px(4);
      const AnsiString shown = FitPanelText(bar.Panels()->Items(i)->Text(), [&](const AnsiString& t) {
        const std::wstring w = Utf8ToWide(t);
        SIZE size{};
        ::GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &size);
        return size.cx <= room;
      });
      ::SendMessageW(FHwnd, SB_SETTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(Utf8ToWide(shown).c_str()));
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(FHwnd, dc);
    return;
  }
  if (what == TChange::Bounds) {
    ::SendMessageW(FHwnd, WM_SIZE, 0, 0);  // the bar places itself along the bottom
    return;
  }
  if (what == TChange::Text) return;
  TWinPeer::Apply(what);
}

}  // namespace win32
