// The tab control: a strip of tabs, in several rows when they do not fit,
// over one client area that every tab shares. The children are ordinary
// widgets inside the group; choosing a tab changes only TabIndex (through
// userinput::SelectTab, or StepTab for the arrow keys), and the program
// decides what the area shows.

#include "backends/fltk/tabcontrol.h"

#include "backends/fltk/fonts.h"
#include "backends/fltk/frames.h"
#include "backends/fltk/layoutmath.h"
#include "backends/fltk/scale.h"
#include "forms/userinput.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/fl_draw.H>

namespace fltkbackend {

class TTabWidget : public Fl_Group, public TRouting {
public:
  TTabWidget(TPeer& peer, TTabControl& tabs) : Fl_Group(0, 0, 1, 1), TRouting(&peer), FTabs(tabs) { end(); }

  TTabStrip Strip() {
    fl_font(FontOf(FTabs), SizeOf(FTabs));
    std::vector<int> widths;
    for (const auto& caption : FTabs.Tabs()->Items()) widths.push_back(static_cast<int>(fl_width(caption.c_str())));
    return LayoutTabs(widths, w(), fl_height(), FTabs.MultiLine(), FIndex, ScreenPPI());
  }

  void draw() override {
    if (damage() & ~FL_DAMAGE_CHILD) DrawFrame();
    draw_children();
  }

  int handle(int event) override {
    switch (event) {
      case FL_FOCUS:
      case FL_UNFOCUS: return FocusFrameEvent(*this, event);
      case FL_PUSH: {
        if (Fl::event_button() == FL_LEFT_MOUSE) {
          const int tab = TabAt(Fl::event_x(), Fl::event_y());
          if (tab >= 0) {
            // Tabs switch on the press, as the classic control does.
            if (tab == FIndex) userinput::Focus(FTabs);
            else Choose(tab);
            return 1;
          }
        }
        Fl_Group::handle(event);
        return 1;  // a press on the empty client area is taken here
      }
      case FL_KEYBOARD: {
        // Ctrl+Tab goes on to the window, which serves it for the whole form.
        if (Fl::focus() != this) return 0;
        const int key = Fl::event_key();
        const int count = FTabs.Tabs()->Count();
        if (IsTabKey()) return TabKey();
        if ((key == FL_Left || key == FL_Right) && count > 0) {
          // The layer chooses the tab beside and tells the strip.
          userinput::StepTab(FTabs, key == FL_Right);
          return 1;
        }
        return 0;
      }
      default: return Fl_Group::handle(event);
    }
  }

  // The tab shown selected: the control's, as its peer was told it, or the
  // one the user just chose until the layer has taken it (or told it back).
  int FIndex = -1;

private:
  void Choose(int tab) {
    FIndex = tab;
    redraw();
    userinput::SelectTab(FTabs, tab);
  }

  int TabAt(int ex, int ey) {
    const TTabStrip strip = Strip();
    const int selected = FIndex;
    // The raised selected tab lies over its neighbours' edges.
    if (selected >= 0 && selected < static_cast<int>(strip.Tabs.size()) &&
        Inside(strip.Tabs[static_cast<std::size_t>(selected)], ex, ey))
      return selected;
    for (std::size_t i = 0; i < strip.Tabs.size(); ++i)
      if (Inside(strip.Tabs[i], ex, ey)) return static_cast<int>(i);
    return -1;
  }

  bool Inside(const TRect& r, int ex, int ey) const {
    return ex >= x() + r.Left && ex < x() + r.Right && ey >= y() + r.Top && ey < y() + r.Bottom;
  }

  void DrawTab(const TRect& r, const char* caption, bool selected, Fl_Color text) {
    const int l = x() + r.Left, t = y() + r.Top, rt = x() + r.Right - 1, b = y() + r.Bottom - 1;
    const int line = LineWidth(), corner = 2 * line;
    fl_color(color());
    fl_rectf(l, t, r.Width(), r.Height() + (selected ? line : 0));
    for (int i = 0; i < line; ++i) {
      fl_color(FL_WHITE);
      fl_yxline(l + i, b, t + corner);
      fl_line(l + i, t + corner, l + corner, t + i);
      fl_xyline(l + corner, t + i, rt - corner);
      fl_color(fl_rgb_color(128, 128, 128));
      fl_yxline(rt - line - i, t + line, b);
      fl_color(fl_rgb_color(64, 64, 64));
      fl_line(rt - line, t + line + i, rt - i, t + corner);
      fl_yxline(rt - i, t + corner, b);
    }
    fl_color(text);
    const int th = fl_height();
    const int tw = static_cast<int>(fl_width(caption));
    const int tx = l + (r.Width() - tw) / 2;
    const int ty = t + (r.Height() - th) / 2;
    fl_draw(caption, tx, ty + th - fl_descent());
    if (selected && Fl::focus() == this) DrawFocusFrame(tx - Px(2), ty, tw + Px(4), th);
  }

  void DrawFrame() {
    const TTabStrip strip = Strip();
    const Fl_Color text = active_r() ? TextColorOf(FTabs) : fl_inactive(FL_BLACK);
    fl_color(color());
    fl_rectf(x(), y(), w(), h());
    // The client area's raised frame.
    const int line = LineWidth();
    for (int i = 0; i < line; ++i) {
      const int top = y() + strip.Height + i;
      const int left = x() + i, bottom = y() + h() - 1 - i, right = x() + w() - 1 - i;
      fl_color(FL_WHITE);
      fl_xyline(left, top, right - 1);
      fl_yxline(left, top, bottom - 1);
      fl_color(fl_rgb_color(128, 128, 128));
      fl_xyline(left + line, bottom - line, right - line);
      fl_yxline(right - line, top + line, bottom - line);
      fl_color(fl_rgb_color(64, 64, 64));
      fl_xyline(left, bottom, right);
      fl_yxline(right, top, bottom);
    }
    const int selected = FIndex;
    for (std::size_t i = 0; i < strip.Tabs.size(); ++i)
      if (static_cast<int>(i) != selected)
        DrawTab(strip.Tabs[i], FTabs.Tabs()->Strings(static_cast<int>(i)).c_str(), false, text);
    if (selected >= 0 && selected < static_cast<int>(strip.Tabs.size()))
      DrawTab(strip.Tabs[static_cast<std::size_t>(selected)], FTabs.Tabs()->Strings(selected).c_str(), true, text);
  }

  TTabControl& FTabs;
};

TTabControlPeer::TTabControlPeer(TTabControl& tabs) : TPeer(tabs), FTabs(tabs) {
  Adopt(FWidget = new TTabWidget(*this, tabs));
}

Fl_Group* TTabControlPeer::ChildGroup() { return FWidget; }

std::optional<std::string> TTabControlPeer::ShownValue() const { return std::to_string(FWidget->FIndex); }

void TTabControlPeer::ApplyOther(TChange what) {
  if (what == TChange::TabIndex) FWidget->FIndex = FTabs.TabIndex();
  Redraw();
}

}  // namespace fltkbackend
