#pragma once
// The tab control and the status bar.

#include <memory>
#include <vector>

#include "forms/stdctrls.h"

// A strip of tabs over one shared client area: choosing a tab changes only
// TabIndex; the program changes what the area shows.
class TTabControl : public TWinControl {
public:
  explicit TTabControl(TComponent* AOwner);
  const char* ClassName() const override { return "TTabControl"; }
  const std::type_info& PeerClass() const override { return typeid(TTabControl); }
  // The layout properties of this class (see layoutprop.h).
  bool ReadProperty(const TLayoutProperty& p) override;
  bool TakesFocus() const override { return true; }
  TStrings* Tabs() noexcept { return &FTabs; }
  const TStrings* Tabs() const noexcept { return &FTabs; }
  int TabIndex() const noexcept { return FTabIndex; }
  void SetTabIndex(int v);
  bool MultiLine() const noexcept { return FMultiLine; }
  void SetMultiLine(bool v) { FMultiLine = v; Changed(TChange::Tabs); }
  // Fired after the user chose another tab (TabIndex is already the new one).
  TNotifyEvent OnChange;
  // Fired before; setting AllowChange to false keeps the old tab.
  std::function<void(TObject* Sender, bool& AllowChange)> OnChanging;

private:
  TStrings FTabs;
  int FTabIndex = -1;
  bool FMultiLine = false;
};

class TStatusBar;

// A panel's text as it fits its panel (Fits tells whether a text does), the
// way a status bar shows a long path: characters go from the middle, just
// before the path's last folder and file name, for "…", so that the text
// before the path (a mark), the path's start, its folder and its name stay.
// When even those do not fit, the folder goes too; what still does not fit
// is cut at its end by the panel. A text that fits, or holds no path
// separator, comes back as it is.
AnsiString FitPanelText(const AnsiString& text, const std::function<bool(const AnsiString&)>& fits);

class TStatusPanel {
public:
  const AnsiString& Text() const noexcept { return FText; }
  void SetText(const AnsiString& v);
  int Width() const noexcept { return FWidth; }
  void SetWidth(int v);

private:
  friend class TStatusPanels;
  TStatusBar* FBar = nullptr;
  AnsiString FText;
  int FWidth = 50;
};

class TStatusPanels {
public:
  int Count() const noexcept { return static_cast<int>(FPanels.size()); }
  TStatusPanel* Items(int index) const { return FPanels.at(static_cast<std::size_t>(index)).get(); }
  TStatusPanel* Add();
  void Clear();

private:
  friend class TStatusBar;
  TStatusBar* FBar = nullptr;
  std::vector<std::unique_ptr<TStatusPanel>> FPanels;
};

class TStatusBar : public TWinControl {
public:
  explicit TStatusBar(TComponent* AOwner);
  const char* ClassName() const override { return "TStatusBar"; }
  const std::type_info& PeerClass() const override { return typeid(TStatusBar); }
  // The layout properties of this class (see layoutprop.h).
  bool ReadProperty(const TLayoutProperty& p) override;
  TStatusPanels* Panels() noexcept { return &FPanels; }
  bool SizeGrip() const noexcept { return FSizeGrip; }
  void SetSizeGrip(bool v) { FSizeGrip = v; Changed(TChange::Appearance); }
  bool SimplePanel() const noexcept { return FSimplePanel; }
  void SetSimplePanel(bool v) { FSimplePanel = v; Changed(TChange::Panels); }

private:
  TStatusPanels FPanels;
  bool FSizeGrip = true;
  bool FSimplePanel = false;
};
