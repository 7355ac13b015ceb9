#pragma once
// The form's own window: a top-level window whose children are the native
// windows of all the form's controls. Its window procedure hands their
// notifications to their peers.

#include <utility>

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

  // Native moves and sizes come back into the neutral bounds, keeping the
  // client area as the layouts count it.
  void NativeBoundsChanged();

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

protected:
  void Apply(TChange what) override;

private:
  std::pair<DWORD, DWORD> Styles() const;
  RECT OuterRect(DWORD style, DWORD ex) const;
};

}  // namespace win32
