#pragma once
// The peer classes, one per kind of control, each made by a function of the
// file of its kind; the widget set registers them (backend.cpp).

#include <memory>

#include "backends/fltk/peer.h"

class Fl_Window;

namespace fltkbackend {

std::unique_ptr<TPeer> NewFormPeer(TForm& form);
// The form whose window Window is, or nullptr.
TForm* FormOfWindow(Fl_Window* window);
std::unique_ptr<TPeer> NewButtonPeer(TButton& button);
std::unique_ptr<TPeer> NewEditPeer(TEdit& edit);
std::unique_ptr<TPeer> NewLabelPeer(TLabel& label);
std::unique_ptr<TPeer> NewMemoPeer(TMemo& memo);
std::unique_ptr<TPeer> NewPanelPeer(TPanel& panel);
std::unique_ptr<TPeer> NewImagePeer(TImage& image);
std::unique_ptr<TPeer> NewRadioGroupPeer(TRadioGroup& group);
std::unique_ptr<TPeer> NewTabControlPeer(TTabControl& tabs);
std::unique_ptr<TPeer> NewStatusBarPeer(TStatusBar& bar);
std::unique_ptr<TPeer> NewPaintBoxPeer(TPaintBox& box);

}  // namespace fltkbackend
