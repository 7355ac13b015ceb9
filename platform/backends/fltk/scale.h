#pragma once
// The screen's scale on X11. The layouts are drawn at 96 dots per inch; a
// desktop that wants larger text and controls says so in the X resource
// Xft.dpi (192 for twice the size) or, for programs that scale by whole
// numbers, in GDK_SCALE; SAVEEDIT_SCALE (1.5, 2) overrides both. The backend
// draws every window, font and frame at that scale and hands the form layer
// the layouts' units.

#include "forms/graphics.h"

namespace fltkbackend {

// The dots per inch of those settings (null when one is not set): the larger
// of Xft.dpi and 96 x GDK_SCALE, unless SAVEEDIT_SCALE is a number; then in
// steps of 24 from 96 to 384 (see PPIForScale). A setting that is no
// positive number is ignored.
int ScreenPPIFrom(const char* overrideScale, const char* gdkScale, const char* xftDpi);

// The screen's dots per inch: 96 until the widget set has read it.
int ScreenPPI();
void SetScreenPPI(int ppi);

// The layouts' units (and the backend's own sizes, which are given at 96
// dots per inch) as pixels of the screen, and back.
int Px(int design);
int Design(int px);
TRect Px(const TRect& design);
// The width of frame lines: a pixel for every 96 dots per inch, at least one.
int LineWidth();

}  // namespace fltkbackend
