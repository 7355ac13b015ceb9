#include "backends/win32/listbox.h"

#include <vector>

#include "forms/userinput.h"
#include "rtl/unicode.h"

namespace win32 {

void TListBoxPeer::Create(HWND form) {
  Make(L"LISTBOX", L"", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
       WS_EX_CLIENTEDGE, form);
  if (FHwnd) FillItems();
}

// A line chosen by a click or an arrow key; the program's own choice
// (LB_SETCURSEL) sends no notification.
void TListBoxPeer::Command(WORD code) {
  if (code != LBN_SELCHANGE) return;
  const auto chosen = ::SendMessageW(FHwnd, LB_GETCURSEL, 0, 0);
  userinput::SelectItem(static_cast<TListBox&>(FControl), chosen == LB_ERR ? -1 : static_cast<int>(chosen));
}

void TListBoxPeer::FillItems() {
  auto& list = static_cast<TListBox&>(FControl);
  ::SendMessageW(FHwnd, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(FHwnd, LB_RESETCONTENT, 0, 0);
  for (const AnsiString& item : list.Items()->Items())
    ::SendMessageW(FHwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(item).c_str()));
  ::SendMessageW(FHwnd, LB_SETCURSEL, static_cast<WPARAM>(list.ItemIndex()), 0);
  ::SendMessageW(FHwnd, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(FHwnd, nullptr, TRUE);
}

// The list box counts its stops in quarters of its font's average
// character width, as the system measures it (the alphabet's width over
// 52, rounded), and converts them when they are set: after each font.
void TListBoxPeer::SetTabStops() {
  HDC dc = ::GetDC(FHwnd);
  HGDIOBJ old = ::SelectObject(dc, Font());
  static const wchar_t alphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size{};
  ::GetTextExtentPoint32W(dc, alphabet, 52, &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(FHwnd, dc);
  const int average = (size.cx / 26 + 1) / 2;
  if (average <= 0) return;
  int stop = ::MulDiv(Px(static_cast<TListBox&>(FControl).TabWidth()), 4, average);
  ::SendMessageW(FHwnd, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  ::InvalidateRect(FHwnd, nullptr, TRUE);
}

void TListBoxPeer::Apply(TChange what) {
  auto& list = static_cast<TListBox&>(FControl);
  switch (what) {
    case TChange::Items: FillItems(); break;
    case TChange::ItemIndex: ::SendMessageW(FHwnd, LB_SETCURSEL, static_cast<WPARAM>(list.ItemIndex()), 0); break;
    case TChange::Appearance: SetTabStops(); break;
    case TChange::Font:
      TWinPeer::Apply(what);
      SetTabStops();
      break;
    case TChange::Text: break;
    default: TWinPeer::Apply(what); break;
  }
}

}  // namespace win32
