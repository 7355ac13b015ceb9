#pragma once
// The form's peer: the form's own window, which holds the widgets of all
// its controls.

#include "backends/fltk/peer.h"

class Fl_Window;

namespace fltkbackend {

class TFormWindow;

class TFormPeer : public TPeer {
public:
  explicit TFormPeer(TForm& form);

  Fl_Group* ChildGroup() override;
  void BringToFront() override;
  // Another client destroyed the window: FLTK lets go of it. The form is
  // still visible; telling it so again makes a new window.
  void WindowDestroyed();

protected:
  void ApplyBounds() override;
  void ApplyVisible() override;
  void ApplyText() override;
  void ApplyOther(TChange what) override;

private:
  // A sizeable window keeps at least the form's least client area (its
  // layout's), and never less than 120 x 60.
  void ApplySizeRange();

  TForm& FForm;
  TFormWindow* FWindow;
};

// The form whose window Window is, or nullptr.
TForm* FormOfWindow(Fl_Window* window);

}  // namespace fltkbackend
