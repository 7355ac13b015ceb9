#pragma once
// savetool's side of the backup history (components/backuphistory.h): the
// same history as the window's, in the user's state folder.

#include <string>

namespace savetool {

// Keeps File's content in the history before a write replaces it. A copy
// that fails stops nothing: it is reported on stderr as a warning.
void KeepBeforeWrite(const std::string& file);

// That the user has no folder for the history, in the locale's language.
std::string NoHistoryFolderText();

}  // namespace savetool
