#include "forms/comctrls.h"

TTabControl::TTabControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  SetBounds(0, 0, 289, 193);
  FTabs.OnChange = [this] {
    if (FTabIndex >= FTabs.Count()) FTabIndex = FTabs.Count() - 1;
    if (FTabIndex < 0 && FTabs.Count() > 0) FTabIndex = 0;
    Changed(TChange::Tabs);
  };
}

void TTabControl::SetTabIndex(int v) {
  if (v < -1 || v >= FTabs.Count()) return;
  if (v == FTabIndex) return;
  FTabIndex = v;
  Changed(TChange::TabIndex);
}

void TStatusPanel::SetText(const AnsiString& v) {
  FText = v;
  if (FBar) FBar->Changed(TChange::Panels);
}

void TStatusPanel::SetWidth(int v) {
  FWidth = v;
  if (FBar) FBar->Changed(TChange::Panels);
}

TStatusPanel* TStatusPanels::Add() {
  FPanels.push_back(std::make_unique<TStatusPanel>());
  FPanels.back()->FBar = FBar;
  if (FBar) FBar->Changed(TChange::Panels);
  return FPanels.back().get();
}

void TStatusPanels::Clear() {
  FPanels.clear();
  if (FBar) FBar->Changed(TChange::Panels);
}

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner) {
  FPanels.FBar = this;
  SetAlign(TAlign::alBottom);
  SetBounds(0, 0, 200, 19);
}
