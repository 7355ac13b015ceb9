/*
 * Pins the save layout to literal numbers, so a change to the offset formula or the field table
 * fails here. The first tests compare RecordOffset and Fields with written-out values. The last
 * then uses both on a real image, where a record's offset plus a field's position names one byte.
 */
#include <gtest/gtest.h>

#include <set>

#include "savecore/qorfileio.h"
#include "savecore/savelayout.h"
#include "support/tempdir.h"

namespace {

using savelayout::RecordOffset;

// The record offsets as the save file holds them, slot by slot.
constexpr int32_t Expected[8][8] = {
    {168, 312, 240, 288, 216, 264, 192, 336},         {1524, 1668, 1596, 1644, 1572, 1620, 1548, 1692},
    {2880, 3024, 2952, 3000, 2928, 2976, 2904, 3048}, {4236, 4380, 4308, 4356, 4284, 4332, 4260, 4404},
    {5592, 5736, 5664, 5712, 5640, 5688, 5616, 5760}, {6948, 7092, 7020, 7068, 6996, 7044, 6972, 7116},
    {8304, 8448, 8376, 8424, 8352, 8400, 8328, 8472}, {9660, 9804, 9732, 9780, 9708, 9756, 9684, 9828},
};

// Slots lie 1356 bytes apart, but tabs do not follow file order: slot 3, tab 2 is 168 + 3 * 1356 +
// 72 = 4308.
TEST(RecordOffset, AllSixtyFourRecords) {
  for (int s = 0; s < 8; ++s)
    for (int t = 0; t < 8; ++t) EXPECT_EQ(RecordOffset(s, t), Expected[s][t]) << s << "," << t;
}

TEST(RecordOffset, NoRecordOutsideTheSlotsAndTabs) {
  // 8 is the first index past the end on either axis.
  for (auto [s, t] : {std::pair{-1, 0}, {0, -1}, {8, 0}, {0, 8}, {-1, -1}, {INT32_MIN, 0}, {0, INT32_MAX}})
    EXPECT_EQ(RecordOffset(s, t), std::nullopt) << s << "," << t;
}

TEST(FieldTable, OrderPositionsAndRanges) {
  const char* edits[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7"};
  // Positions are not ascending, and an added field needs an entry in both arrays.
  const int32_t positions[] = {8, 0, 1, 4, 6, 9, 11};
  for (std::size_t i = 0; i < savelayout::Fields.size(); ++i) {
    EXPECT_STREQ(savelayout::Fields[i].EditName, edits[i]);
    EXPECT_EQ(savelayout::Fields[i].Position, positions[i]);
    EXPECT_EQ(savelayout::Fields[i].Min, 0);
    EXPECT_EQ(savelayout::Fields[i].Max, i == 0 ? 3 : 99);
  }
  // 11 is the highest position, so the last record gives 9828 + 11 = 9839.
  EXPECT_EQ(savelayout::LastFieldByte, *RecordOffset(7, 7) + 11);
}

// Writing back what was read leaves the file identical, and writing every
// field of every record touches exactly the 7 x 64 field bytes.
TEST(FieldTable, RecordsTouchOnlyTheirFieldBytes) {
  testsupport::TempDir dir;
  const auto original = testsupport::SaveFixture();
  testsupport::WriteFile(dir.file("savedata.dat"), original);
  TQorFileDump dump(nullptr);
  dump.SetFileName(dir.file("savedata.dat").c_str());
  ASSERT_TRUE(dump.LoadFile());

  std::set<int32_t> touched;
  for (int s = 0; s < 8; ++s)
    for (int t = 0; t < 8; ++t) {
      dump.SetOffset(*RecordOffset(s, t));
      for (const auto& f : savelayout::Fields) dump.WriteInt8(dump.ReadInt8(f.Position), f.Position);
    }
  ASSERT_TRUE(dump.SaveFile());
  EXPECT_EQ(testsupport::ReadFile(dir.file("savedata.dat")), original);

  for (int s = 0; s < 8; ++s)
    for (int t = 0; t < 8; ++t) {
      dump.SetOffset(*RecordOffset(s, t));
      for (const auto& f : savelayout::Fields) {
        // Adding one alters a byte whatever it held, so the comparison below cannot miss a write.
        dump.WriteInt8(dump.ReadInt8(f.Position) + 1, f.Position);
        touched.insert(*RecordOffset(s, t) + f.Position);
      }
    }
  // The set drops duplicates, so overlapping records or fields would give fewer than 448.
  EXPECT_EQ(touched.size(), 7u * 64u);
  for (std::size_t i = 0; i < original.size(); ++i) {
    const bool field = touched.count(static_cast<int32_t>(i)) != 0;
    // Fails both for a stray write and for a field byte left unchanged.
    EXPECT_EQ(dump.ImageData()[i] != original[i], field) << "byte " << i;
  }
}

}  // namespace
