#pragma once
// The radio group's peer; its widget draws the items itself
// (radiogroup.cpp).

#include <optional>
#include <string>

#include "backends/fltk/peer.h"

namespace fltkbackend {

class TRadioWidget;

class TRadioGroupPeer : public TPeer {
public:
  explicit TRadioGroupPeer(TRadioGroup& group);
  std::optional<std::string> ShownValue() const override;

protected:
  void ApplyOther(TChange what) override;

private:
  TRadioGroup& FGroup;
  TRadioWidget* FWidget;
};

}  // namespace fltkbackend
