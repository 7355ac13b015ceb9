// The status bar: sunken panels of text and, on a sizeable window, the size
// grip in the corner, which resizes the window when dragged.

#include "backends/fltk/statusbar.h"

#include "backends/fltk/fonts.h"
#include "backends/fltk/frames.h"
#include "backends/fltk/scale.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

namespace fltkbackend {

namespace {

constexpr int kGrip = 16;  // the size grip's side, in the layouts' units

}  // namespace

class TStatusWidget : public Fl_Widget {
public:
  explicit TStatusWidget(TStatusBar& bar) : Fl_Widget(0, 0, 1, 1), FBar(bar) { clear_visible_focus(); }

  bool GripShown() const {
    const TForm* form = GetParentForm(FBar);
    if (!FBar.SizeGrip() || !form) return false;
    const auto style = form->BorderStyle();
    if (style != TFormBorderStyle::bsSizeable && style != TFormBorderStyle::bsSizeToolWin) return false;
    // Only a bar along the bottom right corner of its window holds the grip.
    return FBar.Parent() == form && FBar.Left() + FBar.Width() >= form->ClientWidth() &&
           FBar.Top() + FBar.Height() >= form->ClientHeight();
  }

  void draw() override {
    fl_color(color());
    fl_rectf(x(), y(), w(), h());
    fl_font(FontOf(FBar), SizeOf(FBar));
    const Fl_Color text = TextColorOf(FBar);
    auto& panels = *FBar.Panels();
    FShown.clear();
    const int right = x() + w() - (GripShown() ? Px(kGrip) : 0);
    const int line = LineWidth(), gap = Px(2);
    int left = x();
    for (int i = 0; i < panels.Count() && left < right; ++i) {
      TStatusPanel* panel = panels.Items(i);
      // The last panel reaches to the grip, as the classic bar draws it.
      int width = i + 1 == panels.Count() ? right - left : Px(panel->Width());
      if (left + width > right) width = right - left;
      DrawSunken(left, y() + gap, width, h() - gap);
      fl_push_clip(left + line, y() + gap + line, width - 2 * line, h() - gap - 2 * line);
      fl_color(text);
      const int room = width - Px(5);
      const AnsiString shown =
          FitPanelText(panel->Text(), [room](const AnsiString& t) { return fl_width(t.c_str()) <= room; });
      fl_draw(shown.c_str(), left + Px(3), y() + gap, room, h() - gap, FL_ALIGN_LEFT | FL_ALIGN_INSIDE, nullptr, 0);
      FShown += (i ? "\t" : "") + shown.str();
      fl_pop_clip();
      left += width + gap;
    }
    if (GripShown()) DrawGrip();
  }

  int handle(int event) override {
    if (!GripShown()) return Fl_Widget::handle(event);
    Fl_Window* window = this->window();
    const bool overGrip = Fl::event_x() >= x() + w() - Px(kGrip) && Fl::event_y() >= y();
    switch (event) {
      case FL_ENTER:
      case FL_MOVE:
        if (window) window->cursor(overGrip ? FL_CURSOR_SE : FL_CURSOR_DEFAULT);
        return 1;
      case FL_LEAVE:
        if (window && !FDragging) window->cursor(FL_CURSOR_DEFAULT);
        return 1;
      case FL_PUSH: {
        TForm* form = GetParentForm(FBar);
        if (!overGrip || !form || Fl::event_button() != FL_LEFT_MOUSE) return 0;
        FDragging = true;
        FStartX = Fl::event_x_root();
        FStartY = Fl::event_y_root();
        FStartW = form->Width();
        FStartH = form->Height();
        return 1;
      }
      case FL_DRAG: {
        TForm* form = GetParentForm(FBar);
        if (!FDragging || !form) return 1;
        const TFrameExtents f = FrameExtents(form->BorderStyle());
        int width = FStartW + Design(Fl::event_x_root() - FStartX);
        int height = FStartH + Design(Fl::event_y_root() - FStartY);
        // Never smaller than a window may be (the form keeps its layout's
        // own least size itself).
        if (width < 120 + f.Left + f.Right) width = 120 + f.Left + f.Right;
        if (height < 60 + f.Top + f.Bottom) height = 60 + f.Top + f.Bottom;
        form->SetBounds(form->Left(), form->Top(), width, height);
        return 1;
      }
      case FL_RELEASE:
        FDragging = false;
        if (window) window->cursor(FL_CURSOR_DEFAULT);
        return 1;
      default: return Fl_Widget::handle(event);
    }
  }

  // The panels' texts as last drawn, a tab between two.
  std::string FShown;

private:
  void DrawGrip() {
    const int r = x() + w() - 1, b = y() + h() - 1;
    const int line = LineWidth();
    for (int i = 0; i < 3; ++i) {
      const int d = Px(4 + i * 4);
      for (int k = 0; k < line; ++k) {
        fl_color(FL_WHITE);
        fl_line(r - d - k, b, r, b - d - k);
        fl_color(fl_rgb_color(128, 128, 128));
        fl_line(r - d + line + k, b, r, b - d + line + k);
        fl_line(r - d + 2 * line + k, b, r, b - d + 2 * line + k);
      }
    }
  }

  TStatusBar& FBar;
  bool FDragging = false;
  // Pointer position and outer form size at the press; they have meaning only while FDragging is
  // set.
  int FStartX = 0, FStartY = 0, FStartW = 0, FStartH = 0;
};

TStatusBarPeer::TStatusBarPeer(TStatusBar& bar) : TPeer(bar) { Adopt(FWidget = new TStatusWidget(bar)); }

std::optional<std::string> TStatusBarPeer::ShownValue() const { return FWidget->FShown; }

}  // namespace fltkbackend
