#pragma once
// Where the edited statistics lie in the game's save file "savedata.dat".
//
// The file holds eight save slots 1356 bytes apart from offset 168; each slot
// holds eight 24-byte character records, stored in a different order from the
// character tabs. Every byte not named here is opaque and left as it is.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace savelayout {

constexpr int32_t SlotCount = 8;
constexpr int32_t TabCount = 8;
constexpr int32_t FirstSlotOffset = 168;
constexpr int32_t SlotStride = 1356;
constexpr int32_t RecordStride = 24;

// Record number inside a slot for each tab (file order of tabs: 0 6 4 2 5 3 1 7).
constexpr std::array<int32_t, TabCount> RecordOfTab = {0, 6, 3, 5, 2, 4, 1, 7};

// One statistic of a character record: one byte, read signed.
struct Field {
  const char* EditName;  // the edit box that shows it
  int32_t Position;      // byte position inside the record
  const char* Label;     // the statistic's label on screen
  int32_t Min, Max;      // accepted values
};

// In the order fields are read and written.
constexpr std::array<Field, 7> Fields = {{
    {"Edit1", 8, "Ｌｅｖｅｌ", 0, 3},
    {"Edit2", 0, "Ｖｉｔａｌｉｔｙ", 0, 99},
    {"Edit3", 1, "Ｖｉｔａｌｉｔｙ", 0, 99},
    {"Edit4", 4, "Ａｔｔ", 0, 99},
    {"Edit5", 6, "Ｄｅｆ", 0, 99},
    {"Edit6", 9, "Ｄｅｘ", 0, 99},
    {"Edit7", 11, "Ｍｏｖ", 0, 99},
}};

// Captions of the character tabs, in tab order.
constexpr std::array<const char*, TabCount> TabCaptions = {
    "ザンベルク", "ミルダ", "エルシア", "タリム", "フェネラ", "ロザナ", "ガレス", "ユラン"};

// The message shown when a value lies outside the field's accepted range,
// e.g. "値が無効です。有効値は（0～3）です。".
std::string RangeMessage(const Field& field);

// The last byte the editor ever touches: Mov of slot 7, tab 7.
constexpr int32_t LastFieldByte = 9828 + 11;

// Byte offset of the character record of (slot, tab), both 0 to 7; any other
// value (-1 stands for no slot chosen) has no record.
std::optional<int32_t> RecordOffset(int32_t slot, int32_t tab);

}  // namespace savelayout
