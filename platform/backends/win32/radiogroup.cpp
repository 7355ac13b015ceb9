#include "backends/win32/radiogroup.h"

#include <algorithm>
#include <utility>

#include "backends/win32/backend.h"
#include "forms/userinput.h"
#include "rtl/unicode.h"

namespace win32 {

// The items first: a window made later lies below the earlier ones, and the
// group box, which fills its face, must lie below its items.
void TRadioGroupPeer::Create(HWND form) {
  FForm = form;
  MakeItems();
  Make(L"BUTTON", Utf8ToWide(FControl.Text()), BS_GROUPBOX, 0, form);
}

void TRadioGroupPeer::MakeItems() {
  auto& g = static_cast<TRadioGroup&>(FControl);
  const std::vector<RECT> places = ItemRects();
  DWORD state = 0;
  if (g.Showing()) state |= WS_VISIBLE;
  if (!g.EffectivelyEnabled()) state |= WS_DISABLED;
  for (int i = 0; i < g.Items()->Count(); ++i) {
    const RECT& r = places[static_cast<std::size_t>(i)];
    HWND h = ::CreateWindowExW(0, L"BUTTON", Utf8ToWide(g.Items()->Strings(i)).c_str(),
                               WS_CHILD | WS_CLIPSIBLINGS | BS_RADIOBUTTON | state | (i == 0 ? WS_TABSTOP : 0), r.left,
                               r.top, r.right - r.left, r.bottom - r.top, FForm, nullptr, ::GetModuleHandleW(nullptr),
                               nullptr);
    ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    if (i == g.ItemIndex()) ::SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
    Backend()->Peers[h] = this;
    ::SetWindowSubclass(h, ChildProc, 1, reinterpret_cast<DWORD_PTR>(this));
    FExtra.push_back(h);
  }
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
  userinput::SelectItem(static_cast<TRadioGroup&>(FControl), item);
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
    MakeItems();
    Arrange();  // over the group box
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

// The items' places, in the layouts' units as the classic group lays them
// out, then in the pixels of the form's DPI.
std::vector<RECT> TRadioGroupPeer::ItemRects() const {
  auto& g = static_cast<TRadioGroup&>(FControl);
  std::vector<RECT> places;
  const int count = g.Items()->Count();
  if (count == 0) return places;
  const int columns = std::max(1, g.Columns());
  const int perColumn = (count + columns - 1) / columns;
  const int textHeight = std::as_const(g).Font().PixelHeight();
  const int buttonWidth = (g.Width() - 10) / columns;
  const int inner = g.Height() - textHeight - 5;
  const int buttonHeight = inner / perColumn;
  const int topMargin = textHeight + 1 + (inner % perColumn) / 2;
  int left = g.Left(), top = g.Top();
  for (const TControl* p = g.Parent(); p && p->Parent(); p = p->Parent()) {
    left += p->Left();
    top += p->Top();
  }
  for (int i = 0; i < count; ++i) {
    const int x = left + (i / perColumn) * buttonWidth + 8, y = top + (i % perColumn) * buttonHeight + topMargin;
    const TRect r = ScaleRectToPPI(TRect{x, y, x + buttonWidth, y + buttonHeight}, PPI());
    places.push_back(RECT{r.Left, r.Top, r.Right, r.Bottom});
  }
  return places;
}

void TRadioGroupPeer::Arrange() {
  const std::vector<RECT> places = ItemRects();
  for (std::size_t i = 0; i < FExtra.size() && i < places.size(); ++i)
    ::SetWindowPos(FExtra[i], HWND_TOP, places[i].left, places[i].top, places[i].right - places[i].left,
                   places[i].bottom - places[i].top, SWP_NOACTIVATE);
}

}  // namespace win32
