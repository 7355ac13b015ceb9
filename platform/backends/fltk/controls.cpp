// The simple controls' widgets and peers.

#include <vector>

#include "backends/fltk/controls.h"

#include "backends/fltk/fonts.h"
#include "backends/fltk/frames.h"
#include "backends/fltk/scale.h"
#include "forms/userinput.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

namespace fltkbackend {

// ---- button ----

class TButtonWidget : public Fl_Button, public TRouting {
public:
  TButtonWidget(TPeer& peer) : Fl_Button(0, 0, 1, 1), TRouting(&peer) {
    box(FL_UP_BOX);
    down_box(FL_DOWN_BOX);
  }

  void draw() override {
    // value() is 1 while the left button holds this widget down with the pointer over it. That one
    // flag picks the sunken box and moves the caption by one pixel.
    draw_box(value() ? down_box() : box(), color());
    fl_font(labelfont(), labelsize());
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    const int shift = value() ? 1 : 0;
    // Captions are plain text: no '@' symbols.
    fl_draw(label(), x() + shift, y() + shift, w(), h(), FL_ALIGN_CENTER | FL_ALIGN_CLIP, nullptr, 0);
    if (Fl::focus() == this) DrawFocusFrame(x() + Px(4), y() + Px(4), w() - Px(8), h() - Px(8));
  }

  int handle(int event) override {
    switch (event) {
      case FL_FOCUS:
      case FL_UNFOCUS: return FocusFrameEvent(*this, event);
      // Taking FL_ENTER makes FLTK treat this widget as the one below the mouse.
      case FL_ENTER:
      case FL_LEAVE: return 1;
      case FL_PUSH:
        if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
        FPressed = true;
        value(1);
        return 1;
      case FL_DRAG:
        // Dragging off the button lets it up and dragging back presses it again, so value() tells
        // at the release whether the click counts.
        if (FPressed) value(Fl::event_inside(this) ? 1 : 0);
        return 1;
      case FL_RELEASE: {
        if (!FPressed) return 0;
        FPressed = false;
        // The answer is read before value(0) clears it. Both flags are reset before Click runs, so
        // a handler that opens a dialog does not leave the button drawn pressed.
        const bool inside = value();
        value(0);
        // The whole click, focus first: an edit box being left runs its exit
        // handler before the button's click handler.
        if (inside)
          if (TControl* control = Control()) userinput::Click(*control);
        return 1;
      }
      case FL_KEYBOARD: {
        if (IsTabKey()) return TabKey();
        const int key = Fl::event_key();
        // These keys click at once, without the pressed look. With Ctrl, Alt or Meta held the
        // event is refused and stays free for others; Shift is not tested, so Shift+Space still
        // clicks.
        if ((key == ' ' || key == FL_Enter || key == FL_KP_Enter) &&
            !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) {
          if (TControl* control = Control()) userinput::Click(*control);
          return 1;
        }
        return 0;
      }
      default: return Fl_Widget::handle(event);
    }
  }

private:
  // True from an accepted left press until its release, even while the pointer is outside and
  // value() is 0. A release without such a press is refused.
  bool FPressed = false;
};

// FWidget is assigned within the argument, so it is already set when Adopt runs.
TButtonPeer::TButtonPeer(TButton& button) : TPeer(button) { Adopt(FWidget = new TButtonWidget(*this)); }

void TButtonPeer::ApplyText() {
  // copy_label keeps the widget's own copy of the string; label() would keep just the pointer,
  // which need not outlive this call.
  FWidget->copy_label(Control().Caption().c_str());
  FWidget->redraw();
}

void TButtonPeer::ApplyFont() {
  FWidget->labelfont(FontOf(Control()));
  FWidget->labelsize(SizeOf(Control()));
  FWidget->labelcolor(TextColorOf(Control()));
  FWidget->redraw();
}


// ---- edit box ----

namespace {

// The edit box's and the memo's widget: an FLTK input whose focus, presses
// and Tab key go through the form layer. OnChange is called as the user types.
template <class Input>
class TTextInput : public Input, public TRouting {
public:
  TTextInput(TPeer& peer, Fl_Callback* onChange) : Input(0, 0, 1, 1), TRouting(&peer) {
    this->box(FL_DOWN_BOX);
    // The callback runs at each edit, so the form layer follows the typing instead of learning the
    // text when the box is left.
    this->when(FL_WHEN_CHANGED);
    this->callback(onChange);
  }

  int handle(int event) override {
    // The routing sees the event first: a value it returns is the final answer, and an empty
    // optional lets the event go on to FLTK's input.
    if (const std::optional<int> routed = RoutedEvent(event)) return *routed;
    // Ctrl+Tab in a one-line box goes to the tab control.
    if (event == FL_KEYBOARD && Fl::event_key() == FL_Tab && this->input_type() != FL_MULTILINE_INPUT) return 0;
    return Input::handle(event);
  }
};

// The text of an edit box or a memo in its control's font.
void ApplyInputFont(Fl_Input_& input, const TControl& control) {
  input.textfont(FontOf(control));
  input.textsize(SizeOf(control));
  input.textcolor(TextColorOf(control));
  input.redraw();
}

}  // namespace

class TEditWidget : public TTextInput<Fl_Input> {
public:
  TEditWidget(TPeer& peer) : TTextInput(peer, &TEditWidget::TextChanged) {}

private:
  static void TextChanged(Fl_Widget* widget, void*) {
    auto* self = static_cast<TEditWidget*>(widget);
    // The cast also covers a null Control(): dynamic_cast then gives null and the edit is dropped.
    if (auto* edit = dynamic_cast<TEdit*>(self->Control())) userinput::EditText(*edit, AnsiString(self->value()));
  }
};

TEditPeer::TEditPeer(TEdit& edit) : TPeer(edit), FEdit(edit) { Adopt(FWidget = new TEditWidget(*this)); }

void TEditPeer::SetFocus() {
  // The focus is noted before the base call, so the text is selected only when the box newly gets
  // it; a box that already had it keeps its caret and selection. position(size, 0) puts the caret
  // at the end and the mark at the start: for "abc", position(3, 0) selects all three letters.
  const bool had = Fl::focus() == FWidget;
  TPeer::SetFocus();
  if (!had && Fl::focus() == FWidget) FWidget->position(FWidget->size(), 0);
}

// Setting value() from the program does not run the widget's callback, so this does not come back
// as typing through TextChanged.
void TEditPeer::ApplyText() { FWidget->value(FEdit.Text().c_str()); }

// Returns a copy, because value() points into the widget's buffer, which later edits change.
std::optional<std::string> TEditPeer::ShownValue() const { return std::string(FWidget->value()); }

void TEditPeer::ApplyFont() { ApplyInputFont(*FWidget, FEdit); }

void TEditPeer::ApplyOther(TChange what) {
  if (what != TChange::Appearance) return;
  FWidget->readonly(FEdit.ReadOnly() ? 1 : 0);
  // A MaxLength of 20 limits the box to 20; zero or a negative one falls back to 32767.
  FWidget->maximum_size(FEdit.MaxLength() > 0 ? FEdit.MaxLength() : 32767);
}

// ---- label ----

class TLabelWidget : public Fl_Widget {
public:
  TLabelWidget(TLabel& label) : Fl_Widget(0, 0, 1, 1), FLabel(label) { clear_visible_focus(); }

  void draw() override {
    // A transparent label paints no background, so its old text would stay under the new.
    // RepaintBehind has the window redraw that area first.
    if (!FLabel.Transparent()) {
      fl_color(color());
      fl_rectf(x(), y(), w(), h());
    }
    fl_font(FontOf(FLabel), SizeOf(FLabel));
    // A disabled label is greyed from black, whatever colour its font has.
    fl_color(active_r() ? TextColorOf(FLabel) : fl_inactive(FL_BLACK));
    Fl_Align align = FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_CLIP;
    switch (FLabel.Alignment()) {
      case TAlignment::taLeftJustify: align |= FL_ALIGN_LEFT; break;
      case TAlignment::taRightJustify: align |= FL_ALIGN_RIGHT; break;
      // No flag is needed: FLTK centres text that is aligned neither left nor right.
      case TAlignment::taCenter: break;
    }
    fl_draw(FLabel.Caption().c_str(), x(), y(), w(), h(), align, nullptr, 0);
  }

  int handle(int event) override {
    // A click on a label is a click on the label (its OnClick, if any).
    if (event == FL_PUSH) return FLabel.OnClick ? 1 : 0;
    // FLTK sends the release to the widget that took the press, and a label without OnClick
    // refuses the press. Letting go outside the label cancels the click.
    if (event == FL_RELEASE && Fl::event_inside(this) && FLabel.OnClick) {
      userinput::Click(FLabel);
      return 1;
    }
    return 0;
  }

private:
  // The widget reads caption, font and alignment from the label at each draw, so a change to them
  // needs no copy here, just a repaint.
  TLabel& FLabel;
};

TLabelPeer::TLabelPeer(TLabel& label) : TPeer(label), FLabel(label) { Adopt(FWidget = new TLabelWidget(label)); }

void TLabelPeer::ApplyBounds() {
  const TRect r = ScreenRect();
  const int x = r.Left, y = r.Top;
  int w = r.Width(), h = r.Height();
  Fl_Window* window = FWidget->window();
  // Before the window is shown the label keeps its layout size, as the text is not measured yet.
  if (FLabel.AutoSize() && window && window->shown()) {
    // Sized to the text in the face actually drawn, which is not quite
    // the one the layout was designed with.
    fl_font(FontOf(FLabel), SizeOf(FLabel));
    // fl_measure takes a width other than 0 as the limit to wrap at, so 0 asks for the unwrapped
    // size. It overwrites both w and h; a text 57 pixels wide makes a label 58 wide.
    w = 0;
    fl_measure(FLabel.Caption().c_str(), w, h, 0);
    w += 1;
  }
  // Called on both sides of the resize: first for the old area, then for the new one. Without the
  // first call, a label that shrinks or moves would leave its old pixels behind.
  RepaintBehind();
  FWidget->resize(x, y, w, h);
  RepaintBehind();
}

void TLabelPeer::ApplyText() {
  // A new caption or font can change the size of an auto-sized label, so the bounds are worked out
  // again.
  ApplyBounds();
  RepaintBehind();
}

void TLabelPeer::ApplyColor() {
  FWidget->color(ColorOf(FLabel.Color()));
  RepaintBehind();
}

void TLabelPeer::RepaintBehind() {
  // Damage to the window makes the parent and whatever else lies in this rectangle draw again,
  // which redraw() on the label alone would not do.
  if (Fl_Window* window = FWidget->window())
    window->damage(FL_DAMAGE_EXPOSE, FWidget->x(), FWidget->y(), FWidget->w(), FWidget->h());
  FWidget->redraw();
}

// ---- panel ----

class TPanelWidget : public Fl_Group {
public:
  TPanelWidget(TPanel& panel) : Fl_Group(0, 0, 1, 1), FPanel(panel) {
    // Fl_Group's constructor makes the new group the current one; without end(), widgets created
    // next would become its children.
    end();
    clear_visible_focus();
  }

  void draw() override {
    // When nothing but children changed, the face, bevels and caption are skipped, so they do not
    // paint over children that are not due for redrawing.
    if (damage() & ~FL_DAMAGE_CHILD) {
      fl_color(color());
      fl_rectf(x(), y(), w(), h());
      int inset = 0;
      // The outer bevel comes first, and each ring moves the inset in by one LineWidth(). With a
      // BevelWidth of 2, both bevels set and one-pixel lines, the rings lie at 0, 1, 2 and 3 and
      // the caption's area starts at 4. A bvNone bevel takes no room.
      for (TBevelCut bevel : {FPanel.BevelOuter(), FPanel.BevelInner()}) {
        for (int i = 0; i < FPanel.BevelWidth() && bevel != TBevelCut::bvNone; ++i, inset += LineWidth()) {
          if (bevel == TBevelCut::bvRaised) DrawRaised(x() + inset, y() + inset, w() - 2 * inset, h() - 2 * inset);
          else if (bevel == TBevelCut::bvLowered) DrawSunken(x() + inset, y() + inset, w() - 2 * inset, h() - 2 * inset);
        }
      }
      fl_font(FontOf(FPanel), SizeOf(FPanel));
      fl_color(active_r() ? TextColorOf(FPanel) : fl_inactive(FL_BLACK));
      Fl_Align align = FL_ALIGN_INSIDE | FL_ALIGN_CLIP;
      if (FPanel.Alignment() == TAlignment::taLeftJustify) align |= FL_ALIGN_LEFT;
      if (FPanel.Alignment() == TAlignment::taRightJustify) align |= FL_ALIGN_RIGHT;
      fl_draw(FPanel.Caption().c_str(), x() + inset + Px(2), y() + inset, w() - 2 * inset - Px(4), h() - 2 * inset,
              align, nullptr, 0);
    }
    // Children come last, so they lie over the caption.
    draw_children();
  }

  // The keys move no focus here: FLTK's arrow-key navigation is not the
  // form's keyboard order.
  int handle(int event) override { return event == FL_KEYBOARD ? 0 : Fl_Group::handle(event); }

private:
  TPanel& FPanel;
};

TPanelPeer::TPanelPeer(TPanel& panel) : TPeer(panel) { Adopt(FWidget = new TPanelWidget(panel)); }

Fl_Group* TPanelPeer::ChildGroup() { return FWidget; }

// ---- memo ----

class TMemoWidget : public TTextInput<Fl_Multiline_Input> {
public:
  TMemoWidget(TPeer& peer) : TTextInput(peer, &TMemoWidget::TextChanged) {}

private:
  static void TextChanged(Fl_Widget* widget, void*) {
    auto* self = static_cast<TMemoWidget*>(widget);
    // Each edit hands over the memo's whole text, not just the line that changed.
    if (auto* memo = dynamic_cast<TMemo*>(self->Control())) userinput::EditLines(*memo, AnsiString(self->value()));
  }
};

TMemoPeer::TMemoPeer(TMemo& memo) : TPeer(memo), FMemo(memo) { Adopt(FWidget = new TMemoWidget(*this)); }

void TMemoPeer::ApplyOther(TChange what) {
  if (what == TChange::Lines) {
    std::string text = FMemo.Lines()->Text().str();
    // "a\nb\n" is shown as "a\nb". The test is needed because pop_back on an empty string is
    // undefined.
    if (!text.empty()) text.pop_back();  // no line feed after the last line
    FWidget->value(text.c_str());
  }
  if (what == TChange::Appearance) FWidget->readonly(FMemo.ReadOnly() ? 1 : 0);
}

void TMemoPeer::ApplyFont() { ApplyInputFont(*FWidget, FMemo); }

// ---- picture ----

class TImageWidget : public Fl_Widget {
public:
  TImageWidget(TImage& image) : Fl_Widget(0, 0, 1, 1), FImage(image) { clear_visible_focus(); }
  // The image is deleted here, before FPixels is destroyed, because it points into that buffer.
  ~TImageWidget() override { delete FPicture; }

  // The picture as the screen shows it: its copy for the screen's
  // resolution where it has one, brought to the widget's size.
  void PictureChanged() {
    delete FPicture;
    FPicture = nullptr;
    FPixels.clear();
    // The size is noted even for an empty picture, so draw() does not come back here at each
    // repaint.
    FPictureW = w();
    FPictureH = h();
    const TBitmap& design = *FImage.Picture();
    if (design.Empty()) return;
    const TBitmap& sharp = design.ForPPI(ScreenPPI());
    const int width = Px(design.Width()), height = Px(design.Height());
    // A copy that already has the wanted size is used pixel for pixel; any other is resampled from
    // its whole area.
    const TBitmap bmp = sharp.Width() == width && sharp.Height() == height
                            ? sharp
                            : Resampled(sharp, TRect{0, 0, sharp.Width(), sharp.Height()}, width, height);
    // A transparent picture leaves out the colour of its bottom-left pixel.
    const bool transparent = FImage.Transparent();
    const TColor key = bmp.Pixel(0, bmp.Height() - 1);
    const int depth = transparent ? 4 : 3;
    FPixels.reserve(static_cast<std::size_t>(bmp.Width()) * static_cast<std::size_t>(bmp.Height()) *
                    static_cast<std::size_t>(depth));
    for (TColor c : bmp.Pixels()) {
      FPixels.push_back(GetRValue(c));
      FPixels.push_back(GetGValue(c));
      FPixels.push_back(GetBValue(c));
      // Alpha is all or nothing: a pixel exactly equal to the key is left out, and one that
      // differs slightly stays opaque.
      if (transparent) FPixels.push_back(c == key ? 0 : 255);
    }
    // Fl_RGB_Image does not copy the bytes. It is therefore made after the last push_back, and
    // FPixels must stay unchanged while it exists.
    FPicture = new Fl_RGB_Image(FPixels.data(), bmp.Width(), bmp.Height(), depth);
  }

  void draw() override {
    // A widget resized since the last build gets its picture rebuilt here, at the next draw.
    if (FPictureW != w() || FPictureH != h()) PictureChanged();
    if (FPicture) FPicture->draw(x(), y(), w(), h(), 0, 0);
  }

private:
  TImage& FImage;
  std::vector<unsigned char> FPixels;
  Fl_RGB_Image* FPicture = nullptr;
  int FPictureW = 0, FPictureH = 0;
};

TImagePeer::TImagePeer(TImage& image) : TPeer(image) { Adopt(FWidget = new TImageWidget(image)); }

void TImagePeer::ApplyOther(TChange what) {
  if (what != TChange::Picture) return;
  FWidget->PictureChanged();
  // The area behind is redrawn too, or the old picture would show through the transparent pixels
  // of the new one.
  if (Fl_Window* window = FWidget->window())
    window->damage(FL_DAMAGE_EXPOSE, FWidget->x(), FWidget->y(), FWidget->w(), FWidget->h());
  FWidget->redraw();
}

}  // namespace fltkbackend
