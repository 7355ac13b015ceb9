#pragma once
// The status bar: the native bar along the bottom of the form, one part per
// panel.

#include "backends/win32/peer.h"

namespace win32 {

class TStatusBarPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  void Create(HWND form) override;
  void Apply(TChange what) override;
};

}  // namespace win32
