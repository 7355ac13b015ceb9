#pragma once
// The status bar's peer: panels of text and the size grip, drawn by its
// widget (statusbar.cpp).

#include <optional>
#include <string>

#include "backends/fltk/peer.h"

namespace fltkbackend {

class TStatusBarPeer : public TPeer {
public:
  explicit TStatusBarPeer(TStatusBar& bar);
  // The panels' texts, a tab between two.
  std::optional<std::string> ShownValue() const override;

private:
  TStatusBar& FBar;
};

}  // namespace fltkbackend
