#pragma once
// Panels, radio groups, pictures, paint boxes and timers.

#include <memory>

#include "forms/stdctrls.h"

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public TWinControl {
public:
  explicit TPanel(TComponent* AOwner);
  const char* ClassName() const override { return "TPanel"; }
  const std::type_info& PeerClass() const override { return typeid(TPanel); }
  // The layout properties of this class (see layoutprop.h).
  bool ReadProperty(const TLayoutProperty& p) override;
  TBevelCut BevelInner() const noexcept { return FBevelInner; }
  void SetBevelInner(TBevelCut v) { FBevelInner = v; Changed(TChange::Appearance); }
  TBevelCut BevelOuter() const noexcept { return FBevelOuter; }
  void SetBevelOuter(TBevelCut v) { FBevelOuter = v; Changed(TChange::Appearance); }
  int BevelWidth() const noexcept { return FBevelWidth; }
  void SetBevelWidth(int v) { FBevelWidth = v; Changed(TChange::Appearance); }
  TAlignment Alignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment v) { FAlignment = v; Changed(TChange::Appearance); }

private:
  TBevelCut FBevelInner = TBevelCut::bvNone;
  TBevelCut FBevelOuter = TBevelCut::bvRaised;
  int FBevelWidth = 1;
  TAlignment FAlignment = TAlignment::taCenter;
};

// A group of radio buttons, one per item, in Columns columns.
class TRadioGroup : public TItemsControl {
public:
  explicit TRadioGroup(TComponent* AOwner);
  const char* ClassName() const override { return "TRadioGroup"; }
  const std::type_info& PeerClass() const override { return typeid(TRadioGroup); }
  // The layout properties of this class (see layoutprop.h).
  bool ReadProperty(const TLayoutProperty& p) override;
  int Columns() const noexcept { return FColumns; }
  void SetColumns(int v) { FColumns = v < 1 ? 1 : v; Changed(TChange::Items); }

private:
  int FColumns = 1;
};

// A picture on the form, sized to its bitmap when AutoSize is set.
class TImage : public TControl {
public:
  explicit TImage(TComponent* AOwner);
  const char* ClassName() const override { return "TImage"; }
  const std::type_info& PeerClass() const override { return typeid(TImage); }
  // The layout properties of this class (see layoutprop.h).
  bool ReadProperty(const TLayoutProperty& p) override;
  TBitmap* Picture() noexcept { return &FPicture; }
  // The canvas of the picture, as a source for CopyRect.
  TCanvas* Canvas() noexcept { return &FCanvas; }
  // Sets the picture from a BMP file's bytes (resizing the control when
  // AutoSize is set).
  void LoadPicture(std::string_view bmpBytes);
  // Adds the picture's copy for a screen of PPI dots per inch (see
  // TBitmap::AddResolution), from a BMP file's bytes.
  void LoadPictureResolution(int ppi, std::string_view bmpBytes);
  bool AutoSize() const noexcept { return FAutoSize; }
  void SetAutoSize(bool v);
  bool Transparent() const noexcept { return FTransparent; }
  void SetTransparent(bool v) { FTransparent = v; Changed(TChange::Picture); }

private:
  TBitmap FPicture;
  TCanvas FCanvas{&FPicture};
  bool FAutoSize = false;
  bool FTransparent = false;
};

// A surface the program draws on through Canvas.
class TPaintBox : public TControl {
public:
  explicit TPaintBox(TComponent* AOwner);
  const char* ClassName() const override { return "TPaintBox"; }
  const std::type_info& PeerClass() const override { return typeid(TPaintBox); }
  // The layout properties of this class (see layoutprop.h).
  bool ReadProperty(const TLayoutProperty& p) override;
  TCanvas* Canvas() noexcept { return &FCanvas; }
  // Fired when the surface must be drawn again from scratch.
  TNotifyEvent OnPaint;

private:
  TCanvas FCanvas;
};

// Fires OnTimer every Interval milliseconds while Enabled, from the same
// loop that serves every other event.
class TTimer : public TComponent, public TLayoutReadable {
public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  unsigned Interval() const noexcept { return FInterval; }
  void SetInterval(unsigned v);
  bool Enabled() const noexcept { return FEnabled; }
  void SetEnabled(bool v);
  TNotifyEvent OnTimer;
  // The backend calls this when the interval has passed.
  void Timer();
  bool ReadProperty(const TLayoutProperty& p) override;

private:
  void Update();
  unsigned FInterval = 1000;
  bool FEnabled = true;
};
