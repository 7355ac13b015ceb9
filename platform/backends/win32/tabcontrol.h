#pragma once
// The tab control: the native tab strip, whose pane the controls inside it
// lie over.

#include "backends/win32/peer.h"

namespace win32 {

class TTabControlPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  void Create(HWND form) override;
  TPressFocus PressFocus() const override { return TPressFocus::OnPress; }
  LRESULT Notify(NMHDR* n) override;
  bool KeyDown(HWND, WPARAM key) override;
  void Apply(TChange what) override;
};

}  // namespace win32
