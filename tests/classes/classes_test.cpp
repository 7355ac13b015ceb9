/*
 * Checks that components free what they own and that a memory stream keeps its size, position and
 * bytes right through gaps, short reads and failed loads. Each tracked component logs its id to a
 * vector the test holds, so that vector must outlive the components. The stream cases compare
 * bytes as well as sizes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "classes/classes.h"
#include "classes/fileutil.h"
#include "support/tempdir.h"

namespace {

struct Tracked : TComponent {
  Tracked(TComponent* owner, std::vector<int>& log, int id) : TComponent(owner), FLog(log), FId(id) {}
  ~Tracked() override { FLog.push_back(FId); }
  std::vector<int>& FLog;
  int FId;
};

TEST(TComponent, OwnerFreesWhatItOwnsLastFirst) {
  std::vector<int> log;
  {
    TComponent owner(nullptr);
    new Tracked(&owner, log, 1);
    auto* second = new Tracked(&owner, log, 2);
    new Tracked(second, log, 21);
    auto* early = new Tracked(&owner, log, 3);
    delete early;  // removes itself from the owner
    EXPECT_EQ(owner.ComponentCount(), 2);
  }
  EXPECT_EQ(log, (std::vector<int>{3, 2, 21, 1}));  // a component runs its own destructor before freeing its children
}

TEST(TMemoryStream, ReadWriteSeekAndGrowth) {
  TMemoryStream s;
  EXPECT_EQ(s.Size(), 0);
  const uint8_t abc[] = {1, 2, 3};
  // Position 5 lies past the end of the empty stream. The write extends it to 5 + 3 = 8, and the
  // five skipped bytes must read as zero.
  s.SetPosition(5);
  EXPECT_EQ(s.Write(abc, 3), 3);
  EXPECT_EQ(s.Size(), 8);
  EXPECT_EQ(s.Position(), 8);
  EXPECT_EQ(std::vector<uint8_t>(s.Memory(), s.Memory() + 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 2, 3}));

  uint8_t buf[4] = {9, 9, 9, 9};
  EXPECT_EQ(s.Seek(-2, TSeekOrigin::soEnd), 6);
  EXPECT_EQ(s.Read(buf, 4), 2);  // only what exists
  EXPECT_EQ(buf[0], 2);
  EXPECT_EQ(buf[1], 3);
  EXPECT_EQ(s.Read(buf, 4), 0);
  EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2);
}

TEST(TMemoryStream, FilesRoundTripAndFailedLoadKeepsContent) {
  testsupport::TempDir dir;
  const auto data = testsupport::PatternBytes(70000);
  testsupport::WriteFile(dir.file("a.bin"), data);

  TMemoryStream s;
  s.LoadFromFile(dir.file("a.bin").c_str());
  ASSERT_EQ(s.Size(), 70000);
  EXPECT_THROW(s.LoadFromFile(dir.file("missing.bin").c_str()), EFOpenError);
  EXPECT_THROW(s.LoadFromFile(dir.str().c_str()), EFOpenError);
  EXPECT_EQ(s.Size(), 70000);
  // Saving after both failed loads shows that the bytes survived, not just their number.
  s.SaveToFile(dir.file("b.bin").c_str());
  EXPECT_EQ(testsupport::ReadFile(dir.file("b.bin")), data);
}

}  // namespace
