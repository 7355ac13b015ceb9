#include "components/placement.h"

#include <algorithm>

#include "classes/registry.h"
#include "forms/forms.h"
#include "forms/widgetset.h"
#include "rtl/saturate.h"

namespace {

// The ranges a stored value is held to before it is applied: sizes between
// a small minimum and the screen's, and a position that keeps at least Grip
// pixels of the window's top edge on the screen, across and down (enough to
// take it by its caption). A window may lie far off to the left if it is
// wide enough to reach back in, so Width's range starts from the Left just
// applied; the other ranges stand alone.
struct TPlacementBounds {
  static constexpr int MinWidth = 120, MinHeight = 60, Grip = 32;
  int ScreenWidth, ScreenHeight;

  static int Clamp(int value, int low, int high) { return std::clamp(value, low, std::max(low, high)); }
  int Top(int v) const { return Clamp(v, 0, SubSat(ScreenHeight, Grip)); }
  int Left(int v) const { return Clamp(v, SubSat(Grip, ScreenWidth), SubSat(ScreenWidth, Grip)); }
  int Width(int v, int left) const { return Clamp(v, std::max(MinWidth, SubSat(Grip, left)), ScreenWidth); }
  int Height(int v) const { return Clamp(v, MinHeight, ScreenHeight); }
};

// The screen the widget set reports. Without one (the store on its own in a
// test) the screen is 1024 x 768, as on the headless backend.
TPlacementBounds BoundsOnScreen() {
  if (!HasWidgetSet()) return {1024, 768};
  return {WidgetSet().ScreenWidth(), WidgetSet().ScreenHeight()};
}

// The dots per inch the four values were stored at: the value beside them,
// where it is one a screen has, else (a store of a version without it) 96.
int StoredPPI(TRegistry& reg) {
  try {
    const int ppi = reg.ReadInteger(PlacementPPIValue);
    if (ppi >= ScreenPixelsPerInch && ppi <= 4 * ScreenPixelsPerInch) return ppi;
  } catch (const ERegistryException&) {
  }
  return ScreenPixelsPerInch;
}

}  // namespace

AnsiString PlacementKey(const AnsiString& unitName) { return "SOFTWARE\\QOR\\TARVOSEL\\" + unitName; }

// The store holds the screen's pixels at the scale it was stored at; the
// form, the layouts' units. A position is a place on the screen, in its
// pixels now; a size is the same size in the layouts' units whatever the
// scale was, so that a window stored at 200 % does not come back twice as
// large at 100 %.
void RestoreFormPlacement(TForm& form, const AnsiString& unitName) {
  const TPlacementBounds bounds = BoundsOnScreen();
  const int ppi = form.CurrentPPI();
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  reg.SetAccess(KEY_ALL_ACCESS);
  reg.OpenKey(PlacementKey(unitName), false);  // a missing key fails the first read
  const int storedPPI = StoredPPI(reg);
  const auto place = [&](const char* name) { return ScaleFromPPI(reg.ReadInteger(name), ppi); };
  const auto size = [&](const char* name) { return ScaleFromPPI(reg.ReadInteger(name), storedPPI); };
  try {
    form.SetTop(bounds.Top(place("Top")));
    form.SetLeft(bounds.Left(place("Left")));
    form.SetWidth(bounds.Width(size("Width"), form.Left()));
    form.SetHeight(bounds.Height(size("Height")));
    form.SetPosition(TPosition::poDesigned);
  } catch (const ERegistryException&) {
    // The values read so far stay; the form is still centred.
  }
  reg.CloseKey();
}

void StoreFormPlacement(const TForm& form, const AnsiString& unitName) {
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.SetAccess(KEY_ALL_ACCESS);
    reg.OpenKey(PlacementKey(unitName), true);
    const int ppi = form.CurrentPPI();
    reg.WriteInteger("Top", ScaleToPPI(form.Top(), ppi));
    reg.WriteInteger("Left", ScaleToPPI(form.Left(), ppi));
    reg.WriteInteger("Width", ScaleToPPI(form.Width(), ppi));
    reg.WriteInteger("Height", ScaleToPPI(form.Height(), ppi));
    reg.WriteInteger(PlacementPPIValue, ppi);
    reg.CloseKey();
  } catch (const Exception&) {
    // Not remembering a placement must not keep the window from closing.
  }
}
