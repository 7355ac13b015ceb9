#pragma once
// The save file as savetool sees it: slots and characters as the window
// numbers and names them, the seven statistics, and their bytes in a loaded
// image.

#include <cstdint>
#include <string>
#include <string_view>

#include "savecore/qorfileio.h"
#include "savecore/savelayout.h"

namespace savetool {

// Length of a complete save file: up to and including the last field byte.
constexpr int32_t FullSaveSize = savelayout::LastFieldByte + 1;

// The two Vitality values, shown as "left／right" and set by one option:
// the neighbouring fields of the table that share their label.
constexpr std::size_t VitalityLeft = [] {
  for (std::size_t f = 0; f + 1 < savelayout::Fields.size(); ++f)
    if (std::string_view(savelayout::Fields[f].Label) == savelayout::Fields[f + 1].Label) return f;
  return savelayout::Fields.size();
}();
constexpr std::size_t VitalityRight = VitalityLeft + 1;
static_assert(VitalityRight < savelayout::Fields.size(), "the field table has no Vitality pair");

// How a field of savelayout::Fields is named on the command line, in JSON
// and in English.
struct TStatistic {
  const char* Key;      // JSON key, e.g. "level", "vitality1"
  const char* Option;   // the option that sets it; both Vitality values share one
  const char* English;  // the name in plain letters, e.g. "Level"
};
extern const TStatistic Statistics[savelayout::Fields.size()];

// "１" to "８" for slot 0 to 7.
std::string SlotCaption(int slot);
// The statistic's name in the locale's language: in Japanese the window's
// label (full-width letters), in English plain letters.
std::string StatisticName(std::size_t field);
// The same, with the two Vitality values told apart as left and right of
// the "／".
std::string FieldLabel(std::size_t field);

// Slot 1 to 8 (ASCII or full-width digits, blanks around allowed) as 0 to 7;
// raises TUsageError otherwise.
int ParseSlot(const std::string& text);
// A tab caption or a number 1 to 8 in tab order, as tab 0 to 7; raises
// TUsageError otherwise.
int ParseCharacter(const std::string& text);

// Byte offset of a field of (slot, tab) from the start of the file.
int32_t FieldOffset(int slot, int tab, std::size_t field);
// One field of (slot, tab) with two of its values as a JSON object:
// {"slot": .., "character": .., "name": .., "statistic": .., "offset": ..,
//  FirstKey: First, SecondKey: Second}.
std::string FieldJson(int slot, int tab, std::size_t field, const char* firstKey, int first, const char* secondKey,
                      int second);
// The field's byte read signed, as the window shows it (0 beyond the end).
int ReadField(TQorFileDump& image, int slot, int tab, std::size_t field);
void WriteField(TQorFileDump& image, int slot, int tab, std::size_t field, int32_t value);

// Loads Path into Image; on failure reports the component's failure and
// returns false.
bool LoadSave(TQorFileDump& image, const std::string& path);
// Warns on stderr when the image is shorter than a complete save.
void WarnIfShort(TQorFileDump& image, const char* consequenceJa, const char* consequenceEn);

// A file name with blanks or control characters at its ends: the backup
// component strips them, so its backup would be of another file. Reports
// the refusal and returns true for such a name.
bool RefusedForItsEnds(const std::string& file);

// Prints each line of the text on stderr after "savetool: ".
void PrintError(const std::string& text);

}  // namespace savetool
