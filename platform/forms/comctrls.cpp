/*
 * Keeps the tab strip's selected index within its tabs, and reports status panel edits through the
 * bar that holds the panels. A panel has no peer of its own: it reaches the native widget through
 * FBar, which the bar sets in its collection and the collection copies into each new panel.
 */
#include "forms/comctrls.h"

TTabControl::TTabControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  SetBounds(0, 0, 289, 193);
  FTabs.OnChange = [this] {
    // With three tabs and index 2, cutting the list to one tab gives index 0. An emptied list
    // gives -1, and the next tab added is then selected.
    if (FTabIndex >= FTabs.Count()) FTabIndex = FTabs.Count() - 1;
    if (FTabIndex < 0 && FTabs.Count() > 0) FTabIndex = 0;
    Changed(TChange::Tabs);
  };
}

void TTabControl::SetTabIndex(int v) {
  // -1 selects no tab. Any other index needs its tab to exist already, so a layout's TabIndex
  // takes effect only after its Tabs.Strings.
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

bool TTabControl::ReadProperty(const TLayoutProperty& p) {
  const std::string& n = p.Name();
  if (n == "Tabs.Strings") Tabs()->Assign(p.Strings());
  else if (n == "TabIndex") SetTabIndex(p.Int());
  else if (n == "MultiLine") SetMultiLine(p.Bool());
  else if (n == "OnChange") OnChange = p.Handler();
  else return TWinControl::ReadProperty(p);
  return true;
}

bool TStatusBar::ReadProperty(const TLayoutProperty& p) {
  const std::string& n = p.Name();
  if (n == "SizeGrip") SetSizeGrip(p.Bool());
  else if (n == "SimplePanel") SetSimplePanel(p.Bool());
  else if (n == "Panels") {
    Panels()->Clear();
    TStatusPanel* panel = nullptr;
    p.ReadCollection([&] { panel = Panels()->Add(); },
                     [&](const TLayoutProperty& item) {
                       if (item.Name() == "Width") panel->SetWidth(item.Int());
                       else if (item.Name() == "Text") panel->SetText(item.Str());
                       else return false;
                       return true;
                     },
                     "パネル");
  } else return TWinControl::ReadProperty(p);
  return true;
}
