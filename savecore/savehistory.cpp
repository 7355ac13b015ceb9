/*
 * Reads the leading part of a save and of each copy in its history, and compares them field by
 * field. ListHistory gathers the copies with their bytes, and CompareWith then fills in the counts
 * on that same list, so it has to run second.
 */
#include "savecore/savehistory.h"

#include <ctime>

#include "rtl/sysutils.h"
#include "savecore/savelayout.h"

namespace savehistory {

TStatisticBytes ReadStatistics(const AnsiString& path, TFileRole role) {
  TFileReader reader(path, role);
  TStatisticBytes bytes(static_cast<std::size_t>(savelayout::LastFieldByte) + 1);
  // Cut to what was actually read: at most 9840 bytes, since the last field byte is 9839.
  bytes.resize(reader.ReadFull(bytes.data(), bytes.size()));
  return bytes;
}

std::vector<TDifference> Differences(const TStatisticBytes& copy, const TStatisticBytes& current) {
  const auto at = [](const TStatisticBytes& bytes, int32_t offset) {
    const auto index = static_cast<std::size_t>(offset);
    return static_cast<int8_t>(index < bytes.size() ? bytes[index] : uint8_t{0});
  };
  std::vector<TDifference> differences;
  for (int slot = 0; slot < savelayout::SlotCount; ++slot)
    for (int tab = 0; tab < savelayout::TabCount; ++tab)
      for (std::size_t f = 0; f < savelayout::Fields.size(); ++f) {
        // The loops stay inside the slot and tab ranges, so RecordOffset always has a value here.
        // Slot 1, tab 2, field 0 gives 1596 + 8 = 1604.
        const int32_t offset = *savelayout::RecordOffset(slot, tab) + savelayout::Fields[f].Position;
        const int8_t was = at(copy, offset), now = at(current, offset);
        if (was != now) differences.push_back({slot, tab, f, was, now});
      }
  return differences;
}

THistoryList ListHistory(const TBackUpHistory& history, const AnsiString& fileName) {
  THistoryList list;
  list.Folder = history.FolderOf(fileName);
  for (THistoryEntry& entry : history.Entries(fileName)) {
    TListedCopy copy;
    copy.Entry = std::move(entry);
    try {
      copy.Statistics = ReadStatistics(copy.Entry.FileName, TFileRole::OwnFile);
    } catch (const Exception&) {
      // The error stays with its copy, so one unreadable file does not end the listing.
      copy.Error = std::current_exception();
    }
    list.Copies.push_back(std::move(copy));
  }
  return list;
}

void CompareWith(THistoryList& list, const TStatisticBytes& current) {
  for (TListedCopy& copy : list.Copies)
    if (copy.Statistics) copy.Differing = Differences(*copy.Statistics, current).size();
}

std::string TimeText(int64_t millis, bool utc) {
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  const std::tm* parts = utc ? std::gmtime(&seconds) : std::localtime(&seconds);
  if (!parts) return "?";
  char text[40];
  if (utc) {
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", parts);
    // Adding 1000 keeps the leading zeros: 7 ms becomes "1007", and dropping the first digit
    // leaves "007".
    return std::string(text) + "." + std::to_string(1000 + millis % 1000).substr(1) + "Z";
  }
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", parts);
  return text;
}

}  // namespace savehistory
