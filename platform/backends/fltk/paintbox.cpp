// The paint box: the program draws through its canvas into an off-screen
// picture of the box's size, which the widget copies to the window. A
// redraw of the window never shows a half-drawn picture, and drawing between
// paint events (a timer moving something) needs no OnPaint.

#include <algorithm>
#include <vector>

#include "backends/fltk/paintbox.h"

#include "backends/fltk/fonts.h"
#include "backends/fltk/scale.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace fltkbackend {

class TPaintWidget : public Fl_Widget {
public:
  explicit TPaintWidget(TPaintBox& box) : Fl_Widget(0, 0, 1, 1), FBox(box) { clear_visible_focus(); }
  ~TPaintWidget() override { DropSurface(); }

  void DropSurface() {
    if (FSurface) fl_delete_offscreen(FSurface);
    FSurface = 0;
  }

  // Runs Draw with the off-screen picture as the drawing target; false when
  // there is nowhere to draw yet (the window is not on the screen).
  template <class F>
  bool OnSurface(F&& draw) {
    Fl_Window* window = this->window();
    if (!window || !window->shown() || w() <= 0 || h() <= 0) return false;
    if (!FInDraw) window->make_current();
    if (!FSurface || FSurfaceW != w() || FSurfaceH != h()) {
      DropSurface();
      FSurface = fl_create_offscreen(w(), h());
      FSurfaceW = w();
      FSurfaceH = h();
      fl_begin_offscreen(FSurface);
      fl_color(FBox.Parent() ? ColorOf(FBox.Parent()->Color()) : FL_BACKGROUND_COLOR);
      fl_rectf(0, 0, w(), h());
      fl_end_offscreen();
      FNeedsPaint = true;
    }
    fl_begin_offscreen(FSurface);
    draw();
    fl_end_offscreen();
    if (!FInDraw) redraw();
    return true;
  }

  void draw() override {
    FInDraw = true;
    // A new or resized surface is drawn from scratch by the program.
    OnSurface([] {});
    if (FNeedsPaint && FBox.OnPaint) {
      FNeedsPaint = false;
      if (Application) Application->Guard([&] { FBox.OnPaint(&FBox); });
      else FBox.OnPaint(&FBox);
    }
    if (FSurface) fl_copy_offscreen(x(), y(), w(), h(), FSurface, 0, 0);
    FInDraw = false;
  }

  void Invalidate() {
    FNeedsPaint = true;
    redraw();
  }

private:
  TPaintBox& FBox;
  Fl_Offscreen FSurface = 0;
  int FSurfaceW = 0, FSurfaceH = 0;
  bool FNeedsPaint = true;
  bool FInDraw = false;
};

namespace {

class TOffscreenCanvas : public TCanvasPeer {
public:
  explicit TOffscreenCanvas(TPaintWidget& widget) : FWidget(widget) {}
  ~TOffscreenCanvas() override {
    if (FPicture) fl_delete_offscreen(FPicture);
  }

  // The canvas's coordinates are the layouts' units; the surface is in the
  // screen's pixels.
  void CopyRect(const TRect& designDest, const TBitmap& source, const TRect& sourceRect) override {
    const TRect dest = Px(designDest);
    const int dw = dest.Width(), dh = dest.Height();
    if (dw <= 0 || dh <= 0 || sourceRect.Width() <= 0 || sourceRect.Height() <= 0) return;
    if (!FWidget.window() || !FWidget.window()->shown()) return;
    // A timer may copy the same picture many times a second: it is converted
    // and sent to the X server once, and copied there from then on.
    if (!FPicture || FPictureStamp != source.ChangeStamp() || FPictureRect != sourceRect || FPictureW != dw ||
        FPictureH != dh)
      MakePicture(source, sourceRect, dw, dh);
    FWidget.OnSurface([&] { fl_copy_offscreen(dest.Left, dest.Top, dw, dh, FPicture, 0, 0); });
  }

  void TextOut(int designX, int designY, const AnsiString& text, const TFont& font, const TBrush& brush,
               int bkMode) override {
    const int x = Px(designX), y = Px(designY);
    FWidget.OnSurface([&] {
      fl_font(FontOf(font), SizeOf(font));
      // The text cell starts at (x, y); FLTK draws from the baseline.
      const int height = fl_height();
      if (bkMode == sys::OPAQUE && brush.Style() == TBrushStyle::bsSolid) {
        fl_color(ColorOf(brush.Color()));
        fl_rectf(x, y, static_cast<int>(fl_width(text.c_str())), height);
      }
      fl_color(ColorOf(font.Color()));
      fl_draw(text.c_str(), x, y + height - fl_descent());
    });
  }

  void FillRect(const TRect& designRect, const TBrush& brush) override {
    if (brush.Style() != TBrushStyle::bsSolid) return;
    const TRect rect = Px(designRect);
    FWidget.OnSurface([&] {
      fl_color(ColorOf(brush.Color()));
      fl_rectf(rect.Left, rect.Top, rect.Width(), rect.Height());
    });
  }

private:
  // The part SourceRect of Source, brought to W x H pixels as CopyRect does,
  // in a picture on the X server: from the source's copy for the screen's
  // resolution where it has one, so that a high-resolution screen shows
  // the picture sharp.
  void MakePicture(const TBitmap& source, const TRect& sourceRect, int w, int h) {
    const TBitmap& sharp = source.ForPPI(ScreenPPI());
    const auto along = [&](int v, int sharpSize, int size) {
      return static_cast<int>(static_cast<long long>(v) * sharpSize / std::max(1, size));
    };
    const TRect sharpRect{along(sourceRect.Left, sharp.Width(), source.Width()),
                          along(sourceRect.Top, sharp.Height(), source.Height()),
                          along(sourceRect.Right, sharp.Width(), source.Width()),
                          along(sourceRect.Bottom, sharp.Height(), source.Height())};
    const TBitmap picture = Resampled(sharp, sharpRect, w, h);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    unsigned char* out = rgb.data();
    for (TColor c : picture.Pixels()) {
      *out++ = GetRValue(c);
      *out++ = GetGValue(c);
      *out++ = GetBValue(c);
    }
    if (FPicture && (FPictureW != w || FPictureH != h)) {
      fl_delete_offscreen(FPicture);
      FPicture = 0;
    }
    if (!FPicture) FPicture = fl_create_offscreen(w, h);
    fl_begin_offscreen(FPicture);
    fl_draw_image(rgb.data(), 0, 0, w, h, 3);
    fl_end_offscreen();
    FPictureStamp = source.ChangeStamp();
    FPictureRect = sourceRect;
    FPictureW = w;
    FPictureH = h;
  }

  TPaintWidget& FWidget;
  Fl_Offscreen FPicture = 0;
  uint64_t FPictureStamp = 0;
  TRect FPictureRect{};
  int FPictureW = 0, FPictureH = 0;
};

}  // namespace

TPaintBoxPeer::TPaintBoxPeer(TPaintBox& box) : TPeer(box), FBox(box) {
  Adopt(FWidget = new TPaintWidget(box));
  box.Canvas()->SetPeer(std::make_unique<TOffscreenCanvas>(*FWidget));
}

TPaintBoxPeer::~TPaintBoxPeer() {
  FBox.Canvas()->SetPeer(nullptr);
  FWidget->DropSurface();
}

void TPaintBoxPeer::ApplyBounds() {
  TPeer::ApplyBounds();
  FWidget->Invalidate();
}

}  // namespace fltkbackend
