/*
 * Runs two kinds of modal box: the system's message box, and a question box whose buttons carry
 * the caller's own captions. The question box starts from an empty dialog template in memory; when
 * the dialog is initialised, it measures its text and captions, makes its controls and sizes
 * itself. Its state lives on the stack of the function that runs it and is reached through the
 * dialog's user data. A pressed button's identifier is turned back into its index, which ends the
 * dialog and becomes the result.
 */
#include "backends/win32/messagebox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "backends/win32/dpi.h"
#include "backends/win32/fonts.h"
#include "rtl/unicode.h"

namespace win32 {

int RunMessageBox(HWND owner, const AnsiString& text, const AnsiString& caption, unsigned flags) {
  // A hidden window is not used as the owner. MB_TASKMODAL still disables the thread's top-level
  // windows when there is none.
  if (owner && !::IsWindowVisible(owner)) owner = nullptr;
  return ::MessageBoxW(owner, Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), flags | MB_TASKMODAL);
}

namespace {

// The question box's sizes at 96 dots per inch, those of the message box
// of the other backend; it is drawn at its owner's DPI.
constexpr int kMargin = 12, kIcon = 32, kButtonH = 25, kButtonMinW = 80, kButtonPad = 24, kGap = 8;
// Longer lines wrap. At 144 dots per inch the limit is 630 pixels.
constexpr int kMaxTextWidth = 420;
// The buttons' command identifiers: the cancel button has the one Escape
// and the close box send.
constexpr int kFirstButton = 100;

// Any other value gives null: the box then has no icon and its text starts at the left margin.
LPCWSTR SystemIcon(unsigned icon) {
  switch (icon) {
    case MB_ICONERROR: return IDI_ERROR;
    case MB_ICONWARNING: return IDI_WARNING;
    case MB_ICONINFORMATION: return IDI_INFORMATION;
    case MB_ICONQUESTION: return IDI_QUESTION;
    default: return nullptr;
  }
}

// Refers to the caller's question without copying it, which holds because the dialog ends before
// RunQuestion returns.
struct TQuestionBox {
  const TQuestion& question;
  HWND owner;
  int dpi;
  HICON icon = nullptr;
  RECT iconAt{};

  int Px(int v) const { return ScaleToPPI(v, dpi); }
  // With three buttons and the last one cancelling, the identifiers are 100, 101 and IDCANCEL;
  // QuestionProc reverses this.
  int IdOf(std::size_t button) const {
    return button == question.CancelButton ? IDCANCEL : kFirstButton + static_cast<int>(button);
  }

  // Makes the text, the buttons and the box's size and place; the focus
  // goes to the default button, which Enter presses.
  void Build(HWND box) {
    const HFONT font = static_cast<HFONT>(FontHandle(DialogFont(), dpi));
    HINSTANCE inst = ::GetModuleHandleW(nullptr);
    const std::wstring text = Utf8ToWide(question.Text);
    HDC dc = ::GetDC(box);
    const HGDIOBJ old = ::SelectObject(dc, font);
    // DrawTextW sets the right and bottom edges to what the wrapped text needs. The label uses the
    // same font and also takes "&" literally, so its lines match the measured ones.
    RECT textRect{0, 0, Px(kMaxTextWidth), 0};
    ::DrawTextW(dc, text.c_str(), -1, &textRect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // All the buttons get the width of the widest: at 96 dots per inch a caption of 70 pixels
    // gives 94, a short one the least width of 80.
    int buttonW = Px(kButtonMinW);
    for (const AnsiString& b : question.Buttons) {
      const std::wstring caption = Utf8ToWide(b);
      SIZE size{};
      ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
      buttonW = std::max<int>(buttonW, size.cx + Px(kButtonPad));
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(box, dc);

    const int n = static_cast<int>(question.Buttons.size());
    const int margin = Px(kMargin), iconSize = icon ? Px(kIcon) : 0, gap = Px(kGap), buttonH = Px(kButtonH);
    // The spare pixel gives the label a little room before it would wrap a line that was measured
    // as whole.
    const int textW = textRect.right + 1, textH = textRect.bottom;
    const int textX = margin + (icon ? iconSize + margin : 0);
    // The lower of icon and text decides nothing here; a text lower than the icon is centred
    // beside it.
    const int contentH = std::max(iconSize, textH);
    const int buttonsW = n * buttonW + (n - 1) * gap;
    // The widest need wins. Two buttons of 80 take 2 * 80 + 8 = 168, with margins 192; a text of
    // 100 without an icon needs 133. The box is 192 wide and the buttons start at (192 - 168) / 2
    // = 12.
    const int w = std::max({textX + textW + margin + Px(8), buttonsW + 2 * margin, Px(180)});
    const int buttonsY = margin + contentH + Px(16);
    const int h = buttonsY + buttonH + margin;
    iconAt = RECT{margin, margin, margin + iconSize, margin + iconSize};

    HWND label = ::CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, textX,
                                   margin + (contentH - textH) / 2, textW, textH, box, nullptr, inst, nullptr);
    ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    HWND focus = nullptr;
    int x = (w - buttonsW) / 2;
    for (std::size_t i = 0; i < question.Buttons.size(); ++i) {
      const bool isDefault = i == question.DefaultButton;
      HWND button = ::CreateWindowExW(
          0, L"BUTTON", Utf8ToWide(question.Buttons[i]).c_str(),
          WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
          x, buttonsY, buttonW, buttonH, box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(i))), inst, nullptr);
      ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      if (isDefault) focus = button;
      x += buttonW + gap;
    }
    ::SendMessageW(box, DM_SETDEFID, static_cast<WPARAM>(IdOf(question.DefaultButton)), 0);

    // The outer size for that client area, centred over the owner on its
    // monitor's work area (over the screen without an owner).
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(box, GWL_STYLE));
    const DWORD ex = static_cast<DWORD>(::GetWindowLongW(box, GWL_EXSTYLE));
    RECT outer{0, 0, w, h};
    AdjustWindowRectForDpi(outer, style, ex, dpi);
    RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Stays empty without an owner.
    RECT over{};
    if (owner) ::GetWindowRect(owner, &over);
    const TRect at = CentredOver(TRect{over.left, over.top, over.right, over.bottom}, outer.right - outer.left,
                                 outer.bottom - outer.top, TRect{work.left, work.top, work.right, work.bottom});
    ::SetWindowPos(box, HWND_TOP, at.Left, at.Top, at.Width(), at.Height(), 0);
    ::SetFocus(focus);
  }
};

INT_PTR CALLBACK QuestionProc(HWND box, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored it; a dialog gets some messages before that one.
  auto* self = reinterpret_cast<TQuestionBox*>(::GetWindowLongPtrW(box, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      ::SetWindowLongPtrW(box, DWLP_USER, lp);
      // The pointer is stored first, so that messages sent while Build makes the controls find it.
      reinterpret_cast<TQuestionBox*>(lp)->Build(box);
      return FALSE;  // the focus is set
    case WM_COMMAND: {
      // Enter, Escape and the close box also arrive with a zero high word, which equals
      // BN_CLICKED, so they pass this test.
      if (!self || HIWORD(wp) != BN_CLICKED) return FALSE;
      const int id = LOWORD(wp);
      std::size_t answer = self->question.DefaultButton;  // IDOK: Enter without a default
      if (id == IDCANCEL) answer = self->question.CancelButton;
      else if (id >= kFirstButton && id < kFirstButton + static_cast<int>(self->question.Buttons.size()))
        answer = static_cast<std::size_t>(id - kFirstButton);
      else if (id != IDOK) return FALSE;
      ::EndDialog(box, static_cast<INT_PTR>(answer));
      return TRUE;
    }
    case WM_PAINT: {
      // Without an icon the dialog's default painting is enough.
      if (!self || !self->icon) return FALSE;
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(box, &ps);
      const RECT& r = self->iconAt;
      ::DrawIconEx(dc, r.left, r.top, self->icon, r.right - r.left, r.bottom - r.top, 0, nullptr, DI_NORMAL);
      ::EndPaint(box, &ps);
      return TRUE;
    }
    default: return FALSE;
  }
}

}  // namespace

std::size_t RunQuestion(HWND owner, const TQuestion& question) {
  if (owner && !::IsWindowVisible(owner)) owner = nullptr;
  TQuestionBox box{question, owner, owner ? WindowDpi(owner) : SystemDpi()};
  // Loaded at the box's DPI before the dialog starts, since Build leaves room for it. A shared
  // icon must not be destroyed.
  if (LPCWSTR icon = SystemIcon(question.Icon & MB_ICONMASK))
    box.icon = static_cast<HICON>(::LoadImageW(nullptr, icon, IMAGE_ICON, box.Px(kIcon), box.Px(kIcon), LR_SHARED));

  // An empty template: the box lays itself out in pixels of its DPI.
  std::vector<WORD> layout(sizeof(DLGTEMPLATE) / sizeof(WORD) + 2);
  // Valid only until the insertion below, which may move the vector's storage; the call therefore
  // asks for the data again.
  auto* dialog = reinterpret_cast<DLGTEMPLATE*>(layout.data());
  dialog->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  const std::wstring caption = Utf8ToWide(question.Caption);
  // The title follows two zero words, which stand for no menu and the standard dialog class. The
  // item count stays zero too, as Build makes the controls.
  layout.insert(layout.end(), caption.begin(), caption.end());
  layout.push_back(0);
  const INT_PTR answer =
      ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<DLGTEMPLATE*>(layout.data()), owner,
                                &QuestionProc, reinterpret_cast<LPARAM>(&box));
  // A negative result means the dialog could not be run; it counts as a cancel.
  if (answer < 0) return question.CancelButton;
  return static_cast<std::size_t>(answer);
}

}  // namespace win32
