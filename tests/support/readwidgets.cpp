// Prints what the controls of a program's window show, read from the
// controls themselves (another process asks them, as a screen reader
// would): the window test under Wine compares it with the file loaded.
//
//   readwidgets.exe TITLE [text | --bounds | --origin]
//   readwidgets.exe --foreground
//
// One line per control kind, the controls in reading order (top to bottom,
// then left to right): "edit TEXT" for each edit box, "radio N" with the
// checked radio button's place (-1: none), "tab N" with the selected tab,
// "status TEXT" with the status bar's first panel, "list N" for each list
// box with its chosen line (-1: none), followed by "line TEXT" for each of
// its lines.
// With "text", the texts of the static controls instead (a message box's
// message), one "text TEXT" line each, line breaks as spaces, and then the
// push buttons' captions, "button CAPTION" each, the default one (which
// Enter presses) as "default CAPTION".
// With --bounds instead, where each shown control lies in the window's
// client area: "KIND LEFT TOP WIDTH HEIGHT", KIND one of button, radio,
// label, edit, tab, status, group and other, and first "client WIDTH HEIGHT".
// With --origin, where the client area's top left corner is on the screen,
// as the window itself knows it: "origin X Y".
// With --foreground alone, the title of the window that takes the keys now
// ("foreground TITLE", nothing after it when there is none): a test waits
// for it before it types, since the X server's focus reaches the program's
// own idea of it only later.
// The exit code is 1 when no window has that title.

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "rtl/unicode.h"

namespace {

struct TChild {
  HWND Window;
  std::wstring Class;
  RECT Place;
};

BOOL CALLBACK Collect(HWND child, LPARAM data) {
  wchar_t name[64] = {};
  ::GetClassNameW(child, name, 64);
  RECT r{};
  ::GetWindowRect(child, &r);
  reinterpret_cast<std::vector<TChild>*>(data)->push_back({child, name, r});
  return TRUE;
}

std::string Text(HWND window) {
  const auto length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return WideToUtf8(text).str();
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argc < 2) {
    std::fputs("usage: readwidgets TITLE [text | --bounds | --origin] | --foreground\n", stderr);
    return 2;
  }
  if (std::wcscmp(argv[1], L"--foreground") == 0) {
    const HWND front = ::GetForegroundWindow();
    std::printf("foreground %s\n", front ? Text(front).c_str() : "");
    return 0;
  }
  const bool texts = argc > 2 && std::wcscmp(argv[2], L"text") == 0;
  const HWND top = ::FindWindowW(nullptr, argv[1]);
  if (!top) return 1;
  if (argc > 2 && std::wstring(argv[2]) == L"--origin") {
    POINT origin{0, 0};
    ::ClientToScreen(top, &origin);
    std::printf("origin %ld %ld\n", origin.x, origin.y);
    return 0;
  }
  std::vector<TChild> children;
  ::EnumChildWindows(top, &Collect, reinterpret_cast<LPARAM>(&children));
  if (argc > 2 && std::wstring(argv[2]) == L"--bounds") {
    RECT client{};
    ::GetClientRect(top, &client);
    std::printf("client %ld %ld\n", client.right, client.bottom);
    POINT origin{0, 0};
    ::ClientToScreen(top, &origin);
    for (const auto& c : children) {
      if (!::IsWindowVisible(c.Window)) continue;
      const LONG style = ::GetWindowLongW(c.Window, GWL_STYLE);
      const wchar_t* cls = c.Class.c_str();
      const char* kind = "other";
      if (_wcsicmp(cls, L"Button") == 0)
        kind = (style & BS_TYPEMASK) == BS_RADIOBUTTON ? "radio" : (style & BS_TYPEMASK) == BS_GROUPBOX ? "group" : "button";
      else if (_wcsicmp(cls, L"Static") == 0) kind = "label";
      else if (_wcsicmp(cls, L"Edit") == 0) kind = "edit";
      else if (_wcsicmp(cls, WC_TABCONTROLW) == 0) kind = "tab";
      else if (_wcsicmp(cls, STATUSCLASSNAMEW) == 0) kind = "status";
      std::printf("%s %ld %ld %ld %ld\n", kind, c.Place.left - origin.x, c.Place.top - origin.y,
                  c.Place.right - c.Place.left, c.Place.bottom - c.Place.top);
    }
    return 0;
  }
  std::stable_sort(children.begin(), children.end(), [](const TChild& a, const TChild& b) {
    return a.Place.top != b.Place.top ? a.Place.top < b.Place.top : a.Place.left < b.Place.left;
  });
  int radio = 0, checked = -1;
  for (const auto& c : children) {
    if (!::IsWindowVisible(c.Window)) continue;
    if (texts) {
      if (_wcsicmp(c.Class.c_str(), L"Static") != 0) continue;
      std::string text = Text(c.Window);
      for (char& ch : text)
        if (ch == '\r' || ch == '\n') ch = ' ';
      if (!text.empty()) std::printf("text %s\n", text.c_str());
      continue;
    }
    if (_wcsicmp(c.Class.c_str(), L"Edit") == 0) {
      std::printf("edit %s\n", Text(c.Window).c_str());
    } else if (_wcsicmp(c.Class.c_str(), STATUSCLASSNAMEW) == 0) {
      std::printf("status %s\n", Text(c.Window).c_str());
    } else if (_wcsicmp(c.Class.c_str(), WC_TABCONTROLW) == 0) {
      std::printf("tab %d\n", static_cast<int>(::SendMessageW(c.Window, TCM_GETCURSEL, 0, 0)));
    } else if (_wcsicmp(c.Class.c_str(), L"ListBox") == 0) {
      std::printf("list %d\n", static_cast<int>(::SendMessageW(c.Window, LB_GETCURSEL, 0, 0)));
      const auto count = ::SendMessageW(c.Window, LB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < count; ++i) {
        std::wstring line(static_cast<std::size_t>(::SendMessageW(c.Window, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
        ::SendMessageW(c.Window, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
        line.resize(line.size() - 1);
        std::printf("line %s\n", WideToUtf8(line).c_str());
      }
    } else if (_wcsicmp(c.Class.c_str(), L"Button") == 0 &&
               (::GetWindowLongW(c.Window, GWL_STYLE) & BS_TYPEMASK) == BS_RADIOBUTTON) {
      if (::SendMessageW(c.Window, BM_GETCHECK, 0, 0) == BST_CHECKED) checked = radio;
      ++radio;
    }
  }
  if (!texts) {
    std::printf("radio %d\n", checked);
    return 0;
  }
  std::stable_sort(children.begin(), children.end(),
                   [](const TChild& a, const TChild& b) { return a.Place.left < b.Place.left; });
  for (const auto& c : children) {
    const LONG style = ::GetWindowLongW(c.Window, GWL_STYLE);
    if (!::IsWindowVisible(c.Window) || _wcsicmp(c.Class.c_str(), L"Button") != 0) continue;
    if ((style & BS_TYPEMASK) != BS_PUSHBUTTON && (style & BS_TYPEMASK) != BS_DEFPUSHBUTTON) continue;
    std::printf("%s %s\n", (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? "default" : "button", Text(c.Window).c_str());
  }
  return 0;
}
