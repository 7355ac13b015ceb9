#pragma once
// The base of every control's peer: one FLTK widget per control, created
// when its form is first shown. Every stored property reaches the widget
// through Changed(); the form layer sends them all once after creation.

#include <optional>
#include <string>

#include "forms/forms.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>

namespace fltkbackend {

class TPeer : public TControlPeer {
public:
  // New widgets must not add themselves to whatever group FLTK last began.
  explicit TPeer(TControl& control);
  ~TPeer() override;
  TPeer(const TPeer&) = delete;
  TPeer& operator=(const TPeer&) = delete;

  TControl& Control() const noexcept { return FControl; }
  Fl_Widget* Widget() const noexcept { return FWidget; }
  // Where the widgets of this control's children go, if it has any.
  virtual Fl_Group* ChildGroup() { return nullptr; }

  void Changed(TChange what) override;
  void SetFocus() override;
  // Gives the widget the keyboard focus, if it is shown; true when it has it.
  bool TakeFocus();

  // What the widget shows as its value (an edit box's text, the chosen item
  // or tab), for tools that read a window's widgets; nothing for a widget
  // without one. The form window publishes them (formpeer.cpp).
  virtual std::optional<std::string> ShownValue() const { return std::nullopt; }

  // The control's top-left corner in its window's coordinates, in the
  // layouts' units (FLTK places every widget relative to its window, not to
  // its group).
  void WindowOrigin(int& x, int& y) const;
  // The control's rectangle in its window, in the screen's pixels.
  TRect ScreenRect() const;

protected:
  // Makes Widget this control's, inside the nearest parent that holds
  // children. The peer deletes it.
  void Adopt(Fl_Widget* widget);

  virtual void ApplyBounds();
  virtual void ApplyVisible();
  virtual void ApplyEnabled();
  virtual void ApplyText() { Redraw(); }
  virtual void ApplyFont() { Redraw(); }
  virtual void ApplyColor();
  virtual void ApplyOther(TChange) { Redraw(); }
  void Redraw();
  // The children's widgets follow a move of this control.
  void MoveChildren();

private:
  TControl& FControl;
  Fl_Widget* FWidget = nullptr;
};

// The peer of Control, or nullptr.
TPeer* PeerOf(const TControl& control);

// Focus and keyboard handling shared by the widgets of focusable controls.
// FLTK's own Tab and arrow-key navigation is replaced by the neutral layer's
// keyboard order, and a focus change that FLTK starts by itself is passed
// through TForm::FocusControl, so exit handlers always run in the same order.
class TRouting {
public:
  explicit TRouting(TPeer* peer) : FPeer(peer) {}
  TPeer* Peer() const noexcept { return FPeer; }
  TControl* Control() const noexcept { return FPeer ? &FPeer->Control() : nullptr; }

  // The widget is about to take the focus: false when it must not (a
  // handler moved the focus elsewhere, or the control cannot have it).
  bool AcceptFocus();
  // Gives the control the focus for a mouse press; false when the press
  // must be dropped (the focus went elsewhere, or a dialog came up
  // meanwhile and took the rest of the click).
  bool FocusForPress();
  // Tab and Shift+Tab (without Ctrl or Alt): moves the focus in keyboard
  // order and returns true.
  bool TabKey();
  // FL_FOCUS or FL_UNFOCUS for a widget that draws its own focus frame: the
  // focus is taken only as AcceptFocus allows, and Widget is redrawn.
  int FocusFrameEvent(Fl_Widget& widget, int event);
  // What the form layer decides of an event for a widget that takes the
  // focus as FLTK's own widgets do (an input, a browser): the focus taken
  // only as AcceptFocus allows, a press dropped when FocusForPress says so,
  // Tab. The value for handle() to return, or nothing for an event the
  // widget handles itself.
  std::optional<int> RoutedEvent(int event);

private:
  TPeer* FPeer;
};

// True while Event is a plain or shifted Tab key.
bool IsTabKey();

}  // namespace fltkbackend
