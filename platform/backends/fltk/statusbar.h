#pragma once
// The status bar's peer: panels of text and the size grip, drawn by its
// widget (statusbar.cpp).

#include <optional>
#include <string>

#include "backends/fltk/peer.h"

namespace fltkbackend {

class TStatusWidget;

class TStatusBarPeer : public TPeer {
public:
  explicit TStatusBarPeer(TStatusBar& bar);
  // The panels' texts as drawn (a long path shortened to fit), a tab
  // between two.
  std::optional<std::string> ShownValue() const override;

private:
  TStatusWidget* FWidget;
};

}  // namespace fltkbackend
