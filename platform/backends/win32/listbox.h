#pragma once
// The list box's peer: a native list box whose tab stops are the control's.

#include "backends/win32/peer.h"

namespace win32 {

class TListBoxPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  void Create(HWND form) override;
  void Command(WORD code) override;
  void Apply(TChange what) override;

private:
  void FillItems();
  void SetTabStops();
};

}  // namespace win32
