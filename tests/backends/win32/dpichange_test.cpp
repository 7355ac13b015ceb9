// The Win32 backend at another DPI: a form moved to a monitor of 192 dots
// per inch (WM_DPICHANGED) places every control and sizes every font anew
// from the layout's units, keeps them in those units, and takes the window
// to the rectangle Windows suggests. Its windows need a display: the window
// test under Wine runs it.
#include <gtest/gtest.h>

#include "forms/widgetset.h"
// After the form layer: <windows.h> defines macros of its names.
#include "backends/win32/peer.h"

namespace {

RECT InClient(HWND window, HWND form) {
  RECT r{};
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

LONG FontHeight(HWND window) {
  LOGFONTW lf{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  return lf.lfHeight;
}

TEST(DpiChange, EveryControlIsPlacedAndSizedAnewFromTheLayoutsUnits) {
  InstallWidgetSet(NewPlatformWidgetSet());
  {
    TApplication app;
    auto* form = new TForm(&app);
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 20, 150, 100);
    auto* button = new TButton(form);
    button->SetParent(panel);  // at 15, 25 in the form's client area
    button->SetBounds(5, 5, 100, 25);
    button->Font()->SetHeight(-15);
    form->Show();
    const int before = form->CurrentPPI();
    const HWND window = static_cast<win32::TWinPeer*>(form->Peer())->Handle();
    const HWND native = static_cast<win32::TWinPeer*>(button->Peer())->Handle();
    EXPECT_EQ(FontHeight(native), ScaleToPPI(-15, before));

    RECT suggested{40, 30, 40 + 700, 30 + 500};
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(form->CurrentPPI(), 192);
    const RECT r = InClient(native, window);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 50);
    EXPECT_EQ(FontHeight(native), -30);
    RECT outer{};
    ::GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 40);
    EXPECT_EQ(outer.right - outer.left, 700);
    // The form keeps the layout's units: the button is where it was.
    EXPECT_EQ(button->BoundsRect(), (TRect{5, 5, 105, 30}));
    EXPECT_EQ(form->Left(), 20);  // 40 pixels at 192
  }
  InstallWidgetSet(nullptr);
}

}  // namespace
