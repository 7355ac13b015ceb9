/*
 * Keeps one FLTK widget in step with one control. Changed() picks the Apply method for a notice,
 * which reads the control's current state rather than carrying a value. Places are stored relative
 * to the parent control, while FLTK wants them relative to the window, so moving a control walks
 * its children too. Focus runs both ways: TakeFocus() pushes it into the widget, and TRouting
 * reports FLTK's own focus changes, presses and Tab to the form layer and then checks where the
 * focus ended up.
 */
#include "backends/fltk/peer.h"

#include "backends/fltk/backend.h"
#include "backends/fltk/fonts.h"
#include "backends/fltk/scale.h"
#include "forms/userinput.h"
#include "rtl/saturate.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace fltkbackend {

TPeer* PeerOf(const TControl& control) { return dynamic_cast<TPeer*>(control.Peer()); }

TPeer::TPeer(TControl& control) : FControl(control) { Fl_Group::current(nullptr); }

TPeer::~TPeer() {
  if (!FWidget) return;
  if (auto* group = dynamic_cast<Fl_Group*>(FWidget)) {
    // Children's widgets belong to their own peers: take them out first so
    // the group does not delete them.
    while (group->children() > 0) group->remove(group->child(group->children() - 1));
  }
  if (Fl_Group* parent = FWidget->parent()) parent->remove(FWidget);
  // The widget may be handling the event that led here: delete it once the
  // event is over.
  FWidget->hide();
  // Deletion waits until FLTK is back in its event loop, so a handler still running inside the
  // widget does not return into freed memory.
  Fl::delete_widget(FWidget);
  FWidget = nullptr;
}

// Parents without a peer or a child group are skipped; if none is found, as for a form without a
// parent, the widget stays outside any group.
void TPeer::Adopt(Fl_Widget* widget) {
  FWidget = widget;
  for (TWinControl* p = FControl.Parent(); p; p = p->Parent()) {
    if (TPeer* parent = PeerOf(*p); parent && parent->ChildGroup()) {
      parent->ChildGroup()->add(widget);
      return;
    }
  }
}

// Sums the offsets up to the form, whose own place does not count: a button at 10,20 in a panel at
// 5,30 gives 15,50.
void TPeer::WindowOrigin(int& x, int& y) const {
  x = 0;
  y = 0;
  if (dynamic_cast<const TForm*>(&FControl)) return;
  for (const TControl* c = &FControl; c && !dynamic_cast<const TForm*>(c); c = c->Parent()) {
    x = AddSat(x, c->Left());
    y = AddSat(y, c->Top());
  }
}

TRect TPeer::ScreenRect() const {
  int x, y;
  WindowOrigin(x, y);
  return Px(TRect{x, y, AddSat(x, FControl.Width()), AddSat(y, FControl.Height())});
}

void TPeer::Changed(TChange what) {
  if (!FWidget) return;
  switch (what) {
    case TChange::Bounds: ApplyBounds(); break;
    case TChange::Visible: ApplyVisible(); break;
    case TChange::Enabled: ApplyEnabled(); break;
    case TChange::Text: ApplyText(); break;
    case TChange::Font: ApplyFont(); break;
    case TChange::Color: ApplyColor(); break;
    // copy_tooltip() keeps its own copy of the text, and null takes the tooltip away.
    case TChange::Hint: FWidget->copy_tooltip(FControl.ShowHint() ? FControl.Hint().c_str() : nullptr); break;
    default: ApplyOther(what); break;
  }
}

void TPeer::SetFocus() { TakeFocus(); }

bool TPeer::TakeFocus() {
  if (!FWidget) return false;
  if (Fl::focus() == FWidget) return true;
  Fl_Window* window = FWidget->window();
  // take_focus() sends FL_FOCUS first, so a routed widget can still refuse here through
  // AcceptFocus.
  if (!window || !window->shown() || !FWidget->visible_r() || !FWidget->take_focus()) return false;
  // take_focus() leaves the focus where it is when that lies inside the
  // widget (an edit box on the tab control): the keys must come here.
  if (Fl::focus() != FWidget && FWidget->contains(Fl::focus())) Fl::focus(FWidget);
  return true;
}

void TPeer::ApplyBounds() {
  const TRect r = ScreenRect();
  // Fl_Widget::resize moves only this widget; the children follow below
  // from their own stored places.
  FWidget->Fl_Widget::resize(r.Left, r.Top, r.Width(), r.Height());
  MoveChildren();
  // The whole window is redrawn because the place the widget left must be painted as well.
  if (Fl_Window* window = FWidget->window()) window->redraw();
}

// Each child's ApplyBounds() moves its own children in turn, so the whole subtree follows.
void TPeer::MoveChildren() {
  auto* self = dynamic_cast<TWinControl*>(&FControl);
  if (!self) return;
  for (int i = 0; i < self->ControlCount(); ++i)
    if (TPeer* child = PeerOf(*self->Controls(i))) child->ApplyBounds();
}

void TPeer::ApplyVisible() {
  if (FControl.Visible()) FWidget->show();
  else FWidget->hide();
  if (Fl_Window* window = FWidget->window()) window->redraw();
}

void TPeer::ApplyEnabled() {
  if (FControl.Enabled()) FWidget->activate();
  else FWidget->deactivate();
}

void TPeer::ApplyColor() {
  FWidget->color(ColorOf(FControl.Color()));
  Redraw();
}

void TPeer::Redraw() {
  if (FWidget) FWidget->redraw();
}

bool IsTabKey() {
  return Fl::event_key() == FL_Tab && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META));
}

bool TRouting::AcceptFocus() {
  auto* control = dynamic_cast<TWinControl*>(Control());
  if (!control) return false;
  TForm* form = GetParentForm(*control);
  if (!form) return false;
  // This ends the circle when the form layer itself gave the focus: the control is already active,
  // so no handler runs again.
  if (form->ActiveControl() == control) return true;
  if (!control->CanFocus()) return false;
  return userinput::Focus(*control) && form->ActiveControl() == control;
}

bool TRouting::FocusForPress() {
  auto* control = dynamic_cast<TWinControl*>(Control());
  if (!control || !control->TakesFocus()) return true;
  TForm* form = GetParentForm(*control);
  if (!form || form->ActiveControl() == control) return true;
  // Focus handlers can open a dialog, even one that is closed again by the time they return, so
  // the count is compared and not just the active control.
  const unsigned dialogs = Backend().DialogsShown();
  const bool focused = userinput::Focus(*control);
  return focused && form->ActiveControl() == control && Backend().DialogsShown() == dialogs;
}

int TRouting::FocusFrameEvent(Fl_Widget& widget, int event) {
  if (event == FL_FOCUS && !AcceptFocus()) return 0;
  widget.redraw();
  return 1;
}

std::optional<int> TRouting::RoutedEvent(int event) {
  switch (event) {
    case FL_FOCUS:
      if (!AcceptFocus()) return 0;
      break;
    case FL_PUSH:
      // Returning 1 marks the press as used, so the widget does not act on it.
      if (!FocusForPress()) return 1;
      break;
    case FL_KEYBOARD:
      if (IsTabKey()) return TabKey();
      break;
    default: break;
  }
  return std::nullopt;
}

bool TRouting::TabKey() {
  TControl* control = Control();
  TForm* form = control ? GetParentForm(*control) : nullptr;
  if (!form) return false;
  userinput::TabKey(*form, !(Fl::event_state() & FL_SHIFT));
  return true;
}

}  // namespace fltkbackend
