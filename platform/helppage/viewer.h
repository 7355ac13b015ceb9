#pragma once
// What the two help viewers (the FLTK and the Win32 backend's) share: the
// fonts of the page's faces, the colours they draw with, the window's size
// and its 閉じる button.

#include "forms/graphics.h"
#include "helppage/document.h"

namespace helppage {

// The font of each face: the windows' Japanese faces, "ＭＳ ゴシック"
// (fixed pitch) for typewriter text.
TFont FontFor(TFace face);

// The colours the viewer draws with.
constexpr TColor kPageColor = clWhite;
constexpr TColor kTextColor = clBlack;
constexpr TColor kRuleColor = RGB(160, 160, 160);
constexpr TColor kShadeColor = RGB(236, 233, 226);

// The viewer window: its title when the page has none (and the caption of
// its messages), its client size, the close button along its bottom and
// how far one wheel notch scrolls.
constexpr const char* kTitle = "ヘルプ";
constexpr int kWindowWidth = 560, kWindowHeight = 440;
constexpr int kButtonWidth = 88, kButtonHeight = 25, kButtonBarHeight = 37;
constexpr const char* kCloseCaption = "閉じる";
constexpr int kWheelLines = 3;

}  // namespace helppage
