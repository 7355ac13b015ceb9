/*
 * Each peer makes its control's native window in Create and carries later changes to it in Apply,
 * which treats what is special to the control before, or instead of, handing the change to the
 * base class. The button and the edit box also report user actions back to the layer through
 * Command.
 */
#pragma once
// The peers of the simple controls: button, edit box, memo and label are
// native controls; panel and picture are drawn by us.

#include <memory>

#include "backends/win32/dib.h"
#include "backends/win32/drawnpeer.h"
#include "backends/win32/peer.h"

namespace win32 {

class TButtonPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  void Create(HWND form) override;
  TPressFocus PressFocus() const override { return TPressFocus::OnRelease; }
  void Command(WORD code) override;
  void Apply(TChange what) override;
};

class TEditPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  void Create(HWND form) override;
  void SetFocus() override;
  void Command(WORD code) override;
  void Apply(TChange what) override;
};

class TMemoPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  void Create(HWND form) override;
  void Apply(TChange what) override;
};

class TLabelPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  void Create(HWND form) override;
  // Returns an empty brush once the parent has been painted behind the text, as a solid one would
  // cover it.
  HBRUSH ControlColor(HDC dc) override;
  void Apply(TChange what) override;

private:
  bool PaintParentBehind(HDC dc);
  RECT Measured(const RECT& place, HWND window) const;
};

class TPanelPeer : public TDrawnPeer {
public:
  using TDrawnPeer::TDrawnPeer;
  void Create(HWND form) override;
  void Paint(HDC dc, const RECT& client) override;
  void Apply(TChange what) override;
};

class TImagePeer : public TDrawnPeer {
public:
  using TDrawnPeer::TDrawnPeer;
  void Create(HWND form) override;
  void Paint(HDC dc, const RECT& client) override;
  void Apply(TChange what) override;

private:
  // The picture at the size last painted; Paint makes it anew when the size differs, and Apply
  // drops it when the picture changes.
  std::unique_ptr<TDib> FDib;
  int FDibW = 0, FDibH = 0;
};

}  // namespace win32
