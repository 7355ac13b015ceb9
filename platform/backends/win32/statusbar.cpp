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
      edges.push_back(Px(right));
    }
    if (edges.empty()) edges.push_back(-1);
    ::SendMessageW(FHwnd, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    for (int i = 0; i < bar.Panels()->Count(); ++i)
      ::SendMessageW(FHwnd, SB_SETTEXTW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(Utf8ToWide(bar.Panels()->Items(i)->Text()).c_str()));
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
