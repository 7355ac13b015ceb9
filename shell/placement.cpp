#include "shell/placement.h"

#include "classes/registry.h"

AnsiString PlacementKey(const AnsiString& unitName) { return "SOFTWARE\\QOR\\TARVOSEL\\" + unitName; }

void RestorePlacement(TPlacementTarget& window, const AnsiString& unitName) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  reg.SetAccess(KEY_ALL_ACCESS);
  reg.OpenKey(PlacementKey(unitName), false);  // a missing key fails the first read
  try {
    window.SetTop(reg.ReadInteger("Top"));
    window.SetLeft(reg.ReadInteger("Left"));
    window.SetWidth(reg.ReadInteger("Width"));
    window.SetHeight(reg.ReadInteger("Height"));
    window.SetDesignedPosition();
  } catch (const ERegistryException&) {
    // The values read so far stay; the window is still centred.
  }
  reg.CloseKey();
}

void StorePlacement(const TPlacementTarget& window, const AnsiString& unitName) {
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.SetAccess(KEY_ALL_ACCESS);
    reg.OpenKey(PlacementKey(unitName), true);
    reg.WriteInteger("Top", window.Top());
    reg.WriteInteger("Left", window.Left());
    reg.WriteInteger("Width", window.Width());
    reg.WriteInteger("Height", window.Height());
    reg.CloseKey();
  } catch (const Exception&) {
    // Not remembering a placement must not keep the window from closing.
  }
}
