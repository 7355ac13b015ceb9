#pragma once
// The peer classes, one per kind of control, and the factory that picks one.

#include <memory>

#include "backends/fltk/peer.h"

namespace fltkbackend {

// A new peer (and widget) for Control, or nullptr for a kind without one.
// The parent's peer must exist already.
std::unique_ptr<TPeer> NewPeer(TControl& control);

// Draws the classic one-pixel raised or sunken frame.
void DrawRaised(int x, int y, int w, int h);
void DrawSunken(int x, int y, int w, int h);
// The dotted frame of the control holding the keyboard focus.
void DrawFocusFrame(int x, int y, int w, int h);

std::unique_ptr<TPeer> NewFormPeer(TForm& form);
std::unique_ptr<TPeer> NewRadioGroupPeer(TRadioGroup& group);
std::unique_ptr<TPeer> NewTabControlPeer(TTabControl& tabs);
std::unique_ptr<TPeer> NewStatusBarPeer(TStatusBar& bar);
std::unique_ptr<TPeer> NewPaintBoxPeer(TPaintBox& box);

}  // namespace fltkbackend
