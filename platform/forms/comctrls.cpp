#include "forms/comctrls.h"

#include <algorithm>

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

namespace {

// Where the UTF-8 character that ends before At begins.
std::size_t CharacterBefore(const std::string& text, std::size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

AnsiString FitPanelText(const AnsiString& text, const std::function<bool(const AnsiString&)>& fits) {
  if (fits(text)) return text;
  const std::string& s = text.str();
  std::vector<std::size_t> separators;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == '/' || s[i] == '\\') separators.push_back(i);
  if (separators.empty()) return text;
  // The path's start up to its first separator ("/", "C:\\") always stays.
  const std::size_t keep = separators.front() + 1;
  // The folder and the name, then the name alone.
  std::vector<std::size_t> tails;
  if (separators.size() >= 2 && separators[separators.size() - 2] >= keep) tails.push_back(separators[separators.size() - 2]);
  if (separators.back() >= keep) tails.push_back(separators.back());
  std::string shortest = s;
  for (const std::size_t tail : tails) {
    for (std::size_t end = CharacterBefore(s, tail);; end = CharacterBefore(s, end)) {
      const std::string candidate = s.substr(0, std::max(end, keep)) + "…" + s.substr(tail);
      shortest = candidate;
      if (fits(AnsiString(candidate))) return AnsiString(candidate);
      if (end <= keep) break;
    }
  }
  return AnsiString(shortest);
}
