#include "backends/win32/formpeer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "backends/win32/backend.h"
#include "backends/win32/dpi.h"
#include "backends/win32/radiogroup.h"
#include "forms/userinput.h"
#include "rtl/saturate.h"
#include "rtl/unicode.h"

#include <shellapi.h>

namespace win32 {

namespace {

// Posted when the system sized the window below its least size: the window
// it shows is to be told the size the form kept.
constexpr UINT kShowKeptSize = WM_APP + 1;

}  // namespace

void TFormPeer::Create(HWND owner) {
  const auto [style, ex] = Styles();
  // Made at the primary monitor's DPI; one on another monitor takes that
  // monitor's before anything inside it is made.
  Form().SetCurrentPPI(SystemDpi());
  RECT r = OuterRect(style, ex);
  FHwnd = ::CreateWindowExW(ex, WindowClassName(kFormClass).c_str(), Utf8ToWide(Form().Caption()).c_str(), style, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, owner, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  Backend()->Peers[FHwnd] = this;
  if (const int dpi = WindowDpi(FHwnd); dpi != Form().CurrentPPI()) {
    Form().SetCurrentPPI(dpi);
    Apply(TChange::Bounds);
  }
  ::DragAcceptFiles(FHwnd, Form().AllowDropFiles());
}

void TFormPeer::Build() {
  if (FBuilt) return;
  std::vector<TWinPeer*> pending;
  pending.swap(FPending);
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) (*it)->Realize(FHwnd);
  FBuilt = true;
}

void TFormPeer::Forget(TWinPeer& peer) { std::erase(FPending, &peer); }

void TFormPeer::DpiChanged(int dpi, const RECT& suggested) {
  Form().SetCurrentPPI(dpi);
  ::SetWindowPos(FHwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  std::vector<TControl*> controls;
  const auto collect = [&](auto& self, const TWinControl& parent) -> void {
    for (int i = 0; i < parent.ControlCount(); ++i) {
      controls.push_back(parent.Controls(i));
      if (auto* w = dynamic_cast<TWinControl*>(parent.Controls(i))) self(self, *w);
    }
  };
  collect(collect, Form());
  for (TControl* c : controls) {
    c->Changed(TChange::Font);
    c->Changed(TChange::Bounds);
    c->Changed(TChange::Panels);
  }
  ::InvalidateRect(FHwnd, nullptr, TRUE);
}

POINT TFormPeer::MinTrackSize() const {
  const auto [style, ex] = Styles();
  RECT r{0, 0, ScaleToPPI(Form().MinClientWidth(), PPI()), ScaleToPPI(Form().MinClientHeight(), PPI())};
  AdjustWindowRectForDpi(r, style, ex, PPI());
  return POINT{r.right - r.left, r.bottom - r.top};
}

void TFormPeer::BringToFront() {
  if (!FHwnd) return;
  // Activating a minimized window does not restore it, so that is done first.
  if (::IsIconic(FHwnd)) ::ShowWindow(FHwnd, SW_RESTORE);
  ::SetForegroundWindow(FHwnd);
}

void TFormPeer::NativeBoundsChanged() {
  if (!FHwnd || ::IsIconic(FHwnd)) return;
  RECT wr, cr;
  ::GetWindowRect(FHwnd, &wr);
  ::GetClientRect(FHwnd, &cr);
  const auto f = FrameExtents(Form().BorderStyle());
  const int ppi = PPI();
  // The layer drops what comes back while the peer moves the window itself.
  userinput::MoveForm(Form(), ScaleFromPPI(wr.left, ppi), ScaleFromPPI(wr.top, ppi),
                      AddSat(ScaleFromPPI(cr.right, ppi), f.Left + f.Right),
                      AddSat(ScaleFromPPI(cr.bottom, ppi), f.Top + f.Bottom));
}

void TFormPeer::Apply(TChange what) {
  if (!FHwnd) return;
  switch (what) {
    case TChange::Bounds: {
      const auto [style, ex] = Styles();
      RECT r = OuterRect(style, ex);
      ::SetWindowPos(FHwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    }
    case TChange::Visible:
      ::ShowWindow(FHwnd, Form().Visible() ? SW_SHOW : SW_HIDE);
      return;
    case TChange::Text:
      ::SetWindowTextW(FHwnd, Utf8ToWide(Form().Caption()).c_str());
      return;
    case TChange::Appearance:
      ::DragAcceptFiles(FHwnd, Form().AllowDropFiles());
      return;
    default: return;
  }
}

std::pair<DWORD, DWORD> TFormPeer::Styles() const {
  // WS_CLIPCHILDREN is in each style, so that erasing the form does not paint over its controls.
  switch (Form().BorderStyle()) {
    case TFormBorderStyle::bsDialog:
      return {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, WS_EX_DLGMODALFRAME};
    case TFormBorderStyle::bsSingle:
      return {WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 0};
    case TFormBorderStyle::bsNone: return {WS_POPUP | WS_CLIPCHILDREN, 0};
    default: return {WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0};
  }
}

// The outer rectangle that gives the layout's client area, in pixels of the
// form's DPI.
RECT TFormPeer::OuterRect(DWORD style, DWORD ex) const {
  const int ppi = PPI();
  RECT r{0, 0, ScaleToPPI(Form().ClientWidth(), ppi), ScaleToPPI(Form().ClientHeight(), ppi)};
  AdjustWindowRectForDpi(r, style, ex, ppi);
  const int left = ScaleToPPI(Form().Left(), ppi), top = ScaleToPPI(Form().Top(), ppi);
  return RECT{left, top, AddSat(left, SubSat(r.right, r.left)), AddSat(top, SubSat(r.bottom, r.top))};
}

LRESULT CALLBACK TFormPeer::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* peer = dynamic_cast<TFormPeer*>(Backend() ? Backend()->PeerOf(hwnd) : nullptr);
  if (!peer) return ::DefWindowProcW(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_CLOSE:
      userinput::CloseBox(peer->Form());
      return 0;
    case WM_QUERYENDSESSION:
      // The session ends (log off, shut down): the main window closes as by
      // its close box, asking first about unsaved edits; a cancel there
      // keeps the session from ending. While a dialog of the program is
      // open over it (the window is disabled) the session waits for that.
      if (Application && &peer->Form() == Application->MainForm()) {
        if (!::IsWindowEnabled(hwnd)) return FALSE;
        userinput::CloseBox(peer->Form());
        return Application->Terminated() ? TRUE : FALSE;
      }
      break;
    case WM_DROPFILES: {
      auto* drop = reinterpret_cast<HDROP>(wp);
      std::vector<AnsiString> files;
      const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        std::wstring name(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(::DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
        files.push_back(WideToUtf8(name));
      }
      ::DragFinish(drop);
      userinput::DropFiles(peer->Form(), files);
      return 0;
    }
    case WM_COMMAND:
      if (lp) {
        if (TWinPeer* child = Backend()->PeerOf(reinterpret_cast<HWND>(lp))) {
          if (auto* group = dynamic_cast<TRadioGroupPeer*>(child); group && group->Handle() != reinterpret_cast<HWND>(lp))
            group->ItemCommand(reinterpret_cast<HWND>(lp), HIWORD(wp));
          else
            child->Command(HIWORD(wp));
        }
      }
      return 0;
    case WM_NOTIFY: {
      auto* n = reinterpret_cast<NMHDR*>(lp);
      if (TWinPeer* child = Backend()->PeerOf(n->hwndFrom)) return child->Notify(n);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      if (TWinPeer* child = Backend()->PeerOf(reinterpret_cast<HWND>(lp)))
        return reinterpret_cast<LRESULT>(child->ControlColor(reinterpret_cast<HDC>(wp)));
      break;
    case WM_DPICHANGED:
      peer->DpiChanged(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
      return 0;
    case WM_WINDOWPOSCHANGING: {
      // A window manager that does not know the least size (Wine tells it
      // none for a window that may be resized) can make the window smaller:
      // the form keeps its least size, and so must what is on the screen.
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      if ((pos->flags & SWP_NOSIZE) || (peer->Form().MinClientWidth() <= 0 && peer->Form().MinClientHeight() <= 0)) break;
      const POINT least = peer->MinTrackSize();
      if (pos->cx >= least.x && pos->cy >= least.y) break;
      pos->cx = std::max<int>(pos->cx, least.x);
      pos->cy = std::max<int>(pos->cy, least.y);
      ::PostMessageW(hwnd, kShowKeptSize, 0, 0);
      break;
    }
    case kShowKeptSize: {
      // Wine follows a size the window manager gave without telling it back;
      // a size the window really changes to is told. The window goes to its
      // size and one pixel wider, then back.
      RECT r;
      ::GetWindowRect(hwnd, &r);
      const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
      ::SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left + 1, r.bottom - r.top, flags);
      ::SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, flags);
      return 0;
    }
    case WM_GETMINMAXINFO:
      if (peer->Form().MinClientWidth() > 0 || peer->Form().MinClientHeight() > 0) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        const POINT least = peer->MinTrackSize();
        info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, least.x);
        info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, least.y);
        return 0;
      }
      break;
    case WM_MOVE:
    case WM_SIZE:
      peer->NativeBoundsChanged();
      for (int i = 0; i < peer->Form().ControlCount(); ++i)
        if (dynamic_cast<TStatusBar*>(peer->Form().Controls(i))) peer->Form().Controls(i)->Changed(TChange::Bounds);
      break;
    case WM_KEYDOWN:
      if (ShortCutKey(peer->Form(), wp)) return 0;
      break;
    case WM_SETFOCUS:
      if (TWinControl* active = peer->Form().ActiveControl())
        if (active->Peer()) active->Peer()->SetFocus();
      return 0;
    case WM_ERASEBKGND: {
      RECT r;
      ::GetClientRect(hwnd, &r);
      ::FillRect(reinterpret_cast<HDC>(wp), &r, ::GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    default: break;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace win32
