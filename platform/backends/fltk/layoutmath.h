#pragma once
// Where the parts of the radio group and the tab strip go, as pure
// arithmetic over the text sizes, so that drawing, hit testing and the
// window tests agree.

#include <vector>

#include "forms/graphics.h"

namespace fltkbackend {

// The cells of a radio group's items, relative to the control, filled column
// by column as the classic control does. CaptionHeight is the height of the
// caption's font. Every size is in the pixels of a screen of PPI dots per
// inch (scale.h), the margins too.
std::vector<TRect> RadioItemRects(int width, int height, int captionHeight, int count, int columns,
                                  int ppi = ScreenPixelsPerInch);

struct TTabStrip {
  std::vector<TRect> Tabs;  // per tab, relative to the control; the selected one is raised
  int Height = 0;           // the strip's height: the shared client area begins below
};

// Lays out tabs of the given text widths on a control Width wide. With
// MultiLine the tabs wrap into rows, each row stretched to the full width,
// and the row holding the selected tab sits at the bottom, next to the
// client area.
TTabStrip LayoutTabs(const std::vector<int>& textWidths, int width, int textHeight, bool multiLine, int selected,
                     int ppi = ScreenPixelsPerInch);

}  // namespace fltkbackend
