// The Win32 backend. Every control of the form layer becomes a real Windows
// control (or, for panels, pictures and paint boxes, a small window class of
// ours drawn with GDI). All controls of a form are children of the form's
// window, placed at their position summed up through their parents, so that
// the controls inside a tab control lie over it and share its client area.
//
// User actions go through userinput.h, so the order of focus, exit and click
// events is the same as on every other backend. Texts are UTF-8 inside and
// UTF-16 at every Win32 call.

// Our headers come before <windows.h>: its macros share names with the
// familiar constants they declare (MB_OK, RGB, TRANSPARENT).
#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backends/win32/fonts.h"
#include "backends/win32/helpwindow.h"
#include "backends/win32/win32.h"
#include "classes/fileutil.h"
#include "forms/userinput.h"
#include "rtl/saturate.h"
#include "sys/sys.h"

namespace {
// Read here, before <windows.h>, because that header defines TRANSPARENT as a macro and the
// qualified name would no longer compile after it. TPaintBoxPeer::TextOut compares its bkMode
// argument with this copy.
constexpr int kTransparentText = sys::TRANSPARENT;
}

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
// The form layer has members of these names; the Win32 calls are made by
// their wide names.
#undef MessageBox
#undef TextOut

namespace win32 {

namespace {

// Converts in two passes: the first call with no buffer returns the size, the second fills it. The
// byte length is passed, so n counts no terminator: the two UTF-8 bytes of "é" give n = 1. Empty
// text returns early, because the call rejects a length of zero.
std::wstring W(const AnsiString& s) {
  if (s.IsEmpty()) return std::wstring();
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.c_str(), s.Length(), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.c_str(), s.Length(), w.data(), n);
  return w;
}

// The way back from W, with the same two passes and the same early return for empty text. The
// lengths differ in both directions: one accented Latin letter becomes two bytes, and a surrogate
// pair (two wide units) becomes four.
AnsiString U(const std::wstring& w) {
  if (w.empty()) return AnsiString();
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return AnsiString(std::move(s));
}

// The reported length leaves out the terminator that GetWindowTextW writes, so the buffer holds
// one unit more and is cut back to n. Without the cut the string would end in a zero and the
// comparison in TWinPeer::Apply would find every text changed.
std::wstring WindowText(HWND hwnd) {
  const int n = ::GetWindowTextLengthW(hwnd);
  std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
  ::GetWindowTextW(hwnd, w.data(), n + 1);
  w.resize(static_cast<std::size_t>(n));
  return w;
}

// A set top bit marks a system colour whose index is in the low byte, so 0x8000000F asks Windows
// for colour 15. It is looked up at each call and thus follows the user's colour scheme. Other
// values are plain colours, cut to their 24 bits.
COLORREF Resolve(TColor c) {
  if (c & 0x80000000u) return ::GetSysColor(static_cast<int>(c & 0xFF));
  return static_cast<COLORREF>(c & 0xFFFFFF);
}

// The constructor of TWin32WidgetSet registers these classes, and the peers pass the same names to
// Make or CreateWindowExW. A new class needs both steps, else creating its window fails.
const wchar_t* const kFormClass = L"SaveeditForm";
const wchar_t* const kPanelClass = L"SaveeditPanel";
const wchar_t* const kImageClass = L"SaveeditImage";
const wchar_t* const kPaintBoxClass = L"SaveeditPaintBox";
const wchar_t* const kTimerClass = L"SaveeditTimer";

class TWin32WidgetSet;
// Window procedures are plain callbacks without an object, so they reach the widget set through
// this pointer. It is set first in the constructor and cleared last in the destructor; code that
// can run outside that span has to test it for null.
TWin32WidgetSet* theWidgetSet = nullptr;

// Fonts are shared by every control that uses the same attributes.
class TFontCache {
public:
  // The cache owns the font handles and frees them here, together with the widget set. Callers may
  // select a font into a device context or send it to a window, but must not delete it.
  ~TFontCache() {
    for (auto& [key, font] : FFonts) ::DeleteObject(font);
  }
  HFONT Get(const TFont& f) {
    // Two TFont objects with equal name, height, style and charset share one handle. The colour is
    // not part of the key because GDI takes it from the device context; a new attribute that
    // changes the HFONT itself must be added here, or the wrong font is returned.
    auto key = std::make_tuple(f.Name().str(), f.Height(), f.Style(), f.Charset());
    auto it = FFonts.find(key);
    if (it != FFonts.end()) return it->second;
    const std::wstring face = FaceFor(f);
    HFONT font = ::CreateFontW(f.Height(), 0, 0, 0, (f.Style() & fsBold) ? FW_BOLD : FW_NORMAL,
                               (f.Style() & fsItalic) ? TRUE : FALSE, (f.Style() & fsUnderline) ? TRUE : FALSE,
                               (f.Style() & fsStrikeOut) ? TRUE : FALSE, static_cast<DWORD>(f.Charset()),
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                               face.c_str());
    FFonts.emplace(key, font);
    return font;
  }

private:
  std::map<std::tuple<std::string, int, unsigned, int>, HFONT> FFonts;
};

// A TBitmap as a 32-bit top-down DIB, for drawing with SetDIBitsToDevice.
struct TDib {
  BITMAPINFO info{};
  std::vector<uint32_t> pixels;
  // Copies the pixels, so later changes to the bitmap do not show in an existing TDib. The owners
  // have to build a new one: TImagePeer on a Picture change, TPaintBoxPeer when the change stamp
  // differs.
  explicit TDib(const TBitmap& b) : pixels(b.Pixels().size()) {
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = b.Width();
    // A negative height tells GDI that the first row in memory is the top one, matching the row
    // order of the pixels copied here.
    info.bmiHeader.biHeight = -b.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const TColor c = b.Pixels()[i];
      // A colour value holds red in its low byte, a 32-bit DIB pixel holds blue there, so the two
      // are swapped. Pure red goes from 0x0000FF to 0xFF0000.
      pixels[i] = uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | uint32_t(GetBValue(c));
    }
  }
  // Takes sx and sy from the top left of the source and turns sy into the bottom-based row GDI
  // wants. With fullHeight 100, sy 10 and h 20 the start row is 100 - 10 - 20 = 70. Nothing is
  // scaled or clipped to the source here; the callers limit w and h.
  void Draw(HDC dc, int x, int y, int sx, int sy, int w, int h, int fullHeight) const {
    // SetDIBitsToDevice counts source rows from the bottom even for top-down DIBs.
    ::SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(w), static_cast<DWORD>(h), sx, fullHeight - sy - h, 0,
                        static_cast<UINT>(fullHeight), pixels.data(), &info, DIB_RGB_COLORS);
  }
};

class TFormPeer;

// The native side of one control.
class TWinPeer : public TControlPeer {
public:
  TWinPeer(TControl& control) : FControl(control) {}
  ~TWinPeer() override;

  TControl& Control() const noexcept { return FControl; }
  HWND Handle() const noexcept { return FHwnd; }

  // Creates the native window inside the form's window and replays every
  // stored property.
  virtual void Create(HWND formWindow) = 0;
  // The way from the neutral layer to the native window: a property change arrives here and Apply
  // carries it out. Before Create has made the window the call does nothing, which loses nothing
  // because ReplayAll sends the stored properties later.
  void Changed(TChange what) override {
    if (!FHwnd) return;
    // Apply can call Changed on the same peer again, as the radio group does after rebuilding its
    // items. Restoring the former value instead of false keeps the flag set until the outermost
    // call ends.
    const bool was = FPushing;
    FPushing = true;
    Apply(what);
    FPushing = was;
  }
  void SetFocus() override {
    // Skipping a focus that is already there avoids another WM_SETFOCUS, which ChildProc would
    // report to the neutral layer again.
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

  // Position relative to the form's client area.
  RECT FormRect() const;

protected:
  virtual HWND FocusWindow() const { return FHwnd; }
  virtual void Apply(TChange what);
  // Runs once after the window exists. The order matters where one property rests on another:
  // Items come before ItemIndex and Tabs before TabIndex, since a choice cannot be shown before
  // its entries exist. A peer skips what it does not know through the default case of Apply.
  void ReplayAll() {
    for (TChange c : {TChange::Font, TChange::Text, TChange::Bounds, TChange::Enabled, TChange::Visible,
                      TChange::Items, TChange::ItemIndex, TChange::Tabs, TChange::TabIndex, TChange::Panels,
                      TChange::Lines, TChange::Picture, TChange::Appearance})
      Changed(c);
  }
  void Register(HWND hwnd);
  HWND Make(const wchar_t* cls, const std::wstring& text, DWORD style, DWORD exStyle, HWND formWindow);
  bool Pushing() const noexcept { return FPushing; }

  TControl& FControl;
  HWND FHwnd = nullptr;
  std::vector<HWND> FExtra;  // further windows of this control (radio buttons)

private:
  // True while a property is being written to the window. Windows answers some of these writes
  // with notifications, such as EN_CHANGE after a text is set, and the peers use Pushing() to tell
  // those from the user's own actions.
  bool FPushing = false;
};

class TWin32WidgetSet : public TWidgetSet {
public:
  TWin32WidgetSet();
  ~TWin32WidgetSet() override;

  void ShowForm(TForm& form) override;
  void FormDestroyed(TForm& form) override;
  void RunLoop() override;
  void RunModal(TForm& form) override;
  int MessageBox(TForm* owner, const AnsiString& text, const AnsiString& caption, unsigned flags) override;
  bool ExecuteOpenDialog(TOpenDialog& dialog, TForm* owner) override;
  void UpdateTimer(TTimer& timer) override;
  void RemoveTimer(TTimer& timer) override;
  int ScreenWidth() const override { return ::GetSystemMetrics(SM_CXSCREEN); }
  int ScreenHeight() const override { return ::GetSystemMetrics(SM_CYSCREEN); }
  // A message sent from another process (a hand-over) is handled inside
  // GetMessage, which returns only for a posted one.
  void WakeMainLoop() override { ::PostMessageW(FTimerWindow, WM_NULL, 0, 0); }

  TFontCache Fonts;
  // Maps each native window to its peer without owning it. A radio group has several entries, one
  // for the box and one per item, all leading to the same peer. A window must be taken out before
  // it is destroyed.
  std::unordered_map<HWND, TWinPeer*> Peers;
  TWinPeer* PeerOf(HWND hwnd) const {
    auto it = Peers.find(hwnd);
    return it == Peers.end() ? nullptr : it->second;
  }
  HWND FormWindow(const TForm* form) const;

  static LRESULT CALLBACK TimerProc(HWND, UINT, WPARAM, LPARAM);

private:
  void CreatePeers(TControl& control, HWND formWindow);
  // A message-only window, never shown, that receives WM_TIMER for every TTimer and the empty
  // message WakeMainLoop posts.
  HWND FTimerWindow = nullptr;
  std::map<UINT_PTR, TTimer*> FTimers;
  // The reverse of FTimers, for finding the native id when a timer changes or goes away.
  // UpdateTimer and RemoveTimer must keep both maps in step.
  std::map<TTimer*, UINT_PTR> FTimerIds;
  UINT_PTR FNextTimerId = 1;
};

// Each window leaves the map before it is destroyed, so that messages sent during the destruction
// find no peer through PeerOf. The IsWindow test is needed because destroying a form's window has
// already destroyed its children. The widget set may be gone by now, hence the null tests.
TWinPeer::~TWinPeer() {
  for (HWND h : FExtra) {
    if (theWidgetSet) theWidgetSet->Peers.erase(h);
    if (::IsWindow(h)) ::DestroyWindow(h);
  }
  if (FHwnd) {
    if (theWidgetSet) theWidgetSet->Peers.erase(FHwnd);
    if (::IsWindow(FHwnd)) ::DestroyWindow(FHwnd);
  }
}

// Adds up the offsets of the parents but stops before the form, the one without a parent, whose
// own position is on the screen. A control at (10, 20) in a tab control at (5, 30) gives (15, 50),
// wherever the form stands.
RECT TWinPeer::FormRect() const {
  int x = FControl.Left(), y = FControl.Top();
  for (const TControl* p = FControl.Parent(); p && p->Parent(); p = p->Parent()) {
    x = AddSat(x, p->Left());
    y = AddSat(y, p->Top());
  }
  return RECT{x, y, AddSat(x, FControl.Width()), AddSat(y, FControl.Height())};
}

// Every child window is subclassed so that focus and the Tab key go through
// the neutral layer.
bool LeftButtonDown() { return (::GetKeyState(VK_LBUTTON) & 0x8000) != 0; }

// After a press that gave a control the native focus without an action
// (released outside a button, a click on the tab already chosen), the
// neutral layer learns of the focus now.
void FocusAfterPress(TWinPeer& peer, HWND hwnd) {
  // Acts when three things hold: the control can take focus, the neutral layer still names another
  // one as active, and the native focus really is on this window. If the click's action already
  // moved the focus, one of the last two fails and nothing is reported twice.
  auto* w = dynamic_cast<TWinControl*>(&peer.Control());
  TForm* form = w ? w->ParentForm() : nullptr;
  if (form && form->ActiveControl() != w && ::GetFocus() == hwnd) userinput::Focus(*w);
}

// The form's usable default (or cancel) button, if it has one.
TButton* FormButton(const TWinControl* parent, bool isDefault) {
  // Searches depth first in the order of the controls and returns the first match. The casts in
  // the recursion give null for controls that cannot hold others, and this line ends the search
  // there. Hidden or disabled buttons are passed over, so Enter cannot press them.
  if (!parent) return nullptr;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (auto* b = dynamic_cast<TButton*>(c);
        b && (isDefault ? b->Default() : b->Cancel()) && b->Showing() && b->EffectivelyEnabled())
      return b;
    if (TButton* found = FormButton(dynamic_cast<const TWinControl*>(c), isDefault)) return found;
  }
  return nullptr;
}

// Sits in front of the native procedure of every window set up by Register and of each radio item.
// The reference value is the peer itself, so no lookup is needed. A message is either answered
// here, passed on first and then followed up, or left to the native control at the end.
LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* peer = reinterpret_cast<TWinPeer*>(ref);
  switch (msg) {
    case WM_SETFOCUS:
      if (auto* w = dynamic_cast<TWinControl*>(&peer->Control())) {
        // The native control handles the focus first, so an edit box has its caret before
        // userinput::Focus runs handlers that may move the focus on.
        const LRESULT r = ::DefSubclassProc(hwnd, msg, wp, lp);
        // With the mouse button down on a push button, radio item or tab, the report is put off:
        // the click action takes the focus itself, and FocusAfterPress covers a press without an
        // action. Focus that comes by keyboard or from the program is reported at once.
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
      if (wp == VK_TAB) {
        // RunLoop and RunModal do not use the dialog manager, so moving with Tab is done here:
        // Ctrl+Tab changes the tab, plain Tab moves the focus, and Shift reverses both. The key
        // counts as handled even without a form, so it does not reach the native control.
        if (TForm* form = peer->Control().ParentForm()) {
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
        // Enter on a focused button keeps that button; in every other case the form is searched,
        // for the default button on Enter and the cancel button on Escape. If none is found, the
        // key goes on to KeyDown and then to the native control.
        if (wp == VK_ESCAPE || !button) button = FormButton(peer->Control().ParentForm(), wp == VK_RETURN);
        if (button) {
          userinput::Click(*button);
          return 0;
        }
      }
      if (peer->KeyDown(hwnd, wp)) return 0;
      break;
    case WM_CHAR:
      // TranslateMessage turns the keys handled under WM_KEYDOWN into characters as well. They are
      // dropped here under the matching conditions, or an edit box would beep or insert them.
      // Without a button to press, Enter passes, so a memo can still start a new line.
      if (wp == L'\t') return 0;
      if ((wp == L'\r' || wp == 0x1B) &&
          (dynamic_cast<TButton*>(&peer->Control()) || FormButton(peer->Control().ParentForm(), wp == L'\r')))
        return 0;
      break;
    case WM_GETDLGCODE:
      // Tells whoever asks that this control wants the Tab key itself, added to whatever the
      // native control answers.
      return ::DefSubclassProc(hwnd, msg, wp, lp) | DLGC_WANTTAB;
    case WM_ERASEBKGND:
      if (peer->EraseBackground(hwnd, reinterpret_cast<HDC>(wp))) return 1;
      break;
    default: break;
  }
  return ::DefSubclassProc(hwnd, msg, wp, lp);
}

void TWinPeer::Register(HWND hwnd) {
  // Runs after CreateWindowExW has returned, so messages sent during creation find no peer and do
  // not reach ChildProc. The window procedures must cope with that, as TDrawnPeer::Proc does by
  // testing its peer.
  theWidgetSet->Peers[hwnd] = this;
  ::SetWindowSubclass(hwnd, ChildProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

HWND TWinPeer::Make(const wchar_t* cls, const std::wstring& text, DWORD style, DWORD exStyle, HWND formWindow) {
  // The window is created without WS_VISIBLE and stays hidden until TChange::Visible is applied,
  // which ReplayAll does after the text and bounds. Its parent is the form's window, hence a
  // position counted from the form's client area.
  const RECT r = FormRect();
  FHwnd = ::CreateWindowExW(exStyle, cls, text.c_str(), WS_CHILD | WS_CLIPSIBLINGS | style, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, formWindow, nullptr, ::GetModuleHandleW(nullptr),
                            nullptr);
  // A new child window goes below its siblings; the layout's order is the
  // other way round (a later control lies over an earlier one, as the tab
  // control over the panel and the edit boxes over the tab control).
  ::SetWindowPos(FHwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Register(FHwnd);
  return FHwnd;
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
      // Writing a text puts an edit box's caret back to the start. Equal text is left alone, so
      // that a change the user has just typed, if it comes back from the neutral layer as a Text
      // change, does not disturb the typing.
      if (WindowText(FHwnd) != W(FControl.Text())) ::SetWindowTextW(FHwnd, W(FControl.Text()).c_str());
      break;
    case TChange::Font: {
      HFONT f = theWidgetSet->Fonts.Get(std::as_const(FControl).Font());
      ::SendMessageW(FHwnd, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
      for (HWND h : FExtra) ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
      break;
    }
    case TChange::Color:
    case TChange::Appearance:
      ::InvalidateRect(FHwnd, nullptr, TRUE);
      break;
    default: break;
  }
}

// The form's window asks for this while a child paints: the device context gets the text colours,
// and the returned brush fills the rest. It is one of two system brushes, which belong to Windows
// and must not be deleted.
HBRUSH TWinPeer::ControlColor(HDC dc) {
  ::SetTextColor(dc, Resolve(std::as_const(FControl).Font().Color()));
  ::SetBkColor(dc, Resolve(FControl.Color()));
  return ::GetSysColorBrush(FControl.Color() == clWindow ? COLOR_WINDOW : COLOR_BTNFACE);
}

// --- the controls ---

class TButtonPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  void Create(HWND form) override {
    Make(L"BUTTON", W(FControl.Text()), WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, 0, form);
    ReplayAll();
  }
  TPressFocus PressFocus() const override { return TPressFocus::OnRelease; }
  // The whole click, focus first: the exit handler of the control being
  // left runs before the click, and one that moves the focus cancels it.
  void Command(WORD code) override {
    // BS_NOTIFY makes the button send focus and double-click notifications too, so the code has to
    // be checked or gaining the focus would count as a click.
    if (code == BN_CLICKED) userinput::Click(FControl);
  }
  void Apply(TChange what) override {
    if (what == TChange::Appearance)
      ::SendMessageW(FHwnd, BM_SETSTYLE,
                     static_cast<TButton&>(FControl).Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    TWinPeer::Apply(what);
  }
};

class TEditPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  void Create(HWND form) override {
    Make(L"EDIT", W(FControl.Text()), WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, form);
    ReplayAll();
  }
  // An edit box that gets the focus by the keyboard or from the program (back
  // after a refused value) has its text selected, so that typing replaces
  // it; a click has already given it the focus and placed the caret.
  void SetFocus() override {
    // Must be read before the base call, which moves the focus. The second test makes sure the
    // focus really arrived, since a handler run on the way may have sent it elsewhere.
    const bool had = ::GetFocus() == FHwnd;
    TWinPeer::SetFocus();
    if (!had && ::GetFocus() == FHwnd) ::SendMessageW(FHwnd, EM_SETSEL, 0, -1);
  }
  void Command(WORD code) override {
    // A text set by Apply raises EN_CHANGE as well. Without the Pushing test the program's own
    // change would come back as if the user had typed it.
    if (code != EN_CHANGE || Pushing()) return;
    userinput::EditText(static_cast<TEdit&>(FControl), U(WindowText(FHwnd)));
  }
  void Apply(TChange what) override {
    auto& e = static_cast<TEdit&>(FControl);
    if (what == TChange::Appearance) {
      ::SendMessageW(FHwnd, EM_SETREADONLY, e.ReadOnly(), 0);
      ::SendMessageW(FHwnd, EM_LIMITTEXT, static_cast<WPARAM>(e.MaxLength()), 0);
    }
    TWinPeer::Apply(what);
  }
};

class TMemoPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  void Create(HWND form) override {
    Make(L"EDIT", L"", WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE, form);
    ReplayAll();
  }
  void Apply(TChange what) override {
    if (what == TChange::Lines) {
      // Joins the lines with CR LF, the break a multi-line edit control needs, and puts none after
      // the last: two lines "a" and "b" give "a\r\nb", and no lines give an empty text. Text
      // changes are ignored further down, so Lines alone fills the box.
      std::wstring text;
      const TStrings& lines = *static_cast<TMemo&>(FControl).Lines();
      for (int i = 0; i < lines.Count(); ++i) {
        if (i) text += L"\r\n";
        text += W(lines[i]);
      }
      ::SetWindowTextW(FHwnd, text.c_str());
      return;
    }
    if (what == TChange::Text) return;
    TWinPeer::Apply(what);
  }
};

class TLabelPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  void Create(HWND form) override {
    Make(L"STATIC", W(FControl.Text()), SS_NOPREFIX | SS_LEFT, 0, form);
    ReplayAll();
  }
  HBRUSH ControlColor(HDC dc) override {
    ::SetTextColor(dc, Resolve(std::as_const(FControl).Font().Color()));
    ::SetBkMode(dc, TRANSPARENT);
    // The parent's face has just been drawn into this device context, so the label must not be
    // filled over it: the hollow brush leaves the background as it is. On the form itself, or
    // without a parent window, the plain face brush does the job.
    if (PaintParentBehind(dc)) return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    return ::GetSysColorBrush(COLOR_BTNFACE);
  }
  void Apply(TChange what) override {
    // The base call comes first because for Bounds it sets the size stored in the layout; the
    // measured size then replaces it. That is why Bounds is in the condition along with Text and
    // Font.
    TWinPeer::Apply(what);
    if ((what == TChange::Text || what == TChange::Font || what == TChange::Bounds) &&
        static_cast<TLabel&>(FControl).AutoSize()) {
      // The label's native size follows its text, as an auto-sized label does.
      HDC dc = ::GetDC(FHwnd);
      // A device context from GetDC starts with the system font, so the label's own font must be
      // selected before measuring. The old one is put back before the release.
      HGDIOBJ old = ::SelectObject(dc, theWidgetSet->Fonts.Get(std::as_const(FControl).Font()));
      const std::wstring text = W(FControl.Text());
      SIZE size{};
      ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      ::SelectObject(dc, old);
      ::ReleaseDC(FHwnd, dc);
      ::SetWindowPos(FHwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

private:
  // A label inside another control shows that control's face behind its
  // text (a themed tab control's pane is lighter than the form): the
  // parent draws its client area into the label's DC, shifted to the
  // label's place.
  bool PaintParentBehind(HDC dc) {
    const TControl* parent = FControl.Parent();
    if (!parent || !parent->Parent()) return false;  // on the form itself
    auto* peer = dynamic_cast<TWinPeer*>(parent->Peer());
    if (!peer || !peer->Handle()) return false;
    // Both rectangles count from the form, so their difference is the parent's place as seen from
    // the label. With the parent at (5, 30) and the label at (15, 50) the origin moves by (-10,
    // -20), and the parent's pixel (10, 20) lands on the label's corner. The old origin is
    // restored for the text that follows.
    const RECT mine = FormRect(), theirs = peer->FormRect();
    POINT old;
    ::OffsetViewportOrgEx(dc, theirs.left - mine.left, theirs.top - mine.top, &old);
    ::SendMessageW(peer->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
    return true;
  }
};

// Panels, pictures and paint boxes are windows of our own classes, drawn
// in WM_PAINT by their peer.
class TDrawnPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  virtual void Paint(HDC dc, const RECT& client) = 0;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The peer is null while the window is being created or destroyed, and the cast also yields
    // null for other kinds of peer. Each case below has to allow for that; WM_PAINT still calls
    // BeginPaint and EndPaint, or Windows would keep sending it.
    auto* peer = dynamic_cast<TDrawnPeer*>(theWidgetSet ? theWidgetSet->PeerOf(hwnd) : nullptr);
    switch (msg) {
      // Claims the background is done, since Paint covers the whole client area. Erasing first
      // would show as flicker.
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
      // Lets a label lying on a panel fetch the panel's face: PaintParentBehind sends this message
      // with its own device context, and the same Paint draws into it.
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
};

class TPanelPeer : public TDrawnPeer {
public:
  using TDrawnPeer::TDrawnPeer;
  void Create(HWND form) override {
    Make(kPanelClass, L"", 0, 0, form);
    ReplayAll();
  }
  void Paint(HDC dc, const RECT& client) override {
    auto& p = static_cast<TPanel&>(FControl);
    RECT r = client;
    HBRUSH face = ::CreateSolidBrush(Resolve(p.Color()));
    ::FillRect(dc, &r, face);
    ::DeleteObject(face);
    // BF_ADJUST shrinks r by the edge just drawn, so the inner bevel lies within the outer one and
    // the caption is centred in what remains. A cut that is neither raised nor lowered draws
    // nothing and leaves r as it was.
    const auto edge = [&](TBevelCut cut) {
      if (cut == TBevelCut::bvRaised) ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
      else if (cut == TBevelCut::bvLowered) ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    };
    edge(p.BevelOuter());
    edge(p.BevelInner());
    const std::wstring text = W(p.Caption());
    if (!text.empty()) {
      HGDIOBJ old = ::SelectObject(dc, theWidgetSet->Fonts.Get(std::as_const(p).Font()));
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, Resolve(std::as_const(p).Font().Color()));
      ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      ::SelectObject(dc, old);
    }
  }
  void Apply(TChange what) override {
    TWinPeer::Apply(what);
    // The base class only passes text and font to the window, which does not make a window of our
    // own class repaint; the caption is drawn by Paint, so a repaint is requested here.
    if (what == TChange::Text || what == TChange::Font) ::InvalidateRect(FHwnd, nullptr, FALSE);
  }
};

class TImagePeer : public TDrawnPeer {
public:
  using TDrawnPeer::TDrawnPeer;
  void Create(HWND form) override {
    Make(kImageClass, L"", 0, 0, form);
    ReplayAll();
  }
  void Paint(HDC dc, const RECT& client) override {
    auto& image = static_cast<TImage&>(FControl);
    HBRUSH face = ::GetSysColorBrush(COLOR_BTNFACE);
    ::FillRect(dc, &client, face);
    // The converted picture is built at the first paint that needs it and kept until a Picture
    // change drops it. An empty picture leaves it unset and just the face colour shows.
    if (!FDib && !image.Picture()->Empty()) FDib = std::make_unique<TDib>(*image.Picture());
    if (FDib)
      FDib->Draw(dc, 0, 0, 0, 0, std::min<int>(image.Picture()->Width(), client.right),
                 std::min<int>(image.Picture()->Height(), client.bottom), image.Picture()->Height());
  }
  void Apply(TChange what) override {
    if (what == TChange::Picture) {
      FDib.reset();
      ::InvalidateRect(FHwnd, nullptr, FALSE);
    }
    TWinPeer::Apply(what);
  }

private:
  std::unique_ptr<TDib> FDib;
};

// A paint box draws into a bitmap of its own size; the window shows that
// bitmap, so drawing a frame never flickers.
class TPaintBoxPeer : public TDrawnPeer, public TCanvasPeer {
public:
  using TDrawnPeer::TDrawnPeer;
  ~TPaintBoxPeer() override {
    // A bitmap cannot be deleted while it is selected, so the context's first bitmap goes back in
    // before ours is deleted, and the context goes last.
    if (FMemDC) {
      ::SelectObject(FMemDC, FOldBitmap);
      ::DeleteObject(FBitmap);
      ::DeleteDC(FMemDC);
    }
  }
  void Create(HWND form) override {
    Make(kPaintBoxClass, L"", 0, 0, form);
    ResizeBuffer();
    ReplayAll();
  }
  void Paint(HDC dc, const RECT& client) override {
    if (FMemDC) ::BitBlt(dc, 0, 0, client.right, client.bottom, FMemDC, 0, 0, SRCCOPY);
    auto& box = static_cast<TPaintBox&>(FControl);
    if (box.OnPaint && Application) Application->Guard([&] { box.OnPaint(&box); });
  }
  void Apply(TChange what) override {
    TWinPeer::Apply(what);
    if (what == TChange::Bounds) ResizeBuffer();
  }

  void CopyRect(const TRect& dest, const TBitmap& source, const TRect& src) override {
    if (!FMemDC || source.Empty()) return;
    // The converted source is kept between calls, so copying many pieces of one bitmap converts it
    // once. The address alone is not enough, as the pixels may have changed; the stamp tells. The
    // stored pointer is merely compared, not followed.
    if (FSourceDib.first != &source || FSourceStamp != source.ChangeStamp()) {
      FSourceDib = {&source, std::make_unique<TDib>(source)};
      FSourceStamp = source.ChangeStamp();
    }
    // Copies without scaling, so the smaller size counts in each direction: a 32 by 32 source area
    // and a 20 by 40 target copy 20 by 32 pixels.
    const int w = std::min(dest.Width(), src.Width()), h = std::min(dest.Height(), src.Height());
    FSourceDib.second->Draw(FMemDC, dest.Left, dest.Top, src.Left, src.Top, w, h, source.Height());
    ::InvalidateRect(FHwnd, nullptr, FALSE);
  }
  void TextOut(int x, int y, const AnsiString& text, const TFont& font, const TBrush& brush, int bkMode) override {
    if (!FMemDC) return;
    HGDIOBJ old = ::SelectObject(FMemDC, theWidgetSet->Fonts.Get(font));
    ::SetTextColor(FMemDC, Resolve(font.Color()));
    // A clear brush never fills behind the text; else the mode decides.
    ::SetBkMode(FMemDC, (brush.Style() == TBrushStyle::bsClear || bkMode == kTransparentText) ? TRANSPARENT : OPAQUE);
    ::SetBkColor(FMemDC, Resolve(brush.Color()));
    const std::wstring w = W(text);
    ::TextOutW(FMemDC, x, y, w.c_str(), static_cast<int>(w.size()));
    ::SelectObject(FMemDC, old);
    ::InvalidateRect(FHwnd, nullptr, FALSE);
  }
  void FillRect(const TRect& rect, const TBrush& brush) override {
    // A clear brush fills nothing, the same rule TextOut follows for the ground behind its
    // letters.
    if (!FMemDC || brush.Style() == TBrushStyle::bsClear) return;
    RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    HBRUSH b = ::CreateSolidBrush(Resolve(brush.Color()));
    ::FillRect(FMemDC, &r, b);
    ::DeleteObject(b);
    ::InvalidateRect(FHwnd, nullptr, FALSE);
  }

private:
  // Replaces the buffer with one of the control's present size, filled with the face colour; what
  // was drawn before is lost. The memory context is made once and kept, while FOldBitmap holds the
  // bitmap it started with, which must be selected again before ours is deleted.
  void ResizeBuffer() {
    HDC screen = ::GetDC(FHwnd);
    if (FMemDC) {
      ::SelectObject(FMemDC, FOldBitmap);
      ::DeleteObject(FBitmap);
    } else {
      FMemDC = ::CreateCompatibleDC(screen);
    }
    // The bitmap is made to match the window's context, because a fresh memory context is
    // monochrome and would give a monochrome bitmap. A size of zero would do the same, hence at
    // least one pixel each way.
    FBitmap = ::CreateCompatibleBitmap(screen, std::max(1, FControl.Width()), std::max(1, FControl.Height()));
    FOldBitmap = ::SelectObject(FMemDC, FBitmap);
    ::ReleaseDC(FHwnd, screen);
    RECT r{0, 0, FControl.Width(), FControl.Height()};
    ::FillRect(FMemDC, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  }
  HDC FMemDC = nullptr;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
  std::pair<const TBitmap*, std::unique_ptr<TDib>> FSourceDib;
  uint64_t FSourceStamp = 0;
};

// A group box with one radio button per item, laid out in columns as the
// classic radio group does.
class TRadioGroupPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  void Create(HWND form) override {
    // Kept because the radio buttons are created later, whenever the items change, and they are
    // children of the form's window like every other control. It must be set before ReplayAll,
    // which applies Items.
    FForm = form;
    Make(L"BUTTON", W(FControl.Text()), BS_GROUPBOX, 0, form);
    ReplayAll();
  }
  void Command(WORD) override {}
  TPressFocus PressFocus() const override { return TPressFocus::OnRelease; }
  // The focus stays on the item that has it (the one just clicked).
  void SetFocus() override {
    // Without this test, a focus request during a click would move the focus from the clicked item
    // to the one FocusWindow names, which is still the old choice.
    if (!FHwnd || std::find(FExtra.begin(), FExtra.end(), ::GetFocus()) != FExtra.end()) return;
    TWinPeer::SetFocus();
  }
  // The arrow keys choose the next or previous item, as in a dialog.
  bool KeyDown(HWND item, WPARAM key) override {
    const auto it = std::find(FExtra.begin(), FExtra.end(), item);
    if (it == FExtra.end()) return false;
    const int count = static_cast<int>(FExtra.size());
    const int at = static_cast<int>(it - FExtra.begin());
    int next;
    // Wraps at both ends. With three items, Down on the last gives (2 + 1) % 3 = 0, and Up on the
    // first gives (0 - 1 + 3) % 3 = 2; adding count keeps the remainder from going negative.
    if (key == VK_RIGHT || key == VK_DOWN) next = (at + 1) % count;
    else if (key == VK_LEFT || key == VK_UP) next = (at - 1 + count) % count;
    else return false;
    userinput::SelectRadio(static_cast<TRadioGroup&>(FControl), next);
    return true;
  }
  // The group box draws only its frame and caption; the space between the
  // items is the form's face colour.
  bool EraseBackground(HWND hwnd, HDC dc) override {
    if (hwnd != FHwnd) return false;
    RECT r;
    ::GetClientRect(hwnd, &r);
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    return true;
  }
  void ItemCommand(HWND item, WORD code) {
    if (code != BN_CLICKED) return;
    const auto it = std::find(FExtra.begin(), FExtra.end(), item);
    if (it != FExtra.end())
      userinput::SelectRadio(static_cast<TRadioGroup&>(FControl), static_cast<int>(it - FExtra.begin()));
  }
  void Apply(TChange what) override {
    auto& g = static_cast<TRadioGroup&>(FControl);
    if (what == TChange::Items) {
      // The old buttons leave the map before they are destroyed, and the list is emptied before
      // the new ones are added, since an item's index is its place in FExtra.
      for (HWND h : FExtra) {
        theWidgetSet->Peers.erase(h);
        ::DestroyWindow(h);
      }
      FExtra.clear();
      for (int i = 0; i < g.Items()->Count(); ++i) {
        // BS_RADIOBUTTON, unlike the automatic kind, does not check itself on a click. ItemCommand
        // reports the click, and the mark moves when ItemIndex is applied, so a refused choice
        // shows no wrong mark.
        HWND h = ::CreateWindowExW(0, L"BUTTON", W(g.Items()->Strings(i)).c_str(),
                                   WS_CHILD | WS_CLIPSIBLINGS | BS_RADIOBUTTON | (i == 0 ? WS_TABSTOP : 0), 0, 0, 1,
                                   1, FForm, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        theWidgetSet->Peers[h] = this;
        ::SetWindowSubclass(h, ChildProc, 1, reinterpret_cast<DWORD_PTR>(this));
        FExtra.push_back(h);
      }
      // The new buttons start hidden, one pixel in size and with the system font. Placing them and
      // applying font, visibility, enabled state and choice again brings them up to the group's
      // state, also when the items change long after Create.
      Arrange();
      Changed(TChange::Font);
      Changed(TChange::Visible);
      Changed(TChange::Enabled);
      Changed(TChange::ItemIndex);
      return;
    }
    if (what == TChange::ItemIndex) {
      // Sets every button, so exactly the chosen one is checked; an index of -1 clears them all.
      for (std::size_t i = 0; i < FExtra.size(); ++i)
        ::SendMessageW(FExtra[i], BM_SETCHECK, static_cast<int>(i) == g.ItemIndex() ? BST_CHECKED : BST_UNCHECKED, 0);
      // Within the group the focus follows the chosen item.
      if (g.ItemIndex() >= 0 && static_cast<std::size_t>(g.ItemIndex()) < FExtra.size() &&
          std::find(FExtra.begin(), FExtra.end(), ::GetFocus()) != FExtra.end())
        ::SetFocus(FExtra[static_cast<std::size_t>(g.ItemIndex())]);
      return;
    }
    TWinPeer::Apply(what);
    if (what == TChange::Bounds || what == TChange::Font) Arrange();
  }

protected:
  HWND FocusWindow() const override {
    auto& g = static_cast<TRadioGroup&>(FControl);
    // An empty group lets its box take the focus. With items it is the chosen one, or the first
    // while nothing is chosen (index -1).
    if (FExtra.empty()) return FHwnd;
    return FExtra[static_cast<std::size_t>(g.ItemIndex() >= 0 ? g.ItemIndex() : 0)];
  }

private:
  void Arrange() {
    auto& g = static_cast<TRadioGroup&>(FControl);
    const int count = static_cast<int>(FExtra.size());
    if (count == 0) return;
    const int columns = std::max(1, g.Columns());
    // Rounds up so that every item finds a place, filling column by column: five items in two
    // columns give (5 + 2 - 1) / 2 = 3 rows, with items 0 to 2 on the left and 3 and 4 on the
    // right.
    const int perColumn = (count + columns - 1) / columns;
    const int textHeight = std::as_const(g).Font().PixelHeight();
    const int buttonWidth = (g.Width() - 10) / columns;
    const int inner = g.Height() - textHeight - 5;
    const int buttonHeight = inner / perColumn;
    // The height left over by the division is shared above and below. With height 122, text height
    // 13 and three rows, inner is 104, each button gets 34, and of the 2 spare pixels one goes on
    // top: the first row starts at 13 + 1 + 1 = 15.
    const int topMargin = textHeight + 1 + (inner % perColumn) / 2;
    const RECT r = FormRect();
    for (int i = 0; i < count; ++i)
      ::SetWindowPos(FExtra[static_cast<std::size_t>(i)], HWND_TOP, r.left + (i / perColumn) * buttonWidth + 8,
                     r.top + (i % perColumn) * buttonHeight + topMargin, buttonWidth, buttonHeight, SWP_NOACTIVATE);
  }
  HWND FForm = nullptr;
};

class TTabControlPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  void Create(HWND form) override {
    Make(WC_TABCONTROLW, L"", WS_TABSTOP | (static_cast<TTabControl&>(FControl).MultiLine() ? TCS_MULTILINE : 0), 0,
         form);
    ReplayAll();
  }
  TPressFocus PressFocus() const override { return TPressFocus::OnPress; }
  LRESULT Notify(NMHDR* n) override {
    if (n->code != TCN_SELCHANGE) return 0;
    auto& tabs = static_cast<TTabControl&>(FControl);
    // Must be read before the old tab is put back, which overwrites it. Setting the selection by
    // message raises no TCN_SELCHANGE, so this does not call itself; an accepted change comes back
    // through Apply with TabIndex.
    const int chosen = TabCtrl_GetCurSel(FHwnd);
    // The neutral layer decides: put the old tab back, then let it act
    // (it takes the focus first; the exit handler may cancel the change).
    TabCtrl_SetCurSel(FHwnd, tabs.TabIndex());
    userinput::SelectTab(tabs, chosen);
    return 0;
  }
  void Apply(TChange what) override {
    auto& tabs = static_cast<TTabControl&>(FControl);
    if (what == TChange::Tabs) {
      TabCtrl_DeleteAllItems(FHwnd);
      for (int i = 0; i < tabs.Tabs()->Count(); ++i) {
        std::wstring text = W(tabs.Tabs()->Strings(i));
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
};

class TStatusBarPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  void Create(HWND form) override {
    auto& bar = static_cast<TStatusBar&>(FControl);
    Make(STATUSCLASSNAMEW, L"", bar.SizeGrip() ? SBARS_SIZEGRIP : 0, 0, form);
    ReplayAll();
  }
  void Apply(TChange what) override {
    auto& bar = static_cast<TStatusBar&>(FControl);
    // The status bar wants the right edge of each part, not its width, so the widths are summed:
    // 50, 80 and 100 become 50, 130 and 230. The parts must be set before their texts.
    if (what == TChange::Panels) {
      std::vector<int> edges;
      int right = 0;
      for (int i = 0; i < bar.Panels()->Count(); ++i) {
        right += bar.Panels()->Items(i)->Width();
        edges.push_back(right);
      }
      // An edge of -1 reaches to the end of the bar, so a bar without panels still has one part.
      if (edges.empty()) edges.push_back(-1);
      ::SendMessageW(FHwnd, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
      for (int i = 0; i < bar.Panels()->Count(); ++i)
        ::SendMessageW(FHwnd, SB_SETTEXTW, static_cast<WPARAM>(i),
                       reinterpret_cast<LPARAM>(W(bar.Panels()->Items(i)->Text()).c_str()));
      return;
    }
    if (what == TChange::Bounds) {
      ::SendMessageW(FHwnd, WM_SIZE, 0, 0);  // the bar places itself along the bottom
      return;
    }
    if (what == TChange::Text) return;
    TWinPeer::Apply(what);
  }
};

// The form's own window.
class TFormPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  TForm& Form() const { return static_cast<TForm&>(FControl); }

  void Create(HWND owner) override {
    const auto [style, ex] = Styles();
    RECT r = OuterRect(style, ex);
    FHwnd = ::CreateWindowExW(ex, kFormClass, W(Form().Caption()).c_str(), style, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, owner, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    theWidgetSet->Peers[FHwnd] = this;
    ::DragAcceptFiles(FHwnd, Form().AllowDropFiles());
    Changed(TChange::Font);
  }
  // A focus request to the form itself does nothing. When Windows gives the form's window the
  // focus, WM_SETFOCUS in Proc passes it to the active control.
  void SetFocus() override {}
  void BringToFront() override {
    if (!FHwnd) return;
    if (::IsIconic(FHwnd)) ::ShowWindow(FHwnd, SW_RESTORE);
    ::SetForegroundWindow(FHwnd);
  }

  // Native moves and sizes come back into the neutral bounds, keeping the
  // client area as the layouts count it.
  void NativeBoundsChanged() {
    // Three cases must not reach the form: moves caused by Apply, messages before the window is
    // known, and a minimised window, whose position and empty client area would overwrite the real
    // bounds.
    if (Pushing() || !FHwnd || ::IsIconic(FHwnd)) return;
    RECT wr, cr;
    ::GetWindowRect(FHwnd, &wr);
    ::GetClientRect(FHwnd, &cr);
    // The neutral size is the client area plus the frame as the layouts count it, which may differ
    // from the native frame. So the size is built from the client rectangle and FrameExtents,
    // while the position comes from the window rectangle.
    const auto f = FrameExtents(Form().BorderStyle());
    FNative = true;
    Form().SetBounds(wr.left, wr.top, AddSat(cr.right, f.Left + f.Right), AddSat(cr.bottom, f.Top + f.Bottom));
    FNative = false;
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

protected:
  void Apply(TChange what) override {
    switch (what) {
      case TChange::Bounds: {
        // The bounds come from the window itself here. Writing them back would move the window
        // again in the middle of the user's drag.
        if (FNative) return;
        const auto [style, ex] = Styles();
        RECT r = OuterRect(style, ex);
        ::SetWindowPos(FHwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return;
      }
      case TChange::Visible:
        ::ShowWindow(FHwnd, Form().Visible() ? SW_SHOW : SW_HIDE);
        return;
      case TChange::Text:
        ::SetWindowTextW(FHwnd, W(Form().Caption()).c_str());
        return;
      case TChange::Appearance:
        ::DragAcceptFiles(FHwnd, Form().AllowDropFiles());
        return;
      default: return;
    }
  }

private:
  // The styles decide how wide the frame is, so Create and the Bounds case both hand this pair to
  // OuterRect. WS_CLIPCHILDREN keeps the form's background from being painted over the controls.
  std::pair<DWORD, DWORD> Styles() const {
    switch (Form().BorderStyle()) {
      case TFormBorderStyle::bsDialog:
        return {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, WS_EX_DLGMODALFRAME};
      case TFormBorderStyle::bsSingle:
        return {WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 0};
      case TFormBorderStyle::bsNone: return {WS_POPUP | WS_CLIPCHILDREN, 0};
      default: return {WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0};
    }
  }
  // The outer rectangle that gives the layout's client area.
  RECT OuterRect(DWORD style, DWORD ex) const {
    // Windows returns the frame around a client area at the origin, with negative left and top. If
    // 400 by 300 gives (-8, -31) to (408, 308), the window is 416 by 339. Just the size is taken
    // from it; Left and Top are already the outer corner.
    RECT r{0, 0, Form().ClientWidth(), Form().ClientHeight()};
    ::AdjustWindowRectEx(&r, style, FALSE, ex);
    return RECT{Form().Left(), Form().Top(), AddSat(Form().Left(), SubSat(r.right, r.left)),
                AddSat(Form().Top(), SubSat(r.bottom, r.top))};
  }
  bool FNative = false;
};

LRESULT CALLBACK TFormPeer::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* peer = dynamic_cast<TFormPeer*>(theWidgetSet ? theWidgetSet->PeerOf(hwnd) : nullptr);
  // Messages sent while CreateWindowExW is still running arrive before Create has entered the
  // window in the map, and take this way out.
  if (!peer) return ::DefWindowProcW(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_CLOSE:
      // The neutral layer decides what closing means. Returning without DefWindowProcW matters,
      // because that would destroy the window at once.
      userinput::CloseBox(peer->Form());
      return 0;
    case WM_DROPFILES: {
      auto* drop = reinterpret_cast<HDROP>(wp);
      std::vector<AnsiString> files;
      const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        // The first call returns the length without the terminator, so one more unit is reserved;
        // the second returns the number copied, and the resize drops the terminator again.
        std::wstring name(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(::DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
        files.push_back(U(name));
      }
      ::DragFinish(drop);
      userinput::DropFiles(peer->Form(), files);
      return 0;
    }
    case WM_COMMAND:
      // A control's notification carries its window in lp; menus and accelerators send zero and
      // are ignored. The radio buttons share their group's peer, so a window other than the group
      // box means an item, and ItemCommand needs to know which.
      if (lp) {
        if (TWinPeer* child = theWidgetSet->PeerOf(reinterpret_cast<HWND>(lp))) {
          if (auto* group = dynamic_cast<TRadioGroupPeer*>(child); group && group->Handle() != reinterpret_cast<HWND>(lp))
            group->ItemCommand(reinterpret_cast<HWND>(lp), HIWORD(wp));
          else
            child->Command(HIWORD(wp));
        }
      }
      return 0;
    case WM_NOTIFY: {
      auto* n = reinterpret_cast<NMHDR*>(lp);
      if (TWinPeer* child = theWidgetSet->PeerOf(n->hwndFrom)) return child->Notify(n);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      // Windows also asks through WM_CTLCOLORSTATIC for read-only and disabled edit boxes, so a
      // peer cannot infer its kind from the message. A window without a peer gets the system's
      // colours.
      if (TWinPeer* child = theWidgetSet->PeerOf(reinterpret_cast<HWND>(lp)))
        return reinterpret_cast<LRESULT>(child->ControlColor(reinterpret_cast<HDC>(wp)));
      break;
    case WM_MOVE:
    case WM_SIZE:
      // The form's bounds are brought up to date first. The status bars come after, as they place
      // themselves by the form's client area and do not follow a resize unless told.
      peer->NativeBoundsChanged();
      for (int i = 0; i < peer->Form().ControlCount(); ++i)
        if (dynamic_cast<TStatusBar*>(peer->Form().Controls(i))) peer->Form().Controls(i)->Changed(TChange::Bounds);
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

// The help viewer is centred over the main window, as the message boxes
// are.
sys::BOOL ShowHelp(sys::HWND, const char* helpFile, sys::DWORD context) {
  HWND owner = theWidgetSet && Application ? theWidgetSet->FormWindow(Application->MainForm()) : nullptr;
  return ShowHelpWindow(owner, helpFile ? helpFile : "", context) ? 1 : 0;
}

TWin32WidgetSet::TWin32WidgetSet() {
  // Comes first, since the window procedures registered below rely on it.
  theWidgetSet = this;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.hInstance = inst;
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpfnWndProc = &TFormPeer::Proc;
  wc.lpszClassName = kFormClass;
  wc.hIcon = ::LoadIconW(inst, MAKEINTRESOURCEW(1));
  ::RegisterClassExW(&wc);
  // The same structure is reused for the remaining classes, so the fields that differ must be
  // reset; just the form's class has the program's icon.
  wc.hIcon = nullptr;
  wc.lpfnWndProc = &TDrawnPeer::Proc;
  for (const wchar_t* cls : {kPanelClass, kImageClass, kPaintBoxClass}) {
    wc.lpszClassName = cls;
    ::RegisterClassExW(&wc);
  }
  wc.lpfnWndProc = &TWin32WidgetSet::TimerProc;
  wc.lpszClassName = kTimerClass;
  ::RegisterClassExW(&wc);
  FTimerWindow = ::CreateWindowExW(0, kTimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
  sys::SetHelpViewer(&ShowHelp);
}

TWin32WidgetSet::~TWin32WidgetSet() {
  // The help hook goes first so that no call can reach a widget set on its way out, then the timer
  // window with its timers, and at last the pointer, which peers living longer test before they
  // use the map.
  sys::SetHelpViewer(nullptr);
  if (FTimerWindow) ::DestroyWindow(FTimerWindow);
  if (theWidgetSet == this) theWidgetSet = nullptr;
}

HWND TWin32WidgetSet::FormWindow(const TForm* form) const {
  auto* peer = form ? dynamic_cast<TWinPeer*>(form->Peer()) : nullptr;
  return peer ? peer->Handle() : nullptr;
}

// Gives the control its peer, then goes on to its children even if it has none itself. A parent is
// made before its children, and Make puts each new window on top, so the children lie over the
// parent. A control that already has a peer keeps it.
void TWin32WidgetSet::CreatePeers(TControl& control, HWND formWindow) {
  if (!control.Peer()) {
    std::unique_ptr<TWinPeer> peer;
    if (dynamic_cast<TButton*>(&control)) peer = std::make_unique<TButtonPeer>(control);
    else if (dynamic_cast<TEdit*>(&control)) peer = std::make_unique<TEditPeer>(control);
    else if (dynamic_cast<TMemo*>(&control)) peer = std::make_unique<TMemoPeer>(control);
    else if (dynamic_cast<TLabel*>(&control)) peer = std::make_unique<TLabelPeer>(control);
    else if (dynamic_cast<TPanel*>(&control)) peer = std::make_unique<TPanelPeer>(control);
    else if (dynamic_cast<TRadioGroup*>(&control)) peer = std::make_unique<TRadioGroupPeer>(control);
    else if (dynamic_cast<TTabControl*>(&control)) peer = std::make_unique<TTabControlPeer>(control);
    else if (dynamic_cast<TStatusBar*>(&control)) peer = std::make_unique<TStatusBarPeer>(control);
    else if (dynamic_cast<TImage*>(&control)) peer = std::make_unique<TImagePeer>(control);
    else if (auto* box = dynamic_cast<TPaintBox*>(&control)) {
      auto p = std::make_unique<TPaintBoxPeer>(control);
      TPaintBoxPeer* raw = p.get();
      peer = std::move(p);
      // The canvas draws through the same peer; it must not own it.
      struct TForward : TCanvasPeer {
        // Not owned: the control owns the peer, while the canvas owns this small forwarder. A
        // canvas call through it needs the peer to be alive still.
        TPaintBoxPeer* to;
        explicit TForward(TPaintBoxPeer* t) : to(t) {}
        void CopyRect(const TRect& d, const TBitmap& s, const TRect& r) override { to->CopyRect(d, s, r); }
        void TextOut(int x, int y, const AnsiString& t, const TFont& f, const TBrush& b, int m) override {
          to->TextOut(x, y, t, f, b, m);
        }
        void FillRect(const TRect& r, const TBrush& b) override { to->FillRect(r, b); }
      };
      box->Canvas()->SetPeer(std::make_unique<TForward>(raw));
    }
    if (peer) {
      TWinPeer* raw = peer.get();
      // The peer is attached before Create, which replays the properties: applying them can lead
      // back to the control and its children, and there the peer is looked up through Peer().
      control.SetPeer(std::move(peer));
      raw->Create(formWindow);
    }
  }
  if (auto* w = dynamic_cast<TWinControl*>(&control))
    for (int i = 0; i < w->ControlCount(); ++i) CreatePeers(*w->Controls(i), formWindow);
}

void TWin32WidgetSet::ShowForm(TForm& form) {
  // The windows are made at the first showing and kept for later ones. Any form but the main one
  // is owned by the main window, which keeps it above that window and closes it natively along
  // with it.
  if (!form.Peer()) {
    auto peer = std::make_unique<TFormPeer>(form);
    TFormPeer* raw = peer.get();
    form.SetPeer(std::move(peer));
    TForm* main = Application ? Application->MainForm() : nullptr;
    raw->Create(main && main != &form ? FormWindow(main) : nullptr);
    for (int i = 0; i < form.ControlCount(); ++i) CreatePeers(*form.Controls(i), raw->Handle());
  }
  auto* peer = static_cast<TFormPeer*>(form.Peer());
  ::ShowWindow(peer->Handle(), SW_SHOW);
  ::SetForegroundWindow(peer->Handle());
  // A form shown without an active control gets the first one in its order, so that the keyboard
  // works at once. The native focus is set after the window is shown, since hidden windows are no
  // use for it.
  if (!form.ActiveControl())
    if (TWinControl* first = form.FindNextControl(nullptr, true)) form.FocusControl(first);
  if (TWinControl* active = form.ActiveControl())
    if (active->Peer()) active->Peer()->SetFocus();
}

void TWin32WidgetSet::FormDestroyed(TForm&) {}

void TWin32WidgetSet::RunLoop() {
  MSG msg;
  while (!(Application && Application->Terminated())) {
    // Pending calls are run before the loop waits, because GetMessageW would otherwise sleep with
    // work left to do. The continue checks Terminated again, as such a call may end the program.
    // WakeMainLoop makes a sleeping wait return so that this test is reached.
    if (Application && Application->AsyncCallsPending()) {
      Application->ProcessAsyncCalls();
      continue;
    }
    // Zero means WM_QUIT and -1 an error; both end the loop.
    if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

void TWin32WidgetSet::RunModal(TForm& form) {
  // Every other window of the program takes no input while the form is up.
  std::vector<HWND> disabled;
  // Remembers just the windows that were enabled. A modal form opened from another one thus leaves
  // those the outer call disabled as they are, and the outer call enables them itself.
  if (Application)
    for (int i = 0; i < Application->ComponentCount(); ++i)
      if (auto* other = dynamic_cast<TForm*>(Application->Components(i)); other && other != &form)
        if (HWND h = FormWindow(other); h && ::IsWindowEnabled(h)) {
          ::EnableWindow(h, FALSE);
          disabled.push_back(h);
        }
  MSG msg;
  while (form.ModalResult() == mrNone) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // This loop has taken the WM_QUIT meant for the whole program. Posting it again lets the
      // outer loops end too, while the form counts as cancelled.
      if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
      form.SetModalResult(mrCancel);
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // Done while the modal form is still up: if it vanished with all other windows disabled, Windows
  // would activate another program.
  for (HWND h : disabled) ::EnableWindow(h, TRUE);
  if (!disabled.empty()) ::SetActiveWindow(disabled.front());
}

int TWin32WidgetSet::MessageBox(TForm* owner, const AnsiString& text, const AnsiString& caption, unsigned flags) {
  HWND ownerWindow = FormWindow(owner);
  // A hidden window is no useful owner. With none, MB_TASKMODAL still blocks the thread's other
  // top-level windows while the box is up.
  if (ownerWindow && !::IsWindowVisible(ownerWindow)) ownerWindow = nullptr;
  return ::MessageBoxW(ownerWindow, W(text).c_str(), W(caption).c_str(), flags | MB_TASKMODAL);
}

bool TWin32WidgetSet::ExecuteOpenDialog(TOpenDialog& dialog, TForm* owner) {
  // "description\0pattern;pattern\0...\0\0"
  std::wstring filter;
  for (const auto& f : dialog.Filters()) {
    filter += W(f.Description);
    filter += L'\0';
    for (std::size_t i = 0; i < f.Patterns.size(); ++i) {
      if (i) filter += L';';
      filter += W(f.Patterns[i]);
    }
    filter += L'\0';
  }
  filter += L'\0';
  std::wstring file = W(dialog.FileName());
  // The dialog reads the suggested name from this buffer and writes the chosen path into the same
  // one, so it needs room for long paths and a terminator even if the name is longer than the
  // usual size.
  file.resize(std::max<std::size_t>(file.size() + 1, 32768), L'\0');
  const std::wstring initialDir = W(dialog.InitialDir());
  const std::wstring title = W(dialog.Title());
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = FormWindow(owner);
  ofn.lpstrFilter = filter.size() > 1 ? filter.c_str() : nullptr;
  // The dialog counts filters from 1, and zero would mean a custom filter, so smaller values are
  // raised to 1.
  ofn.nFilterIndex = static_cast<DWORD>(std::max(1, dialog.FilterIndex()));
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  if (!::GetOpenFileNameW(&ofn)) return false;
  // The buffer keeps its full size after the dialog; cutting it at the first zero leaves just the
  // path. On cancel or failure the method has already returned and the dialog's file name stays as
  // it was.
  file.resize(std::wcslen(file.c_str()));
  dialog.SetFileName(U(file));
  return true;
}

LRESULT CALLBACK TWin32WidgetSet::TimerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && theWidgetSet) {
    auto it = theWidgetSet->FTimers.find(static_cast<UINT_PTR>(wp));
    // A WM_TIMER already in the queue can still arrive after KillTimer. Its id is no longer in the
    // map by then, so it is dropped without touching a timer that may be gone.
    if (it != theWidgetSet->FTimers.end()) userinput::TimerTick(*it->second);
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

void TWin32WidgetSet::UpdateTimer(TTimer& timer) {
  // Starts afresh at every change, so a new interval takes effect and a timer has at most one
  // native id. A disabled timer or an interval of zero ends here with the timer stopped.
  RemoveTimer(timer);
  if (!timer.Enabled() || timer.Interval() == 0) return;
  // A new number for each start, not a reused one, so that a late message for the old run cannot
  // be taken for a tick of the new.
  const UINT_PTR id = FNextTimerId++;
  FTimers[id] = &timer;
  FTimerIds[&timer] = id;
  ::SetTimer(FTimerWindow, id, timer.Interval(), nullptr);
}

void TWin32WidgetSet::RemoveTimer(TTimer& timer) {
  auto it = FTimerIds.find(&timer);
  // A timer that is not running has no entry, so removing it twice, or before its first start,
  // does no harm.
  if (it == FTimerIds.end()) return;
  ::KillTimer(FTimerWindow, it->second);
  // Uses the id stored in the entry, so this erase must come before the one that removes the entry
  // itself.
  FTimers.erase(it->second);
  FTimerIds.erase(it);
}

}  // namespace

std::unique_ptr<TWidgetSet> NewWidgetSet() { return std::make_unique<TWin32WidgetSet>(); }

// Hands out a font from the shared cache: the caller must not delete it or keep it beyond the life
// of the widget set. Without a widget set the result is null.
void* FontHandle(const TFont& font) { return theWidgetSet ? theWidgetSet->Fonts.Get(font) : nullptr; }

}  // namespace win32

std::unique_ptr<TWidgetSet> NewPlatformWidgetSet() { return win32::NewWidgetSet(); }
