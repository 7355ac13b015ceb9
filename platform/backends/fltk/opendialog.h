#pragma once
// The open-file dialog.

#include <string>

#include "forms/dialogs.h"

class Fl_Window;

namespace fltkbackend {

// Runs Dialog in FLTK's file chooser, centred over Owner (over the screen
// without one). It opens in the dialog's InitialDir where that is a folder,
// else in LastDirectory. On OK stores the chosen path in its FileName and its
// folder in LastDirectory and returns true; on cancel leaves both as they
// were.
bool RunOpenDialog(TOpenDialog& dialog, std::string& lastDirectory, Fl_Window* owner);

// Pattern in FLTK's syntax matching the same names as Pattern, without
// regard to the case of ASCII letters.
std::string CaseFreePattern(const std::string& pattern);

}  // namespace fltkbackend
