/*
 * Shows a help page in a window of its own, or hands the file to the system's viewer on Windows
 * before Vista. A request reads and parses the page, then either refills the open viewer or makes
 * a frame holding a page window and a close button. The window procedures reach the viewer's state
 * through one global pointer, which is set before the frame is made and cleared when the frame is
 * destroyed. A size change runs from the frame to the page, which lays the document out anew for
 * its width and then clamps the scroll position. Anchors and scrolling work on that layout, so it
 * must exist before an anchor is looked up.
 */
#include "backends/win32/helpviewer.h"

#include <algorithm>
#include <memory>
#include <string>

#include "backends/win32/dpi.h"
#include "backends/win32/fonts.h"
#include "classes/fileutil.h"
#include "helppage/layout.h"
#include "helppage/parser.h"
#include "helppage/viewer.h"
#include "rtl/unicode.h"

#include <windows.h>
#include <commctrl.h>
#include <versionhelpers.h>

namespace win32 {

namespace {

using helppage::TFace;

const wchar_t* const kFrameClass = L"Help";
const wchar_t* const kPageClass = L"HelpPage";

// The handle is shared and belongs to the backend's font cache, so nothing here may delete it.
HFONT FontOf(TFace face, int dpi) { return static_cast<HFONT>(FontHandle(helppage::FontFor(face), dpi)); }

// Drops the top byte, which GDI would read as the kind of colour (a palette index, for example)
// and not as part of it.
COLORREF Colour(TColor c) { return static_cast<COLORREF>(c & 0xFFFFFF); }

// Measures text for the layout with the same fonts Paint draws with, so the measured widths hold
// on the screen. Each call leaves its font selected in the device context; the caller puts the old
// one back.
class TGdiMeasure : public helppage::TMeasure {
public:
  TGdiMeasure(HDC dc, int dpi) : FDc(dc), FDpi(dpi) {}
  int Width(std::string_view text, TFace face) override {
    ::SelectObject(FDc, FontOf(face, FDpi));
    const std::wstring w = Utf8ToWide(AnsiString(std::string(text)));
    SIZE size{};
    ::GetTextExtentPoint32W(FDc, w.c_str(), static_cast<int>(w.size()), &size);
    return size.cx;
  }
  int LineHeight(TFace face) override {
    ::SelectObject(FDc, FontOf(face, FDpi));
    TEXTMETRICW tm{};
    ::GetTextMetricsW(FDc, &tm);
    // A third of the font's height is added as space between lines: a height of 15 gives lines of
    // 20 pixels.
    return tm.tmHeight + tm.tmHeight / 3;
  }

private:
  HDC FDc;
  int FDpi;
};

// The open viewer.
struct THelp {
  HWND frame = nullptr, page = nullptr, button = nullptr;
  int dpi = ScreenPixelsPerInch;  // the viewer's sizes are the layouts' units at 96
  helppage::TDocument doc;
  helppage::TLayout layout;
  // The pixels of the layout scrolled off above the page. ScrollTo keeps it between 0 and the
  // start of the last screenful.
  int top = 0;

  int PageHeight() const {
    RECT r;
    ::GetClientRect(page, &r);
    return r.bottom;
  }
  void Relayout() {
    RECT r;
    ::GetClientRect(page, &r);
    HDC dc = ::GetDC(page);
    // Selecting a stock font here yields the context's own font, to be put back before the context
    // is released with a shared font still in it.
    const HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    TGdiMeasure measure(dc, dpi);
    layout = helppage::Lay(doc, r.right, measure);
    ::SelectObject(dc, old);
    ::ReleaseDC(page, dc);
    // The new layout may be shorter than the old one, so the old position is clamped again; this
    // also updates the scroll bar and repaints.
    ScrollTo(top);
  }
  void ScrollTo(int y) {
    const int height = PageHeight();
    // With a layout of 1000 and a page of 400 pixels, a request for 900 gives 600. A layout
    // shorter than the page gives a negative limit, which becomes 0. Callers may therefore pass
    // any position, even one past the end.
    top = std::max(0, std::min(y, layout.height - height));
    // The range ends at height - 1 because Windows lets the thumb go to range end - page size + 1:
    // 999 - 400 + 1 = 600, the same limit as above. SIF_DISABLENOSCROLL greys the bar when all
    // fits instead of hiding it, which would change the page's width and so the layout.
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, std::max(0, layout.height - 1),
                  static_cast<UINT>(std::max(0, height)), top, 0};
    ::SetScrollInfo(page, SB_VERT, &si, TRUE);
    ::InvalidateRect(page, nullptr, FALSE);
  }
  void ShowAnchor(const std::string& name) {
    // The anchor's name is the context number in decimal, such as "12"; an unknown one shows the
    // start of the page.
    const auto it = layout.anchors.find(name);
    ScrollTo(it == layout.anchors.end() ? 0 : it->second);
  }
  // The keys the page and the button share; true when Key was one.
  bool Key(WPARAM key) {
    // A screenful keeps one line of the old view: 400 pixels with lines of 20 move by 380. In a
    // very low window it still moves by one line.
    const int line = layout.lineStep, screenful = std::max(line, PageHeight() - line);
    switch (key) {
      // Destroying the frame deletes this object before the call returns, so no member may be
      // touched afterwards.
      case VK_ESCAPE: ::DestroyWindow(frame); return true;
      case VK_UP: ScrollTo(top - line); return true;
      case VK_DOWN: ScrollTo(top + line); return true;
      case VK_PRIOR: ScrollTo(top - screenful); return true;
      case VK_NEXT: ScrollTo(top + screenful); return true;
      case VK_HOME: ScrollTo(0); return true;
      case VK_END: ScrollTo(layout.height); return true;
      default: return false;
    }
  }
  void Wheel(WPARAM wp) {
    // Turning the wheel away from the user gives a positive delta and scrolls up: a delta of -240
    // is -2 notches, which adds to top.
    const int notches = GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
    ScrollTo(top - notches * helppage::kWheelLines * layout.lineStep);
  }
  void Paint(HDC target, const RECT& client) {
    // Drawn off screen first, so scrolling does not flicker.
    HDC dc = ::CreateCompatibleDC(target);
    // Made compatible with the target, as a new memory context holds a monochrome bitmap and would
    // give another such. The sizes are at least 1 for a page without area.
    HBITMAP bitmap = ::CreateCompatibleBitmap(target, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    const HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    // Takes rectangles in the layout's coordinates and shifts them up by the scroll position. The
    // background passes top itself, so that the shift cancels out.
    const auto fill = [&](const TRect& r, TColor c) {
      RECT rect{r.Left, r.Top - top, r.Right, r.Bottom - top};
      HBRUSH brush = ::CreateSolidBrush(Colour(c));
      ::FillRect(dc, &rect, brush);
      ::DeleteObject(brush);
    };
    fill(TRect{0, top, client.right, top + client.bottom}, helppage::kPageColor);
    for (const TRect& r : layout.shades) fill(r, helppage::kShadeColor);
    for (const TRect& r : layout.rules) fill(r, helppage::kRuleColor);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Colour(helppage::kTextColor));
    const HGDIOBJ oldFont = ::SelectObject(dc, FontOf(TFace::Text, dpi));
    for (const helppage::TPlacedText& t : layout.texts) {
      const int y = t.y - top;
      // Lines wholly above or below the page are skipped; those partly visible are drawn and
      // clipped.
      if (y > client.bottom || y + t.lineHeight < 0) continue;
      ::SelectObject(dc, FontOf(t.face, dpi));
      // The text is centred in its line: a font height of 15 in a line of 20 starts 2 pixels down.
      TEXTMETRICW tm{};
      ::GetTextMetricsW(dc, &tm);
      const std::wstring w = Utf8ToWide(AnsiString(t.text));
      ::TextOutW(dc, t.x, y + (t.lineHeight - tm.tmHeight) / 2, w.c_str(), static_cast<int>(w.size()));
    }
    ::SelectObject(dc, oldFont);
    ::BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ::SelectObject(dc, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
};

// Null while no viewer is open. The frame's WM_NCDESTROY frees the object, so each window
// procedure tests the pointer first.
THelp* theHelp = nullptr;

LRESULT CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Messages sent while the window is still being created arrive before its handle is stored, and
  // get the default handling.
  if (!theHelp || theHelp->page != hwnd) return ::DefWindowProcW(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_SIZE: theHelp->Relayout(); return 0;
    // Paint covers the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      RECT client;
      ::GetClientRect(hwnd, &client);
      theHelp->Paint(dc, client);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_VSCROLL: {
      // The thumb's position is read from the scroll bar, since the message itself carries only 16
      // bits of it and a long page can exceed that.
      SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
      ::GetScrollInfo(hwnd, SB_VERT, &si);
      const int line = theHelp->layout.lineStep, page = std::max(line, static_cast<int>(si.nPage) - line);
      switch (LOWORD(wp)) {
        case SB_LINEUP: theHelp->ScrollTo(theHelp->top - line); break;
        case SB_LINEDOWN: theHelp->ScrollTo(theHelp->top + line); break;
        case SB_PAGEUP: theHelp->ScrollTo(theHelp->top - page); break;
        case SB_PAGEDOWN: theHelp->ScrollTo(theHelp->top + page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: theHelp->ScrollTo(si.nTrackPos); break;
        case SB_TOP: theHelp->ScrollTo(0); break;
        case SB_BOTTOM: theHelp->ScrollTo(theHelp->layout.height); break;
        default: break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL: theHelp->Wheel(wp); return 0;
    case WM_KEYDOWN:
      if (theHelp->Key(wp)) return 0;
      break;
    // A plain child window does not take the focus on a click by itself, and the keys go to the
    // focused window.
    case WM_LBUTTONDOWN: ::SetFocus(hwnd); return 0;
    default: break;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

// Escape and Enter on the focused button close the viewer too.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  // Space is left to the button, whose click then reaches the frame as WM_COMMAND.
  if (theHelp && (msg == WM_KEYDOWN || msg == WM_CHAR)) {
    if (wp == VK_RETURN || wp == VK_ESCAPE) {
      if (msg == WM_KEYDOWN) ::DestroyWindow(theHelp->frame);
      return 0;
    }
    if (msg == WM_KEYDOWN && theHelp->Key(wp)) return 0;
  }
  return ::DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (!theHelp || theHelp->frame != hwnd) return ::DefWindowProcW(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_SIZE: {
      const int w = LOWORD(lp), h = HIWORD(lp);
      const auto px = [](int v) { return ScaleToPPI(v, theHelp->dpi); };
      const int barH = px(helppage::kButtonBarHeight), buttonW = px(helppage::kButtonWidth);
      const int buttonH = px(helppage::kButtonHeight);
      // A frame lower than the button bar gives the page a height of 0, not a negative one.
      const int pageH = std::max(0, h - barH);
      ::MoveWindow(theHelp->page, 0, 0, w, pageH, TRUE);
      ::MoveWindow(theHelp->button, w - buttonW - px(8), pageH + (barH - buttonH) / 2, buttonW, buttonH, TRUE);
      return 0;
    }
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lp) == theHelp->button && HIWORD(wp) == BN_CLICKED) ::DestroyWindow(hwnd);
      return 0;
    case WM_SETFOCUS: ::SetFocus(theHelp->page); return 0;
    case WM_DPICHANGED: {
      // Set before the window is resized below, because the WM_SIZE this causes scales the bar and
      // measures the text with it.
      theHelp->dpi = HIWORD(wp);
      ::SendMessageW(theHelp->button, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(DialogFont(), theHelp->dpi)), TRUE);
      const auto* r = reinterpret_cast<const RECT*>(lp);
      ::SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    // The default handling passes an unused wheel message to the parent, so turning the wheel with
    // the focus on the button ends here.
    case WM_MOUSEWHEEL: theHelp->Wheel(wp); return 0;
    case WM_KEYDOWN:
      if (theHelp->Key(wp)) return 0;
      break;
    case WM_ERASEBKGND: {
      RECT r;
      ::GetClientRect(hwnd, &r);
      ::FillRect(reinterpret_cast<HDC>(wp), &r, ::GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_NCDESTROY: {
      // The child windows are already gone at this message, so none of their procedures can need
      // the object any more.
      delete theHelp;
      theHelp = nullptr;
      break;
    }
    default: break;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

void RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  // No background brush is set: the frame erases itself and the page paints all of its area.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
  wc.lpfnWndProc = &FrameProc;
  // Kept in variables because the class structure only points to the names until they are
  // registered.
  const std::wstring frameClass = WindowClassName(kFrameClass), pageClass = WindowClassName(kPageClass);
  wc.lpszClassName = frameClass.c_str();
  ::RegisterClassExW(&wc);
  wc.hIcon = nullptr;
  wc.lpfnWndProc = &PageProc;
  wc.lpszClassName = pageClass.c_str();
  ::RegisterClassExW(&wc);
}

}  // namespace

// The file is read and checked before an open viewer is touched, so a failure leaves that viewer
// showing its old page.
bool ShowHelpWindow(void* owner, const AnsiString& file, unsigned context) {
  std::string html;
  try {
    const auto bytes = ReadWholeFile(file);
    html.assign(bytes.begin(), bytes.end());
  } catch (const Exception& e) {
    ::MessageBoxW(static_cast<HWND>(owner), Utf8ToWide(e.Message()).c_str(), Utf8ToWide(helppage::kTitle).c_str(),
                  MB_OK | MB_ICONERROR);
    return false;
  }
  if (const std::string why = helppage::NotAPage(html, file.str()); !why.empty()) {
    ::MessageBoxW(static_cast<HWND>(owner), Utf8ToWide(AnsiString(why)).c_str(), Utf8ToWide(helppage::kTitle).c_str(),
                  MB_OK | MB_ICONERROR);
    return false;
  }
  helppage::TDocument doc = helppage::Parse(html);
  const std::wstring title = Utf8ToWide(AnsiString(doc.title.empty() ? std::string(helppage::kTitle) : doc.title));
  if (theHelp) {
    theHelp->doc = std::move(doc);
    theHelp->top = 0;
    // Must come before ShowAnchor, which looks the anchor up in the new layout.
    theHelp->Relayout();
    theHelp->ShowAnchor(std::to_string(context));
    ::SetWindowTextW(theHelp->frame, title.c_str());
    ::ShowWindow(theHelp->frame, SW_SHOWNORMAL);
    ::SetForegroundWindow(theHelp->frame);
    return true;
  }

  RegisterClasses();
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  const int dpi = owner ? WindowDpi(static_cast<HWND>(owner)) : SystemDpi();
  RECT outer{0, 0, ScaleToPPI(helppage::kWindowWidth, dpi), ScaleToPPI(helppage::kWindowHeight, dpi)};
  AdjustWindowRectForDpi(outer, style, 0, dpi);
  // The whole screen stands in if the work area cannot be had.
  RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT over{};
  if (owner && ::IsWindowVisible(static_cast<HWND>(owner))) ::GetWindowRect(static_cast<HWND>(owner), &over);
  const TRect at = CentredOver(TRect{over.left, over.top, over.right, over.bottom}, outer.right - outer.left,
                                         outer.bottom - outer.top, TRect{work.left, work.top, work.right, work.bottom});

  auto help = std::make_unique<THelp>();
  help->dpi = dpi;
  help->doc = std::move(doc);
  theHelp = help.get();
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  // The frame gets no owner window: Owner serves for the place and the DPI only. It stays hidden
  // until it is laid out.
  help->frame = ::CreateWindowExW(0, WindowClassName(kFrameClass).c_str(), title.c_str(), style, at.Left, at.Top, at.Width(), at.Height(),
                                  nullptr, nullptr, inst, nullptr);
  // The frame's handle was not stored yet, so FrameProc has freed nothing; the unique_ptr does
  // that on return.
  if (!help->frame) {
    theHelp = nullptr;
    return false;
  }
  help->page = ::CreateWindowExW(0, WindowClassName(kPageClass).c_str(), L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, 0, 0, 1, 1,
                                 help->frame, nullptr, inst, nullptr);
  help->button = ::CreateWindowExW(0, L"BUTTON", Utf8ToWide(helppage::kCloseCaption).c_str(),
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 1, 1, help->frame, nullptr,
                                   inst, nullptr);
  ::SendMessageW(help->button, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(DialogFont(), dpi)), FALSE);
  ::SetWindowSubclass(help->button, &ButtonProc, 1, 0);
  // The frame frees the viewer when it is destroyed.
  help.release();
  // The page and the button were made 1 by 1 pixel. This message places them and so lays the
  // document out, which ShowAnchor needs.
  RECT client;
  ::GetClientRect(theHelp->frame, &client);
  ::SendMessageW(theHelp->frame, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  theHelp->ShowAnchor(std::to_string(context));
  ::ShowWindow(theHelp->frame, SW_SHOW);
  ::SetForegroundWindow(theHelp->frame);
  ::SetFocus(theHelp->page);
  return true;
}

bool ShowHelp(void* owner, const AnsiString& file, unsigned context) {
  // Windows has shipped a viewer for .HLP files only up to XP; later systems
  // have at most a stub that says so.
  if (!::IsWindowsVistaOrGreater())
    return ::WinHelpW(static_cast<HWND>(owner), Utf8ToWide(file).c_str(), HELP_CONTEXT, context) != 0;
  return ShowHelpWindow(owner, file, context);
}

}  // namespace win32
