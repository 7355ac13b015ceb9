/*
 * Works out one screen density from the desktop's settings and converts sizes between layout units
 * and pixels with it.
 */
#include "backends/fltk/scale.h"

#include <algorithm>
#include <cstdlib>

namespace fltkbackend {

namespace {

int screenPPI = ScreenPixelsPerInch;

// A positive decimal number, the whole text; 0 otherwise.
double Number(const char* text) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // Trailing blanks are allowed, but "1.5x" counts as 0.
  return end && !*end && v > 0 ? v : 0;
}

}  // namespace

int ScreenPPIFrom(const char* overrideScale, const char* gdkScale, const char* xftDpi) {
  if (const double forced = Number(overrideScale); forced > 0) return PPIForScale(forced);
  // Both settings are compared as factors: Xft.dpi 144 is 1.5, so GDK_SCALE 2 wins.
  const double scale = std::max(Number(xftDpi) / ScreenPixelsPerInch, Number(gdkScale));
  return PPIForScale(scale);
}

int ScreenPPI() { return screenPPI; }
void SetScreenPPI(int ppi) { screenPPI = std::clamp(ppi, ScreenPixelsPerInch, MaxPixelsPerInch); }

int Px(int design) { return ScaleToPPI(design, screenPPI); }
int Design(int px) { return ScaleFromPPI(px, screenPPI); }
TRect Px(const TRect& design) { return ScaleRectToPPI(design, screenPPI); }
// Whole division: 144 still gives 1 pixel, 192 gives 2.
int LineWidth() { return std::max(1, screenPPI / ScreenPixelsPerInch); }

}  // namespace fltkbackend
