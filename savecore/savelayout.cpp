/*
 * Computes where a character's record starts and words the message for a value out of range.
 */
#include "savecore/savelayout.h"

std::optional<int32_t> savelayout::RecordOffset(int32_t slot, int32_t tab) {
  if (slot < 0 || slot >= SlotCount || tab < 0 || tab >= TabCount) return std::nullopt;
  // Slot 1, tab 2 uses record 3: 168 + 1356 + 72 = 1596.
  return FirstSlotOffset + SlotStride * slot + RecordStride * RecordOfTab[static_cast<std::size_t>(tab)];
}

std::string savelayout::RangeMessage(const Field& field) {
  return "値が無効です。有効値は（" + std::to_string(field.Min) + "～" + std::to_string(field.Max) + "）です。";
}
