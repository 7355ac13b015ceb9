#include "backends/win32/tabcontrol.h"

#include <string>

#include "forms/userinput.h"
#include "rtl/unicode.h"

namespace win32 {

void TTabControlPeer::Create(HWND form) {
  Make(WC_TABCONTROLW, L"", WS_TABSTOP | (static_cast<TTabControl&>(FControl).MultiLine() ? TCS_MULTILINE : 0), 0,
       form);
}

LRESULT TTabControlPeer::Notify(NMHDR* n) {
  if (n->code != TCN_SELCHANGE) return 0;
  auto& tabs = static_cast<TTabControl&>(FControl);
  // The layer decides: it takes the focus first, and a change an exit
  // handler stops is told back, putting the old tab back.
  userinput::SelectTab(tabs, TabCtrl_GetCurSel(FHwnd));
  return 0;
}

// ← and → choose the tab beside through the layer, as on every backend, so
// that a change it does not carry out never shows in the strip.
bool TTabControlPeer::KeyDown(HWND, WPARAM key) {
  if (key != VK_LEFT && key != VK_RIGHT) return false;
  userinput::StepTab(static_cast<TTabControl&>(FControl), key == VK_RIGHT);
  return true;
}

void TTabControlPeer::Apply(TChange what) {
  auto& tabs = static_cast<TTabControl&>(FControl);
  if (what == TChange::Tabs) {
    TabCtrl_DeleteAllItems(FHwnd);
    for (int i = 0; i < tabs.Tabs()->Count(); ++i) {
      std::wstring text = Utf8ToWide(tabs.Tabs()->Strings(i));
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text.data();
      ::SendMessageW(FHwnd, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    TabCtrl_SetCurSel(FHwnd, tabs.TabIndex());
    return;
  }
  if (what == TChange::TabIndex) {
    TabCtrl_SetCurSel(FHwnd, tabs.TabIndex());
    return;
  }
  if (what == TChange::Text) return;
  TWinPeer::Apply(what);
}

}  // namespace win32
