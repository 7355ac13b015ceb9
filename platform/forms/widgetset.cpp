/*
 * Keeps the process's one backend in a function-local static, made on first use; installing
 * another destroys the one before. NewPeer looks up the exact class it is given, with no fallback
 * to a base class.
 */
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

std::unique_ptr<TControlPeer> TWidgetSet::NewPeer(TControl& control, const std::type_info& peerClass) const {
  const auto it = FPeerClasses.find(std::type_index(peerClass));
  if (it == FPeerClasses.end()) return nullptr;
  return it->second(control);
}
