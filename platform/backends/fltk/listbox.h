#pragma once
// The list box's peer: an FLTK browser that holds one line chosen.

#include <optional>
#include <string>
#include <vector>

#include "backends/fltk/peer.h"

namespace fltkbackend {

class TListWidget;

class TListBoxPeer : public TPeer {
public:
  explicit TListBoxPeer(TListBox& list);
  // The chosen line's number (-1 for none), then each line, all separated by
  // the unit separator (0x1F): "1\x1Ffirst\x1Fsecond".
  std::optional<std::string> ShownValue() const override;

protected:
  void ApplyFont() override;
  void ApplyOther(TChange what) override;

private:
  TListBox& FList;
  TListWidget* FWidget;
  // The tab stops in the screen's pixels, ended by 0, as the browser keeps
  // a pointer to them.
  std::vector<int> FColumns;
};

}  // namespace fltkbackend
