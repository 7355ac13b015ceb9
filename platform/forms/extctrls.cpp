/*
 * Sets the starting sizes of panels, radio groups, pictures and paint boxes, reads layout
 * properties and keeps timers in step with the widget set. Each ReadProperty takes the names its
 * class knows and hands the rest to its base class, except the timer's, which returns false for
 * them. A picture is loaded first, and a sharper copy is then checked against its size, so that
 * order matters. A timer counts nothing itself: a changed interval or state goes to the widget
 * set, which calls Timer back.
 */
#include "forms/extctrls.h"

#include "forms/widgetset.h"

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 185, 41); }

TRadioGroup::TRadioGroup(TComponent* AOwner) : TItemsControl(AOwner) { SetBounds(0, 0, 185, 105); }

TImage::TImage(TComponent* AOwner) : TControl(AOwner) { SetBounds(0, 0, 105, 105); }

void TImage::LoadPicture(std::string_view bmpBytes) {
  FPicture.LoadFromMemory(bmpBytes);
  // Done after loading, so that the size is the new bitmap's; the top left corner stays in place.
  if (FAutoSize) SetBounds(Left(), Top(), FPicture.Width(), FPicture.Height());
  Changed(TChange::Picture);
}

void TImage::LoadPictureResolution(int ppi, std::string_view bmpBytes) {
  TBitmap copy;
  // Decoded into a separate bitmap, so that a copy of the wrong size throws before FPicture is
  // touched.
  copy.LoadFromMemory(bmpBytes);
  if (copy.Width() != ScaleToPPI(FPicture.Width(), ppi) || copy.Height() != ScaleToPPI(FPicture.Height(), ppi))
    throw EInvalidGraphic("画像の大きさが " + IntToStr(ScaleToPPI(FPicture.Width(), ppi)) + " x " +
                          IntToStr(ScaleToPPI(FPicture.Height(), ppi)) + " ではありません");
  FPicture.AddResolution(ppi, copy);
  Changed(TChange::Picture);
}

void TImage::SetAutoSize(bool v) {
  FAutoSize = v;
  // An empty picture leaves the size alone until LoadPicture sets it, so a layout may give
  // AutoSize and Picture.Name in either order.
  if (v && !FPicture.Empty()) SetBounds(Left(), Top(), FPicture.Width(), FPicture.Height());
}

TPaintBox::TPaintBox(TComponent* AOwner) : TControl(AOwner) { SetBounds(0, 0, 105, 105); }

// A timer is enabled from the start, as a timer placed on a form is.
TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) { Update(); }

TTimer::~TTimer() {
  if (HasWidgetSet()) WidgetSet().RemoveTimer(*this);
}

void TTimer::SetInterval(unsigned v) {
  if (v == FInterval) return;
  FInterval = v;
  Update();
}

void TTimer::SetEnabled(bool v) {
  // Enabling a timer that is already enabled does nothing; to start its interval again, switch it
  // off and on.
  if (v == FEnabled) return;
  FEnabled = v;
  Update();
}

void TTimer::Update() {
  if (HasWidgetSet()) WidgetSet().UpdateTimer(*this);
}

void TTimer::Timer() {
  // The state is tested again here, so a tick that arrives after the timer was disabled fires
  // nothing.
  if (FEnabled && FInterval > 0 && OnTimer) OnTimer(this);
}

bool TPanel::ReadProperty(const TLayoutProperty& p) {
  // A lambda, so that the value is read as a bevel only once the name has matched.
  const auto bevel = [&] {
    return p.Enum<TBevelCut>({{"bvNone", TBevelCut::bvNone}, {"bvLowered", TBevelCut::bvLowered},
                              {"bvRaised", TBevelCut::bvRaised}, {"bvSpace", TBevelCut::bvSpace}});
  };
  const std::string& n = p.Name();
  if (n == "BevelInner") SetBevelInner(bevel());
  else if (n == "BevelOuter") SetBevelOuter(bevel());
  else if (n == "BevelWidth") SetBevelWidth(p.Int());
  else if (n == "Alignment") SetAlignment(ReadAlignment(p));
  else return TWinControl::ReadProperty(p);
  return true;
}

bool TRadioGroup::ReadProperty(const TLayoutProperty& p) {
  if (p.Name() == "Columns") SetColumns(p.Int());
  else return TItemsControl::ReadProperty(p);
  return true;
}

bool TImage::ReadProperty(const TLayoutProperty& p) {
  const std::string& n = p.Name();
  if (n == "AutoSize") SetAutoSize(p.Bool());
  else if (n == "Transparent") SetTransparent(p.Bool());
  else if (n == "Picture.Name") {
    const AnsiString name = p.Str();
    const std::string_view bytes = p.Resource();
    if (bytes.empty()) p.Fail("画像 \"" + name.str() + "\" が見つかりません");
    try {
      LoadPicture(bytes);
    } catch (const EInvalidGraphic& e) {
      p.Fail("画像 \"" + name.str() + "\": " + e.Message().str());
    }
    // The copy drawn for twice the resolution, where the form has one:
    // "back.bmp" has "back@2x.bmp".
    const std::string& file = name.str();
    const auto dot = file.find_last_of('.');
    const std::string sharp = dot == std::string::npos ? file + "@2x" : file.substr(0, dot) + "@2x" + file.substr(dot);
    // The sharper copy is optional, so an empty result is passed over, while one that fails to
    // load is reported.
    if (const std::string_view twice = p.Resource(sharp); !twice.empty()) {
      try {
        LoadPictureResolution(2 * ScreenPixelsPerInch, twice);
      } catch (const EInvalidGraphic& e) {
        p.Fail("画像 \"" + sharp + "\": " + e.Message().str());
      }
    }
  } else return TControl::ReadProperty(p);
  return true;
}

bool TPaintBox::ReadProperty(const TLayoutProperty& p) {
  if (p.Name() == "OnPaint") OnPaint = p.Handler();
  else return TControl::ReadProperty(p);
  return true;
}

bool TTimer::ReadProperty(const TLayoutProperty& p) {
  const std::string& n = p.Name();
  if (n == "Interval") SetInterval(static_cast<unsigned>(p.Int()));
  else if (n == "Enabled") SetEnabled(p.Bool());
  else if (n == "OnTimer") OnTimer = p.Handler();
  else return false;
  return true;
}
