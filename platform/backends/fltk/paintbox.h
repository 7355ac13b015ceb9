#pragma once
// The paint box's peer: the program draws through the box's canvas into an
// off-screen picture, which its widget copies to the window
// (paintbox.cpp).

#include "backends/fltk/peer.h"

namespace fltkbackend {

class TPaintWidget;

class TPaintBoxPeer : public TPeer {
public:
  explicit TPaintBoxPeer(TPaintBox& box);
  ~TPaintBoxPeer() override;

protected:
  void ApplyBounds() override;

private:
  TPaintBox& FBox;
  TPaintWidget* FWidget;
};

}  // namespace fltkbackend
