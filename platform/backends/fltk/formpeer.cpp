#include "backends/fltk/formpeer.h"

#include "backends/fltk/filedrop.h"
#include "backends/fltk/fonts.h"
#include "backends/fltk/scale.h"
#include "backends/fltk/x11props.h"
#include "forms/userinput.h"
#include "rtl/saturate.h"

#include <algorithm>
#include <functional>
#include <string>

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>

namespace fltkbackend {

// The form's window.
class TFormWindow : public Fl_Double_Window, public TRouting {
public:
  TFormWindow(TPeer& peer, int x, int y, int w, int h) : Fl_Double_Window(x, y, w, h), TRouting(&peer) {
    end();
    callback(&TFormWindow::CloseRequested);
  }

  TForm* Form() const { return dynamic_cast<TForm*>(Control()); }

  int handle(int event) override {
    TForm* form = Form();
    if (!form) return Fl_Double_Window::handle(event);
    if (const int dropped = HandleFileDrop(*this, *form, event)) return dropped;
    switch (event) {
      case FL_FOCUS: {
        // The window got the keyboard focus (shown, or back from a dialog):
        // the focus returns to the form's active control, or goes to the
        // first one in keyboard order.
        if (TWinControl* active = form->ActiveControl()) {
          if (TPeer* p = PeerOf(*active); p && p->TakeFocus()) return 1;
        } else if (TWinControl* first = form->FindNextControl(nullptr, true)) {
          userinput::Focus(*first);
        }
        return 1;
      }
      case FL_UNFOCUS: return 1;
      case FL_KEYBOARD:
        if (IsTabKey()) return TabKey();
        if (Fl::event_key() == FL_Tab && (Fl::event_state() & FL_CTRL)) {
          userinput::NextTab(*form, !(Fl::event_state() & FL_SHIFT));
          return 1;
        }
        return 0;  // no arrow-key navigation of FLTK's
      default: return Fl_Double_Window::handle(event);
    }
  }

  void draw() override {
    Fl_Double_Window::draw();
    PublishWidgets();
  }

  // The X window goes, and what was published on it: a window shown again
  // is a new one, to be told everything.
  void hide() override {
    FPublished.clear();
    Fl_Double_Window::hide();
  }

  void resize(int x, int y, int w, int h) override {
    Fl_Double_Window::resize(x, y, w, h);
    TForm* form = Form();
    if (!form) return;
    // A move the X server told of for a window another client destroyed
    // before it was read: FLTK asked the server where the window lies and
    // kept what the failed answer left, which is no place at all.
    if (fl_xevent && fl_xevent->type == ConfigureNotify && shown() && !StillOnTheServer()) return;
    // Moved or resized by the user or the window manager (or the peer's own
    // push coming back, which the layer drops).
    const TFrameExtents f = FrameExtents(form->BorderStyle());
    userinput::MoveForm(*form, SubSat(Design(x), f.Left), SubSat(Design(y), f.Top), AddSat(Design(w), f.Left + f.Right),
                        AddSat(Design(h), f.Top + f.Bottom));
  }

private:
  bool StillOnTheServer() const {
    Window child;
    int x, y;
    return XTranslateCoordinates(fl_display, fl_xid(this), RootWindow(fl_display, fl_screen), 0, 0, &x, &y, &child);
  }

  // What the widgets show, one "Name=value" line each, where each shown
  // widget lies in the window ("Name.Bounds=x y width height", in pixels)
  // and the tip it shows ("Name.Hint=text"),
  // as the window's property _<PROGRAM>_WIDGETS, for tools that read a
  // window (the window tests read the boxes and the sizes there).
  void PublishWidgets() {
    TForm* form = Form();
    if (!form) return;
    std::string text;
    std::function<void(const TControl&)> collect = [&](const TControl& c) {
      if (const TPeer* peer = PeerOf(c)) {
        if (const auto value = peer->ShownValue()) text += c.Name().str() + "=" + *value + "\n";
        if (const Fl_Widget* w = peer->Widget(); w && w != this && w->visible_r()) {
          text += c.Name().str() + ".Bounds=" + std::to_string(w->x()) + " " + std::to_string(w->y()) + " " +
                  std::to_string(w->w()) + " " + std::to_string(w->h()) + "\n";
          if (w->tooltip()) text += c.Name().str() + ".Hint=" + w->tooltip() + "\n";
        }
      }
      if (const auto* w = dynamic_cast<const TWinControl*>(&c))
        for (int n = 0; n < w->ControlCount(); ++n) collect(*w->Controls(n));
    };
    collect(*form);
    if (text == FPublished) return;
    FPublished = text;
    SetTextProperty(*this, ProgramPropertyName("WIDGETS").c_str(), text);
  }

  static void CloseRequested(Fl_Widget* widget, void*) {
    auto* self = static_cast<TFormWindow*>(widget);
    TForm* form = self->Form();
    if (!form) return;
    const int event = Fl::event();
    if ((event == FL_SHORTCUT || event == FL_KEYBOARD) && Fl::event_key() == FL_Escape) {
      // Escape presses the cancel button, if the form has one; it never
      // closes a form by itself.
      if (TButton* b = form->CancelButton()) userinput::Click(*b);
      return;
    }
    userinput::CloseBox(*form);
  }

  std::string FPublished;
};

namespace {

void MeasureLabels(TControl& control) {
  if (dynamic_cast<TLabel*>(&control) && control.Peer()) control.Peer()->Changed(TChange::Bounds);
  if (auto* w = dynamic_cast<TWinControl*>(&control))
    for (int i = 0; i < w->ControlCount(); ++i) MeasureLabels(*w->Controls(i));
}

}  // namespace

TFormPeer::TFormPeer(TForm& form) : TPeer(form), FForm(form) {
  Fl_Group::current(nullptr);
  FWindow = new TFormWindow(*this, 0, 0, std::max(1, Px(form.ClientWidth())), std::max(1, Px(form.ClientHeight())));
  Adopt(FWindow);
}

Fl_Group* TFormPeer::ChildGroup() { return FWindow; }

void TFormPeer::BringToFront() {
  if (!FWindow->shown()) return;
  FWindow->show();  // raises a window that is shown already
  RequestActivation(*FWindow);
}

void TFormPeer::WindowDestroyed() {
  // Hidden as usual: what FLTK then asks of the X window that is gone (to
  // destroy it, its back buffer) fails, and is reported as an X error.
  FWindow->hide();
}

void TFormPeer::ApplyBounds() {
  const TFrameExtents f = FrameExtents(FForm.BorderStyle());
  const int w = std::max(1, Px(FForm.ClientWidth()));
  const int h = std::max(1, Px(FForm.ClientHeight()));
  FWindow->resize(Px(AddSat(FForm.Left(), f.Left)), Px(AddSat(FForm.Top(), f.Top)), w, h);
  ApplySizeRange();
}

void TFormPeer::ApplyVisible() {
  if (!FForm.Visible()) {
    FWindow->hide();
    return;
  }
  if (!FWindow->shown()) {
    if (FForm.Modal()) FWindow->set_modal();
    else FWindow->clear_modal_states();
  }
  const bool first = !FWindow->shown();
  FWindow->show();
  FixTitleEncoding(*FWindow);
  if (first) {
    // The window goes to the screen before any font is opened (fontconfig
    // takes a while to start) or the icon is unpacked; the labels that
    // size themselves to their text are measured once it is there.
    XFlush(fl_display);
    MeasureLabels(FForm);
    SetWindowIcon(*FWindow);
  }
}

void TFormPeer::ApplyText() {
  FWindow->copy_label(FForm.Caption().c_str());
  FixTitleEncoding(*FWindow);
}

void TFormPeer::ApplyOther(TChange what) {
  if (what != TChange::Appearance) return;
  if (FForm.BorderStyle() == TFormBorderStyle::bsNone) FWindow->clear_border();
  ApplySizeRange();
}

void TFormPeer::ApplySizeRange() {
  switch (FForm.BorderStyle()) {
    case TFormBorderStyle::bsSizeable:
    case TFormBorderStyle::bsSizeToolWin:
      FWindow->size_range(Px(std::max(120, FForm.MinClientWidth())), Px(std::max(60, FForm.MinClientHeight())));
      break;
    default: FWindow->size_range(FWindow->w(), FWindow->h(), FWindow->w(), FWindow->h()); break;
  }
}

TForm* FormOfWindow(Fl_Window* window) {
  auto* formWindow = dynamic_cast<TFormWindow*>(window);
  return formWindow ? formWindow->Form() : nullptr;
}

}  // namespace fltkbackend
