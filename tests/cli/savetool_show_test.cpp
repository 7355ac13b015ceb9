// savetool show: the table aligned by display width in either language, and
// the same as JSON.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cli/savetool_run.h"

namespace {

using namespace savetooltest;

// A file that cannot be opened gives 1, which keeps it apart from the 2 of a wrong command line.
TEST_F(SaveTool, MissingFileIsAFailedFileOperation) {
  const TResult r = RunTool(dir, {"show", "missing.dat"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("\"missing.dat\" を開けません。"), std::string::npos) << r.Err;
}

TEST_F(SaveTool, ShowTableIsAlignedByDisplayWidth) {
  // Slot 1 of the README's example: Level, Vitality left and right, Att, Def,
  // Dex, Mov of each character in tab order; タリム's Att byte is 200.
  const int stats[8][7] = {{2, 45, 52, 18, 14, 11, 5}, {1, 30, 38, 9, 7, 16, 6},  {2, 28, 41, 6, 8, 13, 5},
                           {1, 50, 50, 200, 17, 8, 4}, {0, 9, 30, 5, 6, 18, 7},   {1, 33, 36, 11, 10, 12, 5},
                           {3, 60, 64, 24, 21, 9, 4},  {0, 5, 9, 7, 5, 15, 6}};
  // record maps the tab order to the order in the file, and position gives each statistic's place
  // in its 24-byte record, in the column order of stats. タリム is tab 3 and record 5, so the record
  // starts at 168 + 120 = 288 and Att is byte 292. Its 200 is shown as a signed byte: 200 - 256 =
  // -56.
  const int record[8] = {0, 6, 3, 5, 2, 4, 1, 7}, position[7] = {8, 0, 1, 4, 6, 9, 11};
  for (int tab = 0; tab < 8; ++tab)
    for (int f = 0; f < 7; ++f)
      original[static_cast<std::size_t>(168 + 24 * record[tab] + position[f])] = static_cast<uint8_t>(stats[tab][f]);
  testsupport::WriteFile(Save(), original);
  // The values end where their right-aligned headers do, the slashes stand
  // one above the other, and wide characters take two columns. In English
  // the statistics are named in plain letters.
  const std::string english =
      "Slot  Character   Level  Vitality  Att  Def  Dex  Mov\n"
      "１    ザンベルク      2     45/52   18   14   11    5\n"
      "１    ミルダ          1     30/38    9    7   16    6\n"
      "１    エルシア        2     28/41    6    8   13    5\n"
      "１    タリム          1     50/50  -56   17    8    4\n"
      "１    フェネラ        0      9/30    5    6   18    7\n"
      "１    ロザナ          1     33/36   11   10   12    5\n"
      "１    ガレス          3     60/64   24   21    9    4\n"
      "１    ユラン          0      5/9     7    5   15    6\n";
  // The full-width headers are wider here, so the same values need more padding: Ｌｅｖｅｌ takes ten
  // columns where Level takes five. The rows hold the same numbers as in English.
  const std::string japanese =
      "スロット  キャラクター  Ｌｅｖｅｌ  Ｖｉｔａｌｉｔｙ  Ａｔｔ  Ｄｅｆ  Ｄｅｘ  Ｍｏｖ\n"
      "１        ザンベルク             2             45/52      18      14      11       5\n"
      "１        ミルダ                 1             30/38       9       7      16       6\n"
      "１        エルシア               2             28/41       6       8      13       5\n"
      "１        タリム                 1             50/50     -56      17       8       4\n"
      "１        フェネラ               0              9/30       5       6      18       7\n"
      "１        ロザナ                 1             33/36      11      10      12       5\n"
      "１        ガレス                 3             60/64      24      21       9       4\n"
      "１        ユラン                 0              5/9        7       5      15       6\n";
  const TResult en = RunTool(dir, {"show", "savedata.dat", "--slot", "1"}, English);
  EXPECT_EQ(en.Exit, 0) << en.Err;
  EXPECT_EQ(en.Out, english);
  // The slot is typed as a full-width digit this time, and must select the same rows as the plain
  // "1" above.
  const TResult ja = RunTool(dir, {"show", "savedata.dat", "--slot", "１"});
  EXPECT_EQ(ja.Out, japanese);
}

TEST_F(SaveTool, ShowListsEverySlotAndCharacter) {
  const TResult r = RunTool(dir, {"show", "savedata.dat"});
  EXPECT_EQ(r.Exit, 0);
  std::size_t lines = 0;
  for (char ch : r.Out) lines += ch == '\n';
  // One header line, and 8 slots with 8 characters each.
  EXPECT_EQ(lines, 1u + 64u);
  EXPECT_NE(r.Out.find("８        ユラン"), std::string::npos);
  EXPECT_EQ(r.Err, "");
}

TEST_F(SaveTool, ShowAfterSetShowsTheNewValuesAsJson) {
  const std::string name = "we\"ird\\na\tme.dat";
  testsupport::WriteFile(dir.file(name), original);
  // The result of show depends on this write, so the test ends here if it fails.
  ASSERT_EQ(RunTool(dir, {"set", name, "--slot", "1", "--char", "1", "--level", "0", "--vitality", "99/98"}).Exit, 0);
  const TResult r = RunTool(dir, {"show", name, "--slot", "1", "--char", "ザンベルク", "--json"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  // set changed just Level and both Vitality bytes, so the other four statistics are still those
  // of the fixture. They are expected as signed numbers, as show prints them: a byte of 200 would
  // read -56.
  const auto signedByte = [&](std::size_t offset) { return std::to_string(static_cast<int8_t>(original[offset])); };
  // The text is compared as a whole, so the order of the keys, the blanks and the line breaks
  // count too. The size is the fixture's 10000 bytes, more than the 9840 that the records reach.
  EXPECT_EQ(r.Out, "{\"file\": \"we\\\"ird\\\\na\\tme.dat\", \"size\": 10000, \"slots\": [\n"
                   "  {\"slot\": 1, \"characters\": [\n"
                   "    {\"character\": 1, \"name\": \"ザンベルク\", \"offset\": 168, \"level\": 0, \"vitality1\": 99, \"vitality2\": 98, "
                   "\"att\": " + signedByte(172) + ", \"def\": " + signedByte(174) + ", \"dex\": " + signedByte(177) +
                   ", \"mov\": " + signedByte(179) + "}\n"
                   "  ]}\n"
                   "]}\n");
}

}  // namespace
