#pragma once
// The form's own window: a top-level window whose children are the native
// windows of all the form's controls. Its window procedure hands their
// notifications to their peers.

#include <utility>
#include <vector>

#include "backends/win32/peer.h"

namespace win32 {

// The window class of the forms (see WindowClassName); registered with
// TFormPeer::Proc.
inline const wchar_t* const kFormClass = L"Form";

class TFormPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  TForm& Form() const { return static_cast<TForm&>(FControl); }

  void Create(HWND owner) override;
  void SetFocus() override {}
  void BringToFront() override;

  // The peers of the form's controls, made while the form's peers are being
  // made (CreatePeers), in the order they were made: parents first, then
  // children, in the layout's order. Their windows wait for Build.
  void Defer(TWinPeer& peer) { FPending.push_back(&peer); }
  // Makes the waiting windows, each once at its final place, from the last
  // to the first, so that each comes out below the ones before it in the
  // layout. Then the form's window may be shown.
  void Build();
  bool Built() const noexcept { return FBuilt; }
  // A peer that goes away before its window was made.
  void Forget(TWinPeer& peer);

  // Native moves and sizes come back into the neutral bounds, keeping the
  // client area as the layouts count it.
  void NativeBoundsChanged();
  // The window went to a monitor of another DPI (WM_DPICHANGED): Suggested
  // is its new outer rectangle; every control is placed and drawn anew.
  void DpiChanged(int dpi, const RECT& suggested);

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

protected:
  void Apply(TChange what) override;

private:
  std::pair<DWORD, DWORD> Styles() const;
  RECT OuterRect(DWORD style, DWORD ex) const;
  // The outer size of a client area of the form's least size.
  POINT MinTrackSize() const;

  std::vector<TWinPeer*> FPending;
  bool FBuilt = false;
};

}  // namespace win32
