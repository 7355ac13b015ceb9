#include "backends/win32/peer.h"

#include <utility>

#include "backends/win32/backend.h"
#include "backends/win32/formpeer.h"
#include "forms/userinput.h"
#include "rtl/saturate.h"
#include "rtl/unicode.h"

namespace win32 {

std::wstring WindowText(HWND hwnd) {
  const int n = ::GetWindowTextLengthW(hwnd);
  // The extra character takes the terminating null that GetWindowTextW writes; the resize below
  // cuts it off again.
  std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
  ::GetWindowTextW(hwnd, w.data(), n + 1);
  w.resize(static_cast<std::size_t>(n));
  return w;
}

COLORREF Resolve(TColor c) {
  // A set top bit marks a system colour whose low byte is the GetSysColor index: 0x8000000F asks
  // for index 15. Otherwise the low 24 bits are the colour itself.
  if (c & 0x80000000u) return ::GetSysColor(static_cast<int>(c & 0xFF));
  return static_cast<COLORREF>(c & 0xFFFFFF);
}

TWinPeer::~TWinPeer() {
  if (!FHwnd && GetParentForm(FControl) && GetParentForm(FControl) != &FControl)
    if (auto* form = dynamic_cast<TFormPeer*>(GetParentForm(FControl)->Peer())) form->Forget(*this);
  for (HWND h : FExtra) {
    if (Backend()) Backend()->Peers.erase(h);
    if (::IsWindow(h)) ::DestroyWindow(h);
  }
  if (FHwnd) {
    if (Backend()) Backend()->Peers.erase(FHwnd);
    if (::IsWindow(FHwnd)) ::DestroyWindow(FHwnd);
  }
}

RECT TWinPeer::FormRect() const {
  int x = FControl.Left(), y = FControl.Top();
  for (const TControl* p = FControl.Parent(); p && p->Parent(); p = p->Parent()) {
    x = AddSat(x, p->Left());
    y = AddSat(y, p->Top());
  }
  const TRect r = ScaleRectToPPI(TRect{x, y, AddSat(x, FControl.Width()), AddSat(y, FControl.Height())}, PPI());
  return RECT{r.Left, r.Top, r.Right, r.Bottom};
}

int TWinPeer::PPI() const {
  const TForm* form = GetParentForm(FControl);
  return form ? form->CurrentPPI() : ScreenPixelsPerInch;
}

HFONT TWinPeer::Font() const { return Backend()->Fonts.Get(std::as_const(FControl).Font(), PPI()); }

void TWinPeer::Realize(HWND formWindow) {
  Create(formWindow);
  if (!FHwnd) return;
  // The radio group makes its items with its window.
  for (TChange what : {TChange::Color, TChange::Tabs, TChange::TabIndex, TChange::Panels, TChange::Lines,
                       TChange::Picture, TChange::Hint, TChange::Appearance})
    Apply(what);
}

namespace {

bool LeftButtonDown() { return (::GetKeyState(VK_LBUTTON) & 0x8000) != 0; }

// After a press that gave a control the native focus without an action
// (released outside a button, a click on the tab already chosen), the
// neutral layer learns of the focus now.
void FocusAfterPress(TWinPeer& peer, HWND hwnd) {
  auto* w = dynamic_cast<TWinControl*>(&peer.Control());
  TForm* form = w ? GetParentForm(*w) : nullptr;
  if (form && form->ActiveControl() != w && ::GetFocus() == hwnd) userinput::Focus(*w);
}

// The form's button that Enter (or Escape) presses, if it has one.
TButton* FormButton(const TControl& control, bool enter) {
  const TForm* form = GetParentForm(control);
  return !form ? nullptr : enter ? form->DefaultButton() : form->CancelButton();
}

}  // namespace

bool ShortCutKey(TForm& form, WPARAM key) {
  TShortCut code = 0;
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) code = static_cast<TShortCut>(key);
  else if (key >= VK_F1 && key <= VK_F12) code = static_cast<TShortCut>(KeyF1 + (key - VK_F1));
  if (!code) return false;
  if (::GetKeyState(VK_CONTROL) & 0x8000) code |= scCtrl;
  if (::GetKeyState(VK_SHIFT) & 0x8000) code |= scShift;
  if (::GetKeyState(VK_MENU) & 0x8000) code |= scAlt;
  if (!form.ShortCutButton(code)) return false;
  // The character TranslateMessage has already made of the key (a letter,
  // with Ctrl a control character) goes nowhere.
  MSG character;
  ::PeekMessageW(&character, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE);
  userinput::ShortCut(form, code);
  return true;
}

LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* peer = reinterpret_cast<TWinPeer*>(ref);
  switch (msg) {
    case WM_SETFOCUS:
      if (auto* w = dynamic_cast<TWinControl*>(&peer->Control())) {
        const LRESULT r = ::DefSubclassProc(hwnd, msg, wp, lp);
        if (peer->PressFocus() == TWinPeer::TPressFocus::Now || !LeftButtonDown()) userinput::Focus(*w);
        return r;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const LRESULT r = ::DefSubclassProc(hwnd, msg, wp, lp);
      switch (peer->PressFocus()) {
        case TWinPeer::TPressFocus::OnPress: FocusAfterPress(*peer, hwnd); break;
        case TWinPeer::TPressFocus::OnRelease: break;
        case TWinPeer::TPressFocus::Now:
          // An exit handler's message box took the release: an edit box
          // would go on selecting text with the mouse.
          if (::GetCapture() == hwnd && !(::GetAsyncKeyState(VK_LBUTTON) & 0x8000)) ::ReleaseCapture();
          break;
      }
      return r;
    }
    case WM_LBUTTONUP: {
      const LRESULT r = ::DefSubclassProc(hwnd, msg, wp, lp);
      if (peer->PressFocus() == TWinPeer::TPressFocus::OnRelease) FocusAfterPress(*peer, hwnd);
      return r;
    }
    case WM_KEYDOWN:
      if (TForm* form = GetParentForm(peer->Control()); form && ShortCutKey(*form, wp)) return 0;
      if (wp == VK_TAB) {
        if (TForm* form = GetParentForm(peer->Control())) {
          const bool forward = (::GetKeyState(VK_SHIFT) & 0x8000) == 0;
          if (::GetKeyState(VK_CONTROL) & 0x8000) userinput::NextTab(*form, forward);
          else userinput::TabKey(*form, forward);
        }
        return 0;
      }
      if (wp == VK_RETURN || wp == VK_ESCAPE) {
        // Enter presses the focused button, else the form's default
        // button; Escape presses its cancel button.
        TButton* button = dynamic_cast<TButton*>(&peer->Control());
        if (wp == VK_ESCAPE || !button) button = FormButton(peer->Control(), wp == VK_RETURN);
        if (button) {
          userinput::Click(*button);
          return 0;
        }
      }
      if (peer->KeyDown(hwnd, wp)) return 0;
      break;
    case WM_CHAR:
      if (wp == L'\t') return 0;
      if ((wp == L'\r' || wp == 0x1B) &&
          (dynamic_cast<TButton*>(&peer->Control()) || FormButton(peer->Control(), wp == L'\r')))
        return 0;
      break;
    case WM_GETDLGCODE:
      return ::DefSubclassProc(hwnd, msg, wp, lp) | DLGC_WANTTAB;
    case WM_ERASEBKGND:
      if (peer->EraseBackground(hwnd, reinterpret_cast<HDC>(wp))) return 1;
      break;
    default: break;
  }
  return ::DefSubclassProc(hwnd, msg, wp, lp);
}

// Needs a live backend. The procedure and the id 1 together name the subclass, so registering a
// window again only replaces its reference data.
void TWinPeer::Register(HWND hwnd) {
  Backend()->Peers[hwnd] = this;
  ::SetWindowSubclass(hwnd, ChildProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

HWND TWinPeer::Make(const wchar_t* cls, const std::wstring& text, DWORD style, DWORD exStyle, HWND formWindow,
                    const RECT* place) {
  const RECT r = place ? *place : FormRect();
  if (FControl.Showing()) style |= WS_VISIBLE;
  if (!FControl.EffectivelyEnabled()) style |= WS_DISABLED;
  FHwnd = ::CreateWindowExW(exStyle, cls, text.c_str(), WS_CHILD | WS_CLIPSIBLINGS | style, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, formWindow, nullptr, ::GetModuleHandleW(nullptr),
                            nullptr);
  // A new child window goes below its siblings, while the layout has a
  // later control lie over an earlier one (the tab control over the panel,
  // the edit boxes over the tab control): the form makes its controls'
  // windows from the last to the first (TFormPeer::Build), so each comes
  // out in its place. One made later, on a form already built, is raised.
  if (GetParentForm(FControl) && static_cast<TFormPeer*>(GetParentForm(FControl)->Peer())->Built())
    ::SetWindowPos(FHwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::SendMessageW(FHwnd, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  Register(FHwnd);
  return FHwnd;
}

namespace {

// The form's tip window, made with the first tip: it belongs to the form's
// window and goes with it.
HWND TipWindow(HWND form) {
  const HWND owned = ::FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr);
  for (HWND tip = owned; tip; tip = ::FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr))
    if (::GetWindow(tip, GW_OWNER) == form && ::GetWindowThreadProcessId(tip, nullptr) == ::GetCurrentThreadId()) return tip;
  HWND tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
  return tip;
}

}  // namespace

void TWinPeer::ApplyHint() {
  const HWND form = ::GetAncestor(FHwnd, GA_ROOT);
  const AnsiString hint = FControl.ShownHint();
  if (hint.IsEmpty() && !FHasTip) return;
  HWND tip = TipWindow(form);
  if (!tip) return;
  std::wstring text = Utf8ToWide(hint);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = form;
  tool.uId = reinterpret_cast<UINT_PTR>(FHwnd);
  tool.hinst = ::GetModuleHandleW(nullptr);
  tool.lpszText = text.data();
  if (FHasTip) ::SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  FHasTip = !hint.IsEmpty();
  if (!FHasTip) return;
  ::SendMessageW(tip, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  ::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TWinPeer::Apply(TChange what) {
  switch (what) {
    case TChange::Bounds: {
      const RECT r = FormRect();
      ::SetWindowPos(FHwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      // Controls placed inside this one move with it.
      if (auto* w = dynamic_cast<TWinControl*>(&FControl))
        for (int i = 0; i < w->ControlCount(); ++i) w->Controls(i)->Changed(TChange::Bounds);
      break;
    }
    case TChange::Visible: {
      ::ShowWindow(FHwnd, FControl.Showing() ? SW_SHOWNA : SW_HIDE);
      for (HWND h : FExtra) ::ShowWindow(h, FControl.Showing() ? SW_SHOWNA : SW_HIDE);
      if (auto* w = dynamic_cast<TWinControl*>(&FControl))
        for (int i = 0; i < w->ControlCount(); ++i) w->Controls(i)->Changed(TChange::Visible);
      break;
    }
    case TChange::Enabled: {
      ::EnableWindow(FHwnd, FControl.EffectivelyEnabled());
      for (HWND h : FExtra) ::EnableWindow(h, FControl.EffectivelyEnabled());
      if (auto* w = dynamic_cast<TWinControl*>(&FControl))
        for (int i = 0; i < w->ControlCount(); ++i) w->Controls(i)->Changed(TChange::Enabled);
      break;
    }
    case TChange::Text:
      if (WindowText(FHwnd) != Utf8ToWide(FControl.Text()))
        ::SetWindowTextW(FHwnd, Utf8ToWide(FControl.Text()).c_str());
      break;
    case TChange::Font: {
      HFONT f = Font();
      ::SendMessageW(FHwnd, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
      for (HWND h : FExtra) ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
      break;
    }
    case TChange::Color:
    case TChange::Appearance:
      ::InvalidateRect(FHwnd, nullptr, TRUE);
      break;
    case TChange::Hint: ApplyHint(); break;
    default: break;
  }
}

HBRUSH TWinPeer::ControlColor(HDC dc) {
  ::SetTextColor(dc, Resolve(std::as_const(FControl).Font().Color()));
  ::SetBkColor(dc, Resolve(FControl.Color()));
  // System brushes belong to Windows; the receiver must not delete them.
  return ::GetSysColorBrush(FControl.Color() == clWindow ? COLOR_WINDOW : COLOR_BTNFACE);
}

}  // namespace win32
