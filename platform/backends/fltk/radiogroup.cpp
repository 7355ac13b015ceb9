// The radio group: a captioned frame with its items in columns. The widget
// draws the items itself, so that choosing one goes only through the
// neutral layer (userinput::SelectItem).

#include "backends/fltk/radiogroup.h"

#include "backends/fltk/fonts.h"
#include "backends/fltk/frames.h"
#include "backends/fltk/layoutmath.h"
#include "backends/fltk/scale.h"
#include "forms/userinput.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

namespace fltkbackend {

// Draws the group and turns mouse and keys into a choice of item. Drawing and hit testing both
// take their rectangles from Cells(), so a click lands on what is seen. A press only remembers its
// item; the release chooses it if the pointer is still there. Mouse and keyboard both end in
// Choose(), which shows the item at once and then tells the form layer, whose answer comes back
// through the peer's ApplyOther() into FIndex.
class TRadioWidget : public Fl_Widget, public TRouting {
public:
  TRadioWidget(TPeer& peer, TRadioGroup& group) : Fl_Widget(0, 0, 1, 1), TRouting(&peer), FGroup(group) {}

  // The rectangles are relative to the widget's corner, so callers add x() and y(). The font must
  // be set first, since fl_height() measures the current one.
  std::vector<TRect> Cells() {
    fl_font(FontOf(FGroup), SizeOf(FGroup));
    return RadioItemRects(w(), h(), fl_height(), FGroup.Items()->Count(), FGroup.Columns(), ScreenPPI());
  }

  void draw() override {
    const Fl_Color text = active_r() ? TextColorOf(FGroup) : fl_inactive(FL_BLACK);
    fl_color(color());
    fl_rectf(x(), y(), w(), h());
    fl_font(FontOf(FGroup), SizeOf(FGroup));
    const int captionHeight = fl_height();
    // The etched frame, broken by the caption.
    const int top = y() + captionHeight / 2;
    const int line = LineWidth();
    const Fl_Color shadow = fl_rgb_color(128, 128, 128);
    // A grey rectangle and a white one shifted by the line width give the etched look. Thicker
    // lines are built from nested one-pixel rectangles, each pass one pixel further in.
    for (int i = 0; i < line; ++i) {
      fl_color(shadow);
      fl_rect(x() + i, top + i, w() - line - 2 * i, h() - (top - y()) - line - 2 * i);
      fl_color(FL_WHITE);
      fl_rect(x() + line + i, top + line + i, w() - line - 2 * i, h() - (top - y()) - line - 2 * i);
    }
    const char* caption = FGroup.Caption().c_str();
    if (*caption) {
      const int captionWidth = static_cast<int>(fl_width(caption));
      fl_color(color());
      // Filling with the background opens the frame from 2 units before the caption to 2 units
      // after it.
      fl_rectf(x() + Px(6), y(), captionWidth + Px(4), captionHeight);
      fl_color(text);
      fl_draw(caption, x() + Px(8), y() + captionHeight - fl_descent());
    }
    const auto cells = Cells();
    const int d = Px(13);  // the round button's diameter
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const TRect& c = cells[i];
      const int cx = x() + c.Left, cy = y() + c.Top + (c.Height() - d) / 2;
      // The round button: sunken white circle, a dot when chosen.
      fl_color(active_r() ? FL_WHITE : color());
      fl_pie(cx, cy, d, d, 0, 360);
      fl_line_style(FL_SOLID, line);
      fl_color(shadow);
      // Angles run counterclockwise from three o'clock, so 45 to 225 is the upper left half, drawn
      // dark to look sunken.
      fl_arc(cx, cy, d, d, 45, 225);
      fl_color(FL_WHITE);
      fl_arc(cx, cy, d, d, 225, 405);
      fl_color(fl_rgb_color(64, 64, 64));
      fl_arc(cx + line, cy + line, d - 2 * line, d - 2 * line, 45, 225);
      // The line style is global to FLTK's drawing, so it is put back before anything else is
      // drawn.
      fl_line_style(FL_SOLID);
      if (static_cast<int>(i) == FIndex) {
        fl_color(text);
        // At 96 dots per inch the dot is 13 - 2 * 4 = 5 pixels wide.
        fl_pie(cx + Px(4), cy + Px(4), d - 2 * Px(4), d - 2 * Px(4), 0, 360);
      }
      const char* item = FGroup.Items()->Strings(static_cast<int>(i)).c_str();
      fl_color(text);
      const int tx = cx + Px(17);
      const int ty = y() + c.Top + (c.Height() + fl_height()) / 2 - fl_descent();
      // A caption wider than its column is cut off here instead of running into the next one.
      fl_push_clip(x() + c.Left, y() + c.Top, c.Width(), c.Height());
      fl_draw(item, tx, ty);
      if (Fl::focus() == this && static_cast<int>(i) == FocusItem())
        DrawFocusFrame(tx - Px(1), y() + c.Top + (c.Height() - fl_height()) / 2,
                       static_cast<int>(fl_width(item)) + Px(3), fl_height());
      fl_pop_clip();
    }
  }

  int handle(int event) override {
    switch (event) {
      case FL_FOCUS:
      case FL_UNFOCUS: return FocusFrameEvent(*this, event);
      case FL_PUSH:
        if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
        FPressed = ItemAt(Fl::event_x(), Fl::event_y());
        return 1;
      case FL_DRAG: return 1;
      case FL_RELEASE: {
        const int pressed = FPressed;
        FPressed = -1;
        // Letting go over another item or outside cancels the press, and the focus does not move
        // either.
        if (pressed >= 0 && ItemAt(Fl::event_x(), Fl::event_y()) == pressed) Choose(pressed);
        else if (pressed < 0) userinput::Focus(FGroup);  // on the frame: only the focus moves
        return 1;
      }
      case FL_KEYBOARD: {
        if (IsTabKey()) return TabKey();
        const int count = FGroup.Items()->Count();
        // An empty group must leave here, before count divides below.
        if (count == 0) return 0;
        const int key = Fl::event_key();
        const int current = FocusItem();
        int next = -1;
        // The arrows wrap round: with 3 items, Down on item 2 gives 0 and Up on item 0 gives 2.
        if (key == FL_Right || key == FL_Down) next = (current + 1) % count;
        else if (key == FL_Left || key == FL_Up) next = (current - 1 + count) % count;
        else if (key == ' ') next = current;
        if (next < 0) return 0;
        Choose(next);
        return 1;
      }
      default: return Fl_Widget::handle(event);
    }
  }

  // The item shown chosen: the group's, as its peer was told it, or the
  // one the user just chose until the layer has taken it (or told it back).
  int FIndex = -1;

private:
  void Choose(int item) {
    // Set before the layer is told, so that an index it sends back during the call is the one that
    // stays.
    FIndex = item;
    redraw();
    userinput::SelectItem(FGroup, item);
  }

  // With nothing chosen the first item carries the focus frame, so Space chooses item 0 and Down
  // item 1.
  int FocusItem() const { return FIndex >= 0 ? FIndex : 0; }

  int ItemAt(int ex, int ey) {
    const auto cells = Cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const TRect& c = cells[i];
      // Right and bottom edges are outside, so cells that touch never both claim a point.
      if (ex >= x() + c.Left && ex < x() + c.Right && ey >= y() + c.Top && ey < y() + c.Bottom)
        return static_cast<int>(i);
    }
    return -1;
  }

  TRadioGroup& FGroup;
  int FPressed = -1;
};

TRadioGroupPeer::TRadioGroupPeer(TRadioGroup& group) : TPeer(group), FGroup(group) {
  Adopt(FWidget = new TRadioWidget(*this, group));
}

std::optional<std::string> TRadioGroupPeer::ShownValue() const { return std::to_string(FWidget->FIndex); }

void TRadioGroupPeer::ApplyOther(TChange what) {
  // Only an ItemIndex notice overwrites the widget's index; other changes, such as new items, just
  // redraw.
  if (what == TChange::ItemIndex) FWidget->FIndex = FGroup.ItemIndex();
  FWidget->redraw();
}

}  // namespace fltkbackend
