#pragma once
// A group box with one radio button per item, laid out in columns as the
// classic radio group does.

#include <vector>

#include "backends/win32/peer.h"

namespace win32 {

class TRadioGroupPeer : public TWinPeer {
public:
  using TWinPeer::TWinPeer;
  void Create(HWND form) override;
  void Command(WORD) override {}
  TPressFocus PressFocus() const override { return TPressFocus::OnRelease; }
  void SetFocus() override;
  bool KeyDown(HWND item, WPARAM key) override;
  bool EraseBackground(HWND hwnd, HDC dc) override;
  // A notification from one of the radio buttons.
  void ItemCommand(HWND item, WORD code);
  void Apply(TChange what) override;

protected:
  HWND FocusWindow() const override;

private:
  void Choose(int item);
  void Check(int item);
  void Arrange();
  void MakeItems();
  std::vector<RECT> ItemRects() const;
  HWND FForm = nullptr;
};

}  // namespace win32
