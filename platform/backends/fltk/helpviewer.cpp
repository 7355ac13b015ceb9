/*
 * Reads a help page from disk, parses it, lays it out for the pane's width and draws it in a
 * scrolling pane. Show feeds the pane in a fixed order: the document first, which produces the
 * layout, then the anchor, whose position is looked up in that layout. Measuring and drawing
 * choose fonts through the same function, so lines are drawn in the font they were measured with.
 * Scrolling by key, wheel, bar or anchor ends in ScrollTo, which keeps the offset in range and the
 * bar in step. The window is made on first use; closing only hides it, and the next page reuses
 * it.
 */
#include "backends/fltk/helpviewer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "backends/fltk/fonts.h"
#include "backends/fltk/messagebox.h"
#include "backends/fltk/scale.h"
#include "backends/fltk/x11props.h"
#include "classes/fileutil.h"
#include "forms/msgbox.h"
#include "helppage/layout.h"
#include "helppage/parser.h"
#include "helppage/viewer.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

namespace fltkbackend {

namespace {

using helppage::TFace;

// Headings take a family with a real bold face where one is installed;
// bold words inside a line keep the text's family, so that the line's
// height and baseline stay those of its text.
void UseFace(TFace face) {
  const TFont font = helppage::FontFor(face);
  const bool heading = face == TFace::Title || face == TFace::Heading;
  fl_font(heading ? ReadingFontOf(font) : FontOf(font), SizeOf(font));
}

// Gives the layout FLTK's own text metrics. Each call sets the font first, because fl_width and
// fl_height answer for whichever font was set last.
class TFltkMeasure : public helppage::TMeasure {
public:
  int Width(std::string_view text, TFace face) override {
    UseFace(face);
    // The view need not end in a null, so its length is passed; adding 0.5 rounds to the nearest
    // pixel, 41.6 giving 42.
    return static_cast<int>(fl_width(text.data(), static_cast<int>(text.size())) + 0.5);
  }
  int LineHeight(TFace face) override {
    UseFace(face);
    // A third of the font's height is added as leading: 18 pixels give a line of 24.
    return fl_height() + fl_height() / 3;
  }
};

constexpr int kScrollbarWidth = 16;  // at 96 dots per inch, as the viewer's other sizes

// The page, drawn from its layout, with a scroll bar on the right.
class THelpPageView : public Fl_Group {
public:
  THelpPageView(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
    // The group is still open here, so the bar becomes its child without an explicit add; end()
    // then closes it.
    FBar = new Fl_Scrollbar(x + w - Px(kScrollbarWidth), y, Px(kScrollbarWidth), h);
    FBar->type(FL_VERTICAL);
    FBar->callback(&Scrolled, this);
    end();
    resizable(nullptr);
  }

  void SetDocument(helppage::TDocument doc) {
    FDoc = std::move(doc);
    // Relayout keeps the current offset where it can, so without this reset a new page would open
    // at the old one's position.
    FTop = 0;
    Relayout();
  }
  void ShowAnchor(const std::string& name) {
    const auto it = FLayout.anchors.find(name);
    // An unknown anchor shows the top of the page.
    ScrollTo(it == FLayout.anchors.end() ? 0 : it->second);
  }

  void resize(int x, int y, int w, int h) override {
    // Fl_Group's own resize is bypassed, as the bar is placed by hand. The new width can wrap the
    // text differently, hence the new layout; the offset is kept in pixels, so other words may end
    // up at the top.
    Fl_Widget::resize(x, y, w, h);
    FBar->resize(x + w - Px(kScrollbarWidth), y, Px(kScrollbarWidth), h);
    Relayout();
  }

  int handle(int event) override {
    switch (event) {
      case FL_FOCUS:
      // Returning 1 accepts the focus; without it FLTK would not send the scrolling keys here.
      case FL_UNFOCUS: return 1;
      case FL_PUSH:
        // Presses on the bar fall through to Fl_Group, which passes them to it.
        if (Fl::event_x() < FBar->x()) {
          take_focus();
          return 1;
        }
        break;
      case FL_MOUSEWHEEL:
        ScrollTo(FTop + Fl::event_dy() * helppage::kWheelLines * FLayout.lineStep);
        return 1;
      case FL_KEYBOARD: {
        // Paging keeps one line of the previous screen in view: a height of 400 with lines of 20
        // moves by 380. In a very low pane it still moves by a line.
        const int page = std::max(FLayout.lineStep, h() - FLayout.lineStep);
        switch (Fl::event_key()) {
          case FL_Up: ScrollTo(FTop - FLayout.lineStep); return 1;
          case FL_Down: ScrollTo(FTop + FLayout.lineStep); return 1;
          case FL_Page_Up: ScrollTo(FTop - page); return 1;
          case FL_Page_Down:
          case ' ': ScrollTo(FTop + page); return 1;
          case FL_Home: ScrollTo(0); return 1;
          // This is past the last valid offset on purpose; ScrollTo cuts it back to the last
          // screenful.
          case FL_End: ScrollTo(FLayout.height); return 1;
          default: break;
        }
        break;
      }
      default: break;
    }
    return Fl_Group::handle(event);
  }

protected:
  void draw() override {
    const int pageW = w() - Px(kScrollbarWidth);
    fl_push_clip(x(), y(), pageW, h());
    fl_color(ColorOf(helppage::kPageColor));
    fl_rectf(x(), y(), pageW, h());
    // Layout positions count from the top of the page, so this is where the page's top falls in
    // the window, above the pane once scrolled.
    const int oy = y() - FTop;
    fl_color(ColorOf(helppage::kShadeColor));
    for (const TRect& r : FLayout.shades) fl_rectf(x() + r.Left, oy + r.Top, r.Width(), r.Height());
    fl_color(ColorOf(helppage::kRuleColor));
    for (const TRect& r : FLayout.rules) fl_rectf(x() + r.Left, oy + r.Top, r.Width(), r.Height());
    fl_color(ColorOf(helppage::kTextColor));
    for (const helppage::TPlacedText& t : FLayout.texts) {
      // Lines wholly above or below the pane are skipped; partly visible ones are drawn and
      // clipped.
      if (oy + t.y > y() + h() || oy + t.y + t.lineHeight < y()) continue;
      UseFace(t.face);
      // The text sits in the middle of its line box.
      const int baseline = (t.lineHeight - fl_height()) / 2 + fl_height() - fl_descent();
      fl_draw(t.text.data(), static_cast<int>(t.text.size()), x() + t.x, oy + t.y + baseline);
    }
    fl_pop_clip();
    // This draw() replaces the group's, so the bar must be drawn explicitly, and after the pop
    // because it lies outside the page's clip.
    draw_child(*FBar);
  }

private:
  static void Scrolled(Fl_Widget*, void* self) {
    auto* view = static_cast<THelpPageView*>(self);
    view->ScrollTo(view->FBar->value());
  }

  void Relayout() {
    TFltkMeasure measure;
    FLayout = helppage::Lay(FDoc, w() - Px(kScrollbarWidth), measure);
    ScrollTo(FTop);
  }
  void ScrollTo(int top) {
    // The upper limit is applied before the lower one, so a page shorter than the pane, say 100 in
    // 300, has a limit of -200 and still ends at 0.
    FTop = std::max(0, std::min(top, FLayout.height - h()));
    // The total is at least the pane's height, so a short page gives a slider that fills its
    // track.
    FBar->value(FTop, h(), 0, std::max(FLayout.height, h()));
    FBar->linesize(FLayout.lineStep);
    redraw();
  }

  Fl_Scrollbar* FBar;
  helppage::TDocument FDoc;
  helppage::TLayout FLayout;
  int FTop = 0;
};

void CloseClicked(Fl_Widget* button, void*) { button->window()->hide(); }

}  // namespace

// The viewer's window: the page above, 閉じる along the bottom. Escape
// closes it too (FLTK gives the key to the window's callback, which hides
// the window).
class THelpWindow : public Fl_Double_Window {
public:
  THelpWindow() : Fl_Double_Window(Px(helppage::kWindowWidth), Px(helppage::kWindowHeight), helppage::kTitle) {
    const int barH = Px(helppage::kButtonBarHeight), buttonW = Px(helppage::kButtonWidth);
    const int buttonH = Px(helppage::kButtonHeight);
    const int pageH = h() - barH;
    FView = new THelpPageView(0, 0, w(), pageH);
    auto* button = new Fl_Button(w() - buttonW - Px(8), pageH + (barH - buttonH) / 2, buttonW, buttonH,
                                 helppage::kCloseCaption);
    button->labelfont(FL_HELVETICA);
    button->labelsize(Px(13));
    button->callback(&CloseClicked);
    end();
    // The page takes up the extra height, while the button's strip keeps its own.
    resizable(FView);
    size_range(Px(240), Px(160));
  }
  THelpPageView* View() const { return FView; }

private:
  THelpPageView* FView;
};

THelpViewer::THelpViewer() = default;
// Defined here, where THelpWindow is complete, because unique_ptr needs the full type to delete
// it.
THelpViewer::~THelpViewer() = default;

bool THelpViewer::Show(Fl_Window* owner, const std::string& file, unsigned context) {
  std::string html;
  try {
    const auto bytes = ReadWholeFile(file);
    html.assign(bytes.begin(), bytes.end());
  } catch (const Exception& e) {
    RunMessageBox(owner, e.Message().str(), helppage::kTitle, MB_OK | MB_ICONERROR);
    return false;
  }
  // An empty answer means the text is accepted. Both failures return before the window is touched,
  // so a page already open stays as it was.
  if (const std::string why = helppage::NotAPage(html, file); !why.empty()) {
    RunMessageBox(owner, why, helppage::kTitle, MB_OK | MB_ICONERROR);
    return false;
  }
  helppage::TDocument doc = helppage::Parse(html);
  const std::string title = doc.title.empty() ? helppage::kTitle : doc.title;
  if (!FWindow) {
    // Otherwise the new window would become a child of any group left open.
    Fl_Group::current(nullptr);
    FWindow = std::make_unique<THelpWindow>();
  }
  FWindow->View()->SetDocument(std::move(doc));
  FWindow->View()->ShowAnchor(std::to_string(context));
  // The title is a local string, so the window must keep its own copy.
  FWindow->copy_label(title.c_str());
  // Only a hidden window is placed; one already open stays where the user put it.
  if (!FWindow->shown()) {
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    const TRect over = owner && owner->shown() ? TRect{owner->x(), owner->y(), owner->x() + owner->w(), owner->y() + owner->h()}
                                               : TRect{};
    const TRect at = CentredOver(over, FWindow->w(), FWindow->h(), TRect{sx, sy, sx + sw, sy + sh});
    FWindow->position(at.Left, at.Top);
  }
  FWindow->show();
  FixTitleEncoding(*FWindow);
  SetWindowIcon(*FWindow);
  // The page takes the focus so that the keys scroll at once.
  FWindow->View()->take_focus();
  return true;
}

}  // namespace fltkbackend
