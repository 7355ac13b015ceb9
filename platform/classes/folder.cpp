/*
 * Gathers VisitFolder's entries into a vector.
 */
#include "classes/folder.h"

std::vector<TFolderEntry> ListFolder(const AnsiString& folder, std::size_t maxEntries) {
  std::vector<TFolderEntry> entries;
  // The visitor checks the limit after adding, so zero must stop here.
  if (maxEntries == 0) return entries;
  VisitFolder(folder, [&](const TFolderEntry& entry) {
    entries.push_back(entry);
    return entries.size() < maxEntries;
  });
  return entries;
}
