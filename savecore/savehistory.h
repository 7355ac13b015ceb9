#pragma once
// The backup history of one save file as the player sees it, in the window
// and from savetool alike: its copies newest first, how many statistics of
// each differ from a content the caller gives (the file on disk, or what
// the window shows), and which ones, with both values.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "classes/file.h"
#include "savecore/backuphistory.h"

namespace savehistory {

// The bytes of a file that hold the statistics: its first
// savelayout::LastFieldByte + 1, fewer for a shorter file.
using TStatisticBytes = std::vector<uint8_t>;
// Those bytes of the file at Path, read as Role says. Raises the file
// layer's errors, naming the path.
TStatisticBytes ReadStatistics(const AnsiString& path, TFileRole role);

// One statistic whose byte differs, the values read signed as the window
// shows them.
struct TDifference {
  int Slot;           // 0 to 7
  int Tab;            // 0 to 7, in the tab strip's order
  std::size_t Field;  // into savelayout::Fields
  int32_t Copy;       // in the copy
  int32_t Current;    // in the content compared with
};
// The statistics that differ between Copy and Current, slot by slot and
// character by character in the tab strip's order, the fields in the
// table's; a byte beyond the end of either reads as 0.
std::vector<TDifference> Differences(const TStatisticBytes& copy, const TStatisticBytes& current);

struct TListedCopy {
  THistoryEntry Entry;
  // Its statistics; nothing when it could not be read (Error says why).
  std::optional<TStatisticBytes> Statistics;
  std::exception_ptr Error;
  // How many statistics differ from the content compared with (CompareWith);
  // nothing when either could not be read.
  std::optional<std::size_t> Differing;
};

struct THistoryList {
  AnsiString Folder;  // the save's folder in the history; "" while it has none
  std::vector<TListedCopy> Copies;  // newest first
};

// FileName's copies in History, with their statistics. Raises the
// history's error (EFOpenError) when it cannot be read at all; a copy that
// cannot be read is listed with its error.
THistoryList ListHistory(const TBackUpHistory& history, const AnsiString& fileName);
// Counts for each copy that could be read the statistics that differ from
// Current.
void CompareWith(THistoryList& list, const TStatisticBytes& current);

// When a copy was made, as a person reads it: "2025-01-14 16:30:12" in the
// local time zone, or "2025-01-14T15:30:12.123Z" in UTC.
std::string TimeText(int64_t millis, bool utc);

}  // namespace savehistory
