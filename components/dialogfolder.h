#pragma once
// Where a window's open-file dialog starts: the folder of the file last
// loaded, kept in the state store beside the window's placement, under a key
// of its own (SOFTWARE\QOR\TARVOSEL\<unit name>\OpenDialog, value
// "InitialDir"), so that the four placement values stay as they are.

#include "rtl/ansistring.h"

// The folder stored for the window of UnitName, "" when there is none (no
// key, no value, or a value of another type).
AnsiString RestoreDialogFolder(const AnsiString& unitName);

// Stores the folder of FileName for the window of UnitName. A store that
// cannot be written is ignored: the next start opens the dialog where it
// would have without it.
void StoreDialogFolder(const AnsiString& unitName, const AnsiString& fileName);

// The folder a path lies in, without its last separator (a root keeps its
// own): "/home/player/savedata.dat" gives "/home/player".
AnsiString FolderOf(const AnsiString& fileName);
