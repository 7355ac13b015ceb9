#include "forms/widgetset.h"

namespace {
std::unique_ptr<TWidgetSet>& Installed() {
  static std::unique_ptr<TWidgetSet> widgetSet;
  return widgetSet;
}
}  // namespace

void InstallWidgetSet(std::unique_ptr<TWidgetSet> widgetSet) { Installed() = std::move(widgetSet); }

TWidgetSet& WidgetSet() {
  if (!Installed()) throw Exception("ウィンドウの表示機能が初期化されていません");
  return *Installed();
}

bool HasWidgetSet() { return Installed() != nullptr; }

std::unique_ptr<TControlPeer> TWidgetSet::NewPeer(TControl& control) const {
  const auto it = FPeerClasses.find(std::type_index(control.PeerClass()));
  return it == FPeerClasses.end() ? nullptr : it->second(control);
}

void CreatePeers(TControl& control) {
  const bool created = !control.Peer();
  if (created) control.SetPeer(WidgetSet().NewPeer(control));
  if (auto* w = dynamic_cast<TWinControl*>(&control))
    for (int i = 0; i < w->ControlCount(); ++i) CreatePeers(*w->Controls(i));
  if (created && control.Peer())
    for (TChange what : ReplayOrder) control.Replay(what);
}

void DestroyPeers(TControl& control) {
  if (auto* w = dynamic_cast<TWinControl*>(&control))
    for (int i = 0; i < w->ControlCount(); ++i) DestroyPeers(*w->Controls(i));
  control.SetPeer(nullptr);
}
