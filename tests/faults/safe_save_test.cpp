// Saves that fail for real: against a file-size limit, and killed at random
// moments. The file on disk, and its backup, must always hold an old or a
// new content.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "classes/replacement_posix.h"
#include "faults/seed.h"
#include "faults/tempfiles.h"
#include "savecore/qorfileio.h"
#include "savecore/savetransaction.h"
#include "support/child.h"
#include "support/env.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;


bool ImageIs(TQorFileDump& dump, const Bytes& content) {
  return dump.ImageSize() == static_cast<int32_t>(content.size()) &&
         std::memcmp(dump.ImageData(), content.data(), content.size()) == 0;
}

struct SizeLimitCase {
  const char* what;
  std::size_t oldSize, newSize;
  bool hardLinked;  // makes the save write in place
};

TEST(SafeSave, FileSizeLimitFailsTheSaveAndKeepsTheOldFile) {
  constexpr rlim_t Limit = 64 * 1024;
  const SizeLimitCase cases[] = {
      {"replacing, new content over the limit", 4096, 256 * 1024, false},
      {"replacing, old and new content over the limit", 256 * 1024, 200 * 1024, false},
      {"in place, new content over the limit", 4096, 256 * 1024, true},
      {"in place, old and new content over the limit", 256 * 1024, 200 * 1024, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    const std::string target = dir.file("savedata.dat"), source = dir.file("new.src");
    const Bytes old = testsupport::PatternBytes(c.oldSize, 1);
    testsupport::WriteFile(target, old);
    testsupport::WriteFile(source, testsupport::PatternBytes(c.newSize, 2));
    if (c.hardLinked) fs::create_hard_link(target, dir.file("link.dat"));
    struct stat before;
    ASSERT_EQ(::stat(target.c_str(), &before), 0);

    const auto r = testsupport::RunInChild([&] {
      ::signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit = {Limit, Limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
      TQorFileDump dump(nullptr);
      dump.SetFileName(source.c_str());
      if (!dump.LoadFile()) return "source: " + dump.ErrMsg().str();
      dump.SetFileName(target.c_str());
      return std::string(dump.SaveFile() ? "saved|" : "failed|") + dump.ErrMsg().str();
    });
    ASSERT_EQ(r.End.Signal, 0) << "child ended by signal " << r.End.Signal;
    EXPECT_EQ(r.Output.substr(0, 7), "failed|") << r.Output;
    EXPECT_NE(r.Output.find("\"" + target + "\""), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("ファイルが大きすぎます"), std::string::npos) << r.Output;

    EXPECT_EQ(testsupport::ReadFile(target), old);
    struct stat after;
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    EXPECT_EQ(faults::TempFilesIn(dir.path().string()), std::vector<std::string>{});
  }
}

// A child saves two large images over the same file by turns until it is
// killed; after each kill the file must be one of them, whole. With
// anonymous temporary files a kill leaves nothing behind; on the road of file
// systems without them, what kills leave is removed by the next good save.
TEST(SafeSave, KilledAtRandomMomentsLeavesOldOrNewContentAndNoLeftovers) {
  constexpr int Rounds = 12;
  const Bytes a = testsupport::PatternBytes(32u << 20, 1);
  const Bytes b = testsupport::PatternBytes(24u << 20, 2);
  const unsigned seed = faults::TestSeed();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMs(0, 300);
  SCOPED_TRACE("SAVEEDIT_TEST_SEED=" + std::to_string(seed));

  for (const bool anonymous : {true, false}) {
    SCOPED_TRACE(anonymous ? "anonymous temporary files" : "named temporary files");
    osfile::UseAnonymousFiles(anonymous);
    testsupport::TempDir dir;
    const std::string target = dir.file("savedata.dat");
    testsupport::WriteFile(dir.file("a.src"), a);
    testsupport::WriteFile(dir.file("b.src"), b);
    testsupport::WriteFile(target, a);

    // Loaded once; each child saves the copies it inherits.
    TQorFileDump first(nullptr), second(nullptr);
    first.SetFileName(dir.file("a.src").c_str());
    second.SetFileName(dir.file("b.src").c_str());
    ASSERT_TRUE(first.LoadFile() && second.LoadFile());
    first.SetFileName(target.c_str());
    second.SetFileName(target.c_str());

    int leftBehind = 0;  // kills after which a temporary file lay in the folder
    for (int round = 0; round < Rounds; ++round) {
      testsupport::TChild saver([&] {
        for (;;) {
          if (!second.SaveFile() || !first.SaveFile()) return 1;
        }
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
      saver.Kill(SIGKILL);
      ASSERT_EQ(saver.Wait().Signal, SIGKILL) << "the saving child failed on its own";

      TQorFileDump check(nullptr);
      check.SetFileName(target.c_str());
      ASSERT_TRUE(check.LoadFile()) << check.ErrMsg();
      ASSERT_TRUE(ImageIs(check, a) || ImageIs(check, b))
          << "round " << round << ": " << check.ImageSize() << " bytes, neither old nor new";
      const auto temps = faults::TempFilesIn(dir.path().string());
      if (!temps.empty()) ++leftBehind;
    }
    // An anonymous file has a name only between naming it and the rename, so
    // a kill leaves one only when it falls into those two calls: rarely, not
    // at most kills as on the road of named files.
    if (anonymous) {
      EXPECT_LE(leftBehind, 2) << "kills that left a temporary file";
    }

    ASSERT_TRUE(second.SaveFile()) << second.ErrMsg();
    TQorFileDump reread(nullptr);
    reread.SetFileName(target.c_str());
    ASSERT_TRUE(reread.LoadFile());
    EXPECT_TRUE(ImageIs(reread, b));
    EXPECT_EQ(faults::TempFilesIn(dir.path().string()), std::vector<std::string>{});
    std::cout << (anonymous ? "anonymous" : "named") << ": killed " << Rounds << " times, " << leftBehind
              << " of them left a temporary file, none left after the good save\n";
  }
  osfile::UseAnonymousFiles(true);
}

// A child writes one image over and over through the write transaction,
// changing a region of it each time, until it is killed: after each kill the
// save and its backup each hold one whole version, and what a kill left
// behind goes with the next good write.
TEST(SafeSave, AWriteKilledAtRandomLeavesTheSaveAndTheBackupEachWhole) {
  constexpr int Rounds = 10;
  constexpr std::size_t Size = 8u << 20, Region = 4096, At = 1u << 20;
  const unsigned seed = faults::TestSeed();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMs(0, 200);
  SCOPED_TRACE("SAVEEDIT_TEST_SEED=" + std::to_string(seed));
  testsupport::TempDir dir;
  testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.file("run").c_str());
  fs::create_directory(dir.file("run"));
  fs::permissions(dir.file("run"), fs::perms::owner_all);
  const std::string save = dir.file("savedata.dat"), backup = dir.file("savedata.BAK");
  const Bytes base = testsupport::PatternBytes(Size, 3);
  testsupport::WriteFile(save, base);
  // Base, or base with the region all 0x55 or all 0xAA.
  const auto whole = [&](const std::string& path) {
    const Bytes b = testsupport::ReadFile(path);
    if (b.size() != Size) return false;
    const uint8_t first = b[At];
    for (std::size_t i = 0; i < Size; ++i) {
      const bool changed = i >= At && i < At + Region && first != base[At];
      if (b[i] != (changed ? first : base[i])) return false;
    }
    return first == base[At] || first == 0x55 || first == 0xAA;
  };
  const auto writeAll = [&](TQorFileDump& image, int times) {
    TComponent owner(nullptr);
    auto* write = new TSaveTransaction(&owner);
    write->SetImage(&image);
    write->SetBackUp(new TQorBackUpFile(&owner));
    write->SetHistoryRoot("");  // the history's copies would only slow the rounds
    for (int n = 0; n < times; ++n) {
      for (std::size_t i = 0; i < Region; ++i) image.WriteInt8(n % 2 ? 0xAA : 0x55, static_cast<int32_t>(At + i));
      if (write->Write() != TSaveTransaction::TResult::Written) return false;
    }
    return true;
  };
  for (int round = 0; round < Rounds; ++round) {
    TQorFileDump image(nullptr);
    image.SetFileName(AnsiString(save));
    ASSERT_TRUE(image.LoadFile()) << image.ErrMsg();
    testsupport::TChild writer([&] { return writeAll(image, 1 << 30) ? 0 : 1; });
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    writer.Kill(SIGKILL);
    ASSERT_EQ(writer.Wait().Signal, SIGKILL) << "the writing child failed on its own";
    EXPECT_TRUE(whole(save)) << "round " << round;
    if (testsupport::FileExists(backup)) {
      EXPECT_TRUE(whole(backup)) << "round " << round;
    }
  }
  TQorFileDump image(nullptr);
  image.SetFileName(AnsiString(save));
  ASSERT_TRUE(image.LoadFile());
  EXPECT_TRUE(writeAll(image, 2));
  EXPECT_EQ(faults::TempFilesIn(dir.path().string()), std::vector<std::string>{});
}

}  // namespace
