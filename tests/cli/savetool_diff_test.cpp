// savetool diff: the statistics that differ, the other bytes and the
// lengths.

#include <gtest/gtest.h>

#include <string>

#include "cli/savetool_run.h"

namespace {

using namespace savetooltest;

TEST_F(SaveTool, DiffOfFileAndBackupListsExactlyTheChangedStatistics) {
  Preset(1576, 50);  // フェネラ in slot 2: Att 50, Level 2
  Preset(1580, 2);
  ASSERT_EQ(RunTool(dir, {"set", "savedata.dat", "--slot", "2", "--char", "フェネラ", "--att", "51", "--level", "0"}).Exit, 0);
  const TResult r = RunTool(dir, {"diff", "savedata.BAK", "savedata.dat"});
  EXPECT_EQ(r.Exit, 1) << r.Err;
  EXPECT_EQ(r.Out,
            "A: savedata.BAK\n"
            "B: savedata.dat\n"
            "スロット  キャラクター  項目        位置   A   B\n"
            "２        フェネラ      Ｌｅｖｅｌ  1580   2   0\n"
            "２        フェネラ      Ａｔｔ      1576  50  51\n"
            "その他の異なるバイト: 0\n");
}

TEST_F(SaveTool, DiffCountsOtherBytesAndTheLengthDifference) {
  Bytes other = original;
  other[0] ^= 0xFF;        // before the first record
  other[170] ^= 0xFF;      // an unnamed byte inside a record
  other.resize(10003, 0);  // three bytes only B has
  testsupport::WriteFile(dir.file("other.dat"), other);
  const TResult r = RunTool(dir, {"diff", "savedata.dat", "other.dat", "--json"});
  EXPECT_EQ(r.Exit, 1) << r.Err;
  EXPECT_EQ(r.Out, "{\"a\": \"savedata.dat\", \"b\": \"other.dat\", \"size_a\": 10000, \"size_b\": 10003, "
                   "\"statistics\": [], \"other_bytes\": 5, \"identical\": false}\n");
}

}  // namespace
