#pragma once
// savetool's side of writing a save: the lock our writers share, the
// failures of a write and the warnings of one that happened, in the
// locale's language.

#include <string>

class TSaveLock;
class TSaveTransaction;

namespace savetool {

// Takes the save's lock for the rest of the command. False, with the
// failure reported, while another writer holds it past the wait; without a
// run folder for it the command goes on, with a warning on stderr.
bool TakeSaveLock(TSaveLock& lock, const std::string& file);

// Reports why a write did not happen: nothing was written.
void ReportWriteFailure(const TSaveTransaction& transaction);
// Warns on stderr when the history copy of a write that happened failed.
void WarnIfNotKept(const TSaveTransaction& transaction);

// That the user has no folder for the history, in the locale's language.
std::string NoHistoryFolderText();

}  // namespace savetool
