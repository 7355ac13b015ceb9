#include "backends/win32/radiogroup.h"

#include <algorithm>
#include <utility>

#include "backends/win32/backend.h"
#include "forms/userinput.h"
#include "rtl/unicode.h"

namespace win32 {

void TRadioGroupPeer::Create(HWND form) {
  FForm = form;
  Make(L"BUTTON", Utf8ToWide(FControl.Text()), BS_GROUPBOX, 0, form);
}

// The focus stays on the item that has it (the one just clicked).
void TRadioGroupPeer::SetFocus() {
  if (!FHwnd || std::find(FExtra.begin(), FExtra.end(), ::GetFocus()) != FExtra.end()) return;
  TWinPeer::SetFocus();
}

// The arrow keys choose the next or previous item, as in a dialog.
bool TRadioGroupPeer::KeyDown(HWND item, WPARAM key) {
  const auto it = std::find(FExtra.begin(), FExtra.end(), item);
  if (it == FExtra.end()) return false;
  const int count = static_cast<int>(FExtra.size());
  const int at = static_cast<int>(it - FExtra.begin());
  int next;
  if (key == VK_RIGHT || key == VK_DOWN) next = (at + 1) % count;
  else if (key == VK_LEFT || key == VK_UP) next = (at - 1 + count) % count;
  else return false;
  Choose(next);
  return true;
}

// The buttons do not check themselves: the chosen one is checked here first,
// as the user's choice shows on the screen, and then the layer hears of it
// (and puts the old check back if it does not take the choice).
void TRadioGroupPeer::Choose(int item) {
  Check(item);
  userinput::SelectRadio(static_cast<TRadioGroup&>(FControl), item);
}

void TRadioGroupPeer::Check(int item) {
  for (std::size_t i = 0; i < FExtra.size(); ++i)
    ::SendMessageW(FExtra[i], BM_SETCHECK, static_cast<int>(i) == item ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The group box draws only its frame and caption; the space between the
// items is the form's face colour.
bool TRadioGroupPeer::EraseBackground(HWND hwnd, HDC dc) {
  if (hwnd != FHwnd) return false;
  RECT r;
  ::GetClientRect(hwnd, &r);
  ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  return true;
}

void TRadioGroupPeer::ItemCommand(HWND item, WORD code) {
  if (code != BN_CLICKED) return;
  const auto it = std::find(FExtra.begin(), FExtra.end(), item);
  if (it != FExtra.end()) Choose(static_cast<int>(it - FExtra.begin()));
}

void TRadioGroupPeer::Apply(TChange what) {
  auto& g = static_cast<TRadioGroup&>(FControl);
  if (what == TChange::Items) {
    for (HWND h : FExtra) {
      Backend()->Peers.erase(h);
      ::DestroyWindow(h);
    }
    FExtra.clear();
    for (int i = 0; i < g.Items()->Count(); ++i) {
      HWND h = ::CreateWindowExW(0, L"BUTTON", Utf8ToWide(g.Items()->Strings(i)).c_str(),
                                 WS_CHILD | WS_CLIPSIBLINGS | BS_RADIOBUTTON | (i == 0 ? WS_TABSTOP : 0), 0, 0, 1, 1,
                                 FForm, nullptr, ::GetModuleHandleW(nullptr), nullptr);
      Backend()->Peers[h] = this;
      ::SetWindowSubclass(h, ChildProc, 1, reinterpret_cast<DWORD_PTR>(this));
      FExtra.push_back(h);
    }
    Arrange();
    Changed(TChange::Font);
    Changed(TChange::Visible);
    Changed(TChange::Enabled);
    Changed(TChange::ItemIndex);
    return;
  }
  if (what == TChange::ItemIndex) {
    Check(g.ItemIndex());
    // Within the group the focus follows the chosen item.
    if (g.ItemIndex() >= 0 && static_cast<std::size_t>(g.ItemIndex()) < FExtra.size() &&
        std::find(FExtra.begin(), FExtra.end(), ::GetFocus()) != FExtra.end())
      ::SetFocus(FExtra[static_cast<std::size_t>(g.ItemIndex())]);
    return;
  }
  TWinPeer::Apply(what);
  if (what == TChange::Bounds || what == TChange::Font) Arrange();
}

HWND TRadioGroupPeer::FocusWindow() const {
  auto& g = static_cast<TRadioGroup&>(FControl);
  if (FExtra.empty()) return FHwnd;
  return FExtra[static_cast<std::size_t>(g.ItemIndex() >= 0 ? g.ItemIndex() : 0)];
}

void TRadioGroupPeer::Arrange() {
  auto& g = static_cast<TRadioGroup&>(FControl);
  const int count = static_cast<int>(FExtra.size());
  if (count == 0) return;
  const int columns = std::max(1, g.Columns());
  const int perColumn = (count + columns - 1) / columns;
  const int textHeight = std::as_const(g).Font().PixelHeight();
  const int buttonWidth = (g.Width() - 10) / columns;
  const int inner = g.Height() - textHeight - 5;
  const int buttonHeight = inner / perColumn;
  const int topMargin = textHeight + 1 + (inner % perColumn) / 2;
  const RECT r = FormRect();
  for (int i = 0; i < count; ++i)
    ::SetWindowPos(FExtra[static_cast<std::size_t>(i)], HWND_TOP, r.left + (i / perColumn) * buttonWidth + 8,
                   r.top + (i % perColumn) * buttonHeight + topMargin, buttonWidth, buttonHeight, SWP_NOACTIVATE);
}

}  // namespace win32
