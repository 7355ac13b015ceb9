#pragma once
// The window placement store: each window keeps its top, left, width and
// height under HKEY_LOCAL_MACHINE\SOFTWARE\QOR\TARVOSEL\<unit name>, read
// back when it is created and written when it closes. The values are the
// screen's pixels at the dots per inch stored beside them; the form holds
// the layouts' units (see ScaleToPPI), and the store converts.

#include "rtl/ansistring.h"

class TForm;

// The value beside the four that holds the dots per inch they were stored
// at; a key without it was stored at 96.
constexpr const char* PlacementPPIValue = "PixelsPerInch";

// "SOFTWARE\QOR\TARVOSEL\" followed by the unit name.
AnsiString PlacementKey(const AnsiString& unitName);

// Reads "Top", "Left", "Width" and "Height" in this order, applying each
// right after its read; after all four the form leaves the centred
// position (poDesigned). The first read that fails (no key, no value, not a
// DWORD) ends the pass, keeping what was applied and leaving the form
// centred. The dots per inch of the values are read first. A value read is
// first held to the screen: sizes between a small minimum and the screen's
// size, positions that keep the window's top edge on the screen.
void RestoreFormPlacement(TForm& form, const AnsiString& unitName);

// Writes the four values in the same order, then the form's dots per inch,
// creating the key as needed.
// A store that cannot be written is ignored, so that the window still closes.
void StoreFormPlacement(const TForm& form, const AnsiString& unitName);
