/*
 * Draws two-tone bevels and a dotted focus rectangle with FLTK's current drawing context, so
 * callers must already be drawing.
 */
#include "backends/fltk/frames.h"

#include "backends/fltk/scale.h"

#include <FL/Enumerations.H>
#include <FL/fl_draw.H>

namespace fltkbackend {

namespace {

void DrawBevel(int x, int y, int w, int h, Fl_Color topLeft, Fl_Color bottomRight) {
  // Each pass draws a ring one pixel further in, stopping before rings cross: a box 3 pixels wide
  // gets two at most.
  for (int i = 0; i < LineWidth() && 2 * i < w && 2 * i < h; ++i) {
    const int l = x + i, t = y + i, r = x + w - 1 - i, b = y + h - 1 - i;
    fl_color(topLeft);
    fl_xyline(l, t, r - 1);
    fl_yxline(l, t, b - 1);
    fl_color(bottomRight);
    fl_xyline(l, b, r);
    fl_yxline(r, t, b);
  }
}

}  // namespace

void DrawRaised(int x, int y, int w, int h) { DrawBevel(x, y, w, h, FL_WHITE, fl_rgb_color(128, 128, 128)); }

void DrawSunken(int x, int y, int w, int h) { DrawBevel(x, y, w, h, fl_rgb_color(128, 128, 128), FL_WHITE); }

void DrawFocusFrame(int x, int y, int w, int h) {
  fl_color(FL_BLACK);
  fl_line_style(FL_DOT, LineWidth());
  fl_rect(x, y, w, h);
  // The line style outlives this call, so later lines would come out dotted.
  fl_line_style(FL_SOLID);
}

}  // namespace fltkbackend
