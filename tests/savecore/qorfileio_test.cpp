#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "savecore/qorfileio.h"
#include "support/tempdir.h"

namespace {

using testsupport::Bytes;

class FileDump : public ::testing::Test {
protected:
  testsupport::TempDir dir;
  TComponent owner{nullptr};
  TQorFileDump* dump = new TQorFileDump(&owner);

  Bytes Image() { return Bytes(dump->ImageData(), dump->ImageData() + dump->ImageSize()); }
  void Load(const std::string& name, const Bytes& content) {
    testsupport::WriteFile(dir.file(name), content);
    dump->SetFileName(dir.file(name).c_str());
    ASSERT_TRUE(dump->LoadFile()) << dump->ErrMsg();
  }
};

TEST_F(FileDump, FreshComponent) {
  EXPECT_EQ(dump->FileName(), "");
  EXPECT_EQ(dump->Offset(), 0);
  EXPECT_EQ(dump->ErrMsg(), "");
  EXPECT_EQ(dump->ImageSize(), 0);
  EXPECT_EQ(dump->Owner(), &owner);
}

TEST_F(FileDump, LoadAndSaveUnchangedIsByteForByte) {
  const Bytes content = testsupport::PatternBytes(10000);
  Load("savedata.dat", content);
  EXPECT_EQ(dump->ImageSize(), 10000);
  dump->SetFileName(dir.file("copy.dat").c_str());
  ASSERT_TRUE(dump->SaveFile()) << dump->ErrMsg();
  EXPECT_EQ(testsupport::ReadFile(dir.file("copy.dat")), content);
}

TEST_F(FileDump, EightBitAccessTruncatesAndReadsSigned) {
  Load("savedata.dat", Bytes(200, 0));
  dump->SetOffset(168);
  dump->WriteInt8(300, 8);
  EXPECT_EQ(Image()[176], 44);
  EXPECT_EQ(dump->ReadInt8(8), 44);
  dump->WriteInt8(0xC8, 9);
  EXPECT_EQ(dump->ReadInt8(9), -56);
  EXPECT_EQ(dump->ImageSize(), 200);
}

// The record of changes is what a write onto a newer file puts there: only
// the bytes whose values differ from the file as loaded.
TEST_F(FileDump, ChangesAreTheBytesThatDifferFromTheFileAsLoaded) {
  using TChange = TQorFileDump::TChangedByte;
  const auto same = [](const std::vector<TChange>& a, const std::vector<TChange>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].Position != b[i].Position || a[i].Loaded != b[i].Loaded || a[i].Now != b[i].Now) return false;
    return true;
  };
  Load("savedata.dat", Bytes(100, 7));
  EXPECT_TRUE(dump->Changes().empty());
  dump->SetOffset(10);
  dump->WriteInt8(7, 0);  // the value it has: no change
  EXPECT_TRUE(dump->Changes().empty());
  dump->WriteInt8(9, 1);
  dump->WriteInt8(5, 2);
  dump->WriteInt8(7, 2);  // back to its loaded value
  dump->WriteInt8(3, 95);  // beyond the end: the image grows, the gap is no change
  EXPECT_FALSE(dump->Changes().empty());
  EXPECT_EQ(dump->ImageSize(), 106);
  EXPECT_TRUE(same(dump->Changes(), {{11, 7, 9}, {105, std::nullopt, 3}}));

  // Put onto a newer content of the file: its other bytes stay.
  const auto changes = dump->Changes();
  Load("savedata.dat", Bytes(120, 1));
  EXPECT_TRUE(dump->Changes().empty());
  dump->ApplyChanges(changes);
  Bytes expected(120, 1);
  expected[11] = 9;
  expected[105] = 3;
  EXPECT_EQ(Image(), expected);
  EXPECT_EQ(dump->Offset(), 10);
  EXPECT_TRUE(same(dump->Changes(), {{11, 1, 9}, {105, 1, 3}}));

  // A save makes the image its file's again.
  ASSERT_TRUE(dump->SaveFile()) << dump->ErrMsg();
  EXPECT_TRUE(dump->Changes().empty());
  EXPECT_EQ(dump->LoadedSize(), 120);
}

// A copy's content goes into the image as changes of the file loaded: the
// bytes that differ are changes, an edit the copy does not have goes, and
// the file loaded stays the one a save replaces.
TEST_F(FileDump, AnotherFilesContentBecomesChangesOfTheFileLoaded) {
  Bytes loaded(100, 1);
  Load("savedata.dat", loaded);
  dump->WriteInt8(9, 10);  // an edit the copy undoes
  dump->WriteInt8(9, 11);  // and one it keeps
  Bytes copy = loaded;
  copy[11] = 9;
  copy[50] = 7;
  copy.push_back(5);  // a copy one byte longer
  testsupport::WriteFile(dir.file("copy.dat"), copy);
  ASSERT_TRUE(dump->LoadContentOf(dir.file("copy.dat").c_str())) << dump->ErrMsg();
  EXPECT_EQ(Image(), copy);
  const auto changes = dump->Changes();
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].Position, 11);
  EXPECT_EQ(changes[1].Position, 50);
  EXPECT_EQ(changes[2].Position, 100);
  EXPECT_FALSE(changes[2].Loaded);
  EXPECT_EQ(dump->FileName(), dir.file("savedata.dat"));
  EXPECT_EQ(dump->LoadedSize(), 100);

  // Shorter than the file loaded, or a link: refused, the image as it was.
  testsupport::WriteFile(dir.file("short.dat"), Bytes(99, 3));
  EXPECT_FALSE(dump->LoadContentOf(dir.file("short.dat").c_str()));
  EXPECT_NE(dump->ErrMsg().str().find("short.dat"), std::string::npos) << dump->ErrMsg().str();
#ifndef _WIN32
  std::filesystem::create_symlink(dir.path() / "savedata.dat", dir.path() / "link.dat");
  EXPECT_FALSE(dump->LoadContentOf(dir.file("link.dat").c_str()));
#endif
  EXPECT_EQ(Image(), copy);
}

TEST_F(FileDump, EveryByteValueSurvivesReadAndWriteBack) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
  Load("all.dat", all);
  for (int i = 0; i < 256; ++i) dump->WriteInt8(dump->ReadInt8(i), i);
  EXPECT_EQ(Image(), all);
}

TEST_F(FileDump, WiderValuesAreLittleEndian) {
  Load("w.dat", Bytes(8, 0));
  dump->SetOffset(1);
  dump->WriteInt32(0x12345678, 0);
  dump->WriteInt16(-2, 4);
  EXPECT_EQ(Image(), (Bytes{0, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0}));
  EXPECT_EQ(dump->ReadInt32(0), 0x12345678);
  EXPECT_EQ(dump->ReadLong(0), 0x12345678);
  EXPECT_EQ(dump->ReadInt16(4), -2);
  EXPECT_EQ(dump->ReadSmallInt(4), -2);
  dump->WriteLongInt(-1, 0);
  EXPECT_EQ(dump->ReadInteger(0), -1);
}

TEST_F(FileDump, SecondLoadReplacesEverythingAndFailedLoadKeepsImage) {
  Load("a.dat", Bytes(300, 0xAA));
  Load("b.dat", Bytes(10, 0xBB));
  EXPECT_EQ(Image(), Bytes(10, 0xBB));

  for (const std::string& bad : {std::string(), dir.file("missing.dat"), dir.str()}) {
    dump->SetFileName(bad.c_str());
    EXPECT_FALSE(dump->LoadFile()) << bad;
    EXPECT_FALSE(dump->ErrMsg().IsEmpty());
    EXPECT_EQ(Image(), Bytes(10, 0xBB)) << bad;
  }
}

TEST_F(FileDump, FileErrorsNameThePathAndTheReason) {
  dump->SetFileName(dir.file("missing.dat").c_str());
  EXPECT_FALSE(dump->LoadFile());
  EXPECT_NE(dump->ErrMsg().Pos(dir.file("missing.dat").c_str()), 0);
  EXPECT_NE(dump->ErrMsg().Pos("見つかりません"), 0) << dump->ErrMsg();

  dump->SetFileName(dir.file("no/such/folder/x.dat").c_str());
  EXPECT_FALSE(dump->SaveFile());
  EXPECT_NE(dump->ErrMsg().Pos("作成できません"), 0) << dump->ErrMsg();

  // The message stays after later successes.
  const AnsiString failure = dump->ErrMsg();
  dump->SetFileName(dir.file("ok.dat").c_str());
  EXPECT_TRUE(dump->SaveFile());
  EXPECT_EQ(dump->ErrMsg(), failure);
}

TEST_F(FileDump, ReadsBeyondTheEndGiveZeroAndWritesGrowWithZeroGap) {
  Load("short.dat", Bytes{1, 2, 3});
  EXPECT_EQ(dump->ReadInt8(3), 0);
  EXPECT_EQ(dump->ReadInt32(1), 0x0302);  // partly beyond: bytes that exist, zeros for the rest
  EXPECT_EQ(dump->ErrMsg(), "");
  dump->WriteInt8(9, 6);
  EXPECT_EQ(Image(), (Bytes{1, 2, 3, 0, 0, 0, 9}));
}

TEST_F(FileDump, PositionsOutsideThe32BitRangeAreRefused) {
  Load("p.dat", Bytes{1, 2, 3});
  const struct { int32_t offset, pos; } cases[] = {
      {0, -1}, {-5, 2}, {std::numeric_limits<int32_t>::max(), 1}, {std::numeric_limits<int32_t>::min(), 0},
      {std::numeric_limits<int32_t>::max(), 0},  // would make the image 2^31 bytes long
  };
  for (const auto& c : cases) {
    dump->SetOffset(c.offset);
    dump->SetErrMsg("");
    EXPECT_EQ(dump->ReadInt8(c.pos), 0);
    EXPECT_FALSE(dump->ErrMsg().IsEmpty());
    dump->SetErrMsg("");
    dump->WriteInt8(7, c.pos);
    EXPECT_NE(dump->ErrMsg().Pos("範囲外"), 0) << dump->ErrMsg();
    EXPECT_EQ(Image(), (Bytes{1, 2, 3}));
  }
  // A 4-byte write whose last byte would pass 2^31-1 is refused too.
  dump->SetOffset(std::numeric_limits<int32_t>::max() - 2);
  dump->WriteInt32(1, 0);
  EXPECT_EQ(dump->ImageSize(), 3);
}

TEST(QorPalette, RegistersOnPageQor) {
  RegisterQorFileIo();
  const auto& entries = RegisteredComponents();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().Page, "QOR");
  EXPECT_EQ(entries.back().ClassName, "TQorFileDump");
}

}  // namespace
