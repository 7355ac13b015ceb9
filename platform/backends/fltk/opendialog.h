#pragma once
// The open-file dialog.

#include <string>

#include "forms/dialogs.h"

namespace fltkbackend {

// Runs Dialog in FLTK's file chooser. On OK stores the chosen path in its
// FileName and its folder in LastDirectory (where the next dialog without an
// InitialDir starts) and returns true; on cancel leaves both as they were.
bool RunOpenDialog(TOpenDialog& dialog, std::string& lastDirectory);

// Pattern in FLTK's syntax matching the same names as Pattern, without
// regard to the case of ASCII letters.
std::string CaseFreePattern(const std::string& pattern);

}  // namespace fltkbackend
