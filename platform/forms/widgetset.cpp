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
