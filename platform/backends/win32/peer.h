#pragma once
// The base of every control's peer: the native window of one control,
// created inside the form's window when the form is first shown, and the
// routing that sends its focus and keys through the neutral layer.

#include <string>
#include <vector>

#include "backends/win32/winapi.h"

namespace win32 {

// The native side of one control.
class TWinPeer : public TControlPeer {
public:
  TWinPeer(TControl& control) : FControl(control) {}
  ~TWinPeer() override;

  TControl& Control() const noexcept { return FControl; }
  HWND Handle() const noexcept { return FHwnd; }

  // Creates the native window inside the form's window, at its place, with
  // its text, visibility, state and font; Realize then gives it every other
  // stored value. A window is made once, complete: the form layer's replay
  // to a new peer has nothing left to tell it.
  virtual void Create(HWND formWindow) = 0;
  void Realize(HWND formWindow);
  void Changed(TChange what) override {
    if (FHwnd) Apply(what);
  }
  void Replay(TChange) override {}
  void SetFocus() override {
    if (FHwnd && ::GetFocus() != FocusWindow()) ::SetFocus(FocusWindow());
  }
  // Notifications from WM_COMMAND and WM_NOTIFY.
  virtual void Command(WORD) {}
  virtual LRESULT Notify(NMHDR*) { return 0; }
  // The colours of a static control or an edit box.
  virtual HBRUSH ControlColor(HDC dc);
  // When a mouse press hands the neutral focus over: at once (edit boxes),
  // or with the action it causes, on the press (tabs) or on the release
  // (buttons, radio items; BN_CLICKED). Then the action takes the focus
  // itself, so the exit handler of the control being left runs first and
  // a message box it shows cannot swallow the click.
  enum class TPressFocus { Now, OnPress, OnRelease };
  virtual TPressFocus PressFocus() const { return TPressFocus::Now; }
  // A key the control handles itself; true when it did.
  virtual bool KeyDown(HWND, WPARAM) { return false; }
  // Fills the background where the native control leaves it unpainted.
  virtual bool EraseBackground(HWND, HDC) { return false; }

  // Position relative to the form's client area, in the pixels of the
  // form's DPI.
  RECT FormRect() const;
  // The form's DPI, and a length of the layouts' units at it.
  int PPI() const;
  int Px(int design) const { return ScaleToPPI(design, PPI()); }
  // The control's font at the form's DPI.
  HFONT Font() const;

protected:
  virtual HWND FocusWindow() const { return FHwnd; }
  virtual void Apply(TChange what);
  // Gives the control's window its tip (Hint while ShowHint), or takes it.
  void ApplyHint();
  void Register(HWND hwnd);
  // Makes the control's window (at Place instead of its own where given),
  // shown and enabled as the control is, in its font.
  HWND Make(const wchar_t* cls, const std::wstring& text, DWORD style, DWORD exStyle, HWND formWindow,
            const RECT* place = nullptr);

  TControl& FControl;
  HWND FHwnd = nullptr;
  std::vector<HWND> FExtra;  // further windows of this control (radio buttons)
  bool FHasTip = false;
};

// The window procedure every child window is subclassed with, so that focus
// and the Tab key go through the neutral layer; its reference data is the
// window's peer.
LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref);

// A key pressed in the form (WM_KEYDOWN), as its short cut
// (userinput::ShortCut); true when a button took it.
bool ShortCutKey(TForm& form, WPARAM key);

// The text of a window.
std::wstring WindowText(HWND hwnd);

// A colour of the form layer (a system colour too) as GDI's.
COLORREF Resolve(TColor c);

}  // namespace win32
