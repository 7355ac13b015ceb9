// The reference for the editor's start-up under Wine: a plain Win32 program
// that puts up the same windows as the editor does when it starts (the
// window, the slots' group box and its eight radio buttons, the panel, the
// hidden tab control with its labels and edit boxes, the six buttons and
// the status bar), each made once at its place, in the same fonts, with the
// same manifest. No layout, no form layer, nothing else.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <commctrl.h>

namespace {

HFONT Face(int height, bool bold) {
  return ::CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       L"ＭＳ Ｐゴシック");
}

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, HFONT font,
           DWORD ex = 0) {
  HWND child = ::CreateWindowExW(ex, cls, text, WS_CHILD | WS_CLIPSIBLINGS | style, x, y, w, h, parent, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.hInstance = inst;
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  wc.lpfnWndProc = &Proc;
  wc.lpszClassName = L"PlainWindow";
  ::RegisterClassExW(&wc);

  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT outer{0, 0, 539, 350};
  ::AdjustWindowRectEx(&outer, style, FALSE, 0);
  const int w = outer.right - outer.left, h = outer.bottom - outer.top;
  HWND main = ::CreateWindowExW(0, L"PlainWindow", L"plain", style, (::GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                                (::GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, nullptr, nullptr, inst, nullptr);
  const HFONT bold = Face(-15, true), small = Face(-12, false);

  // Made from the last to the first, so that each lies above the ones
  // before it (a new child window goes below its siblings).
  HWND status = Child(main, STATUSCLASSNAMEW, L"", WS_VISIBLE | SBARS_SIZEGRIP, 0, 331, 539, 19, small);
  int part = 500;
  ::SendMessageW(status, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&part));
  const wchar_t* buttons[] = {L"ファイル読み込み", L"クリアー", L"ファイル書き込み", L"Ｈｅｌｐ", L"Ａｂｏｕｔ．．．", L"終了"};
  for (int i = 5; i >= 0; --i)
    Child(main, L"BUTTON", buttons[i], WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == 1 || i == 2 ? WS_DISABLED : 0),
          384, 16 + 40 * i, 137, 25, bold);
  const int editTops[] = {56, 88, 88, 120, 152, 184, 216};
  const int editLefts[] = {136, 136, 240, 136, 136, 136, 136};
  for (int i = 6; i >= 0; --i)
    Child(main, L"EDIT", L"0", WS_TABSTOP | ES_AUTOHSCROLL, 16 + editLefts[i], 64 + editTops[i], 57, 23, bold,
          WS_EX_CLIENTEDGE);
  const wchar_t* labels[] = {L"Ｌｅｖｅｌ", L"Ｖｉｔａｌｉｔｙ", L"Ａｔｔ", L"Ｄｅｆ", L"Ｄｅｘ", L"Ｍｏｖ"};
  Child(main, L"STATIC", L"／", SS_LEFT, 16 + 208, 64 + 88, 21, 21, Face(-21, true));
  for (int i = 5; i >= 0; --i) Child(main, L"STATIC", labels[i], SS_LEFT, 16 + 56, 64 + 56 + 32 * i, 72, 15, bold);
  HWND tabs = Child(main, WC_TABCONTROLW, L"", WS_TABSTOP | TCS_MULTILINE, 16, 64, 353, 257, bold);
  const wchar_t* names[] = {L"ザンベルク", L"ミルダ", L"エルシア", L"タリム", L"フェネラ", L"ロザナ", L"ガレス", L"ユラン"};
  for (int i = 0; i < 8; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(names[i]);
    ::SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  Child(main, L"STATIC", L"ファイルを読み込んで下さい", WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN, 16, 64,
        353, 257, bold);
  HWND first = nullptr;
  const wchar_t* slots[] = {L"１", L"２", L"３", L"４", L"５", L"６", L"７", L"８"};
  for (int i = 7; i >= 0; --i)
    first = Child(main, L"BUTTON", slots[i], WS_VISIBLE | BS_RADIOBUTTON | (i == 0 ? WS_TABSTOP : 0), 24 + 42 * i, 24,
                  42, 20, bold);
  Child(main, L"BUTTON", L"セーブデータ番号", WS_VISIBLE | BS_GROUPBOX, 16, 8, 353, 41, bold);

  ::ShowWindow(main, SW_SHOW);
  ::SetForegroundWindow(main);
  ::SetFocus(first);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}
