#pragma once
// The tab control's peer; its widget, the strip over the shared client
// area, holds the children's widgets (tabcontrol.cpp).

#include <optional>
#include <string>

#include "backends/fltk/peer.h"

namespace fltkbackend {

class TTabWidget;

class TTabControlPeer : public TPeer {
public:
  explicit TTabControlPeer(TTabControl& tabs);
  Fl_Group* ChildGroup() override;
  std::optional<std::string> ShownValue() const override;

protected:
  void ApplyOther(TChange what) override;

private:
  TTabControl& FTabs;
  TTabWidget* FWidget;
};

}  // namespace fltkbackend
