// The registry file store under damage, contention and a full disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "classes/regfile.h"
#include "classes/registry.h"
#include "support/child.h"
#include "support/registryfolder.h"

namespace {

constexpr const char* kKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n";

std::string Header() { return "Windows Registry Editor Version 5.00\n\n"; }

TEST(RegistryDamage, DamagedFilesReadAsMissingValuesAndAreRewrittenCleanly) {
  const std::string binary = [] {
    const auto b = testsupport::PatternBytes(5000, 11);
    return std::string(b.begin(), b.end());
  }();
  // Each text goes into a store of its own, and topReadable says whether Top must still read as 7.
  // The NUL case passes its length because the text would otherwise end at the embedded NUL, and
  // splits the literal because the escape would otherwise swallow the next two zeros as octal
  // digits.
  const struct { const char* what; std::string text; bool topReadable; } cases[] = {
      {"binary garbage", binary, false},
      {"garbage around a good value", binary + "\n" + kKey + "\"Top\"=dword:00000007\n" + binary, true},
      {"a huge line", Header() + kKey + std::string(600000, 'x') + "\n\"Top\"=dword:00000007\n", true},
      {"larger than a registry file can be", Header() + kKey + "\"Top\"=dword:00000007\n" + std::string(1100000, ';'), false},
      {"CRLF line ends and a byte-order mark", "\xEF\xBB\xBF" + Header() + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\r\n\"Top\"=dword:7\r\n", true},
      {"unclosed name", Header() + kKey + "\"Top=dword:00000007\n", false},
      {"unclosed text", Header() + kKey + "\"Top\"=\"7\n", false},
      {"bad escape", Header() + kKey + "\"T\\op\"=dword:00000007\n", false},
      {"text after the value", Header() + kKey + "\"Top\"=dword:00000007 x\n", false},
      {"nine digits", Header() + kKey + "\"Top\"=dword:000000007\n", false},
      {"not hex", Header() + kKey + "\"Top\"=dword:0000000g\n", false},
      {"no digits", Header() + kKey + "\"Top\"=dword:\n", false},
      {"another type", Header() + kKey + "\"Top\"=hex:07,00,00,00\n", false},
      {"value before any key", Header() + "\"Top\"=dword:00000007\n" + kKey, false},
      {"unknown root", Header() + "[HKEY_USERS\\SOFTWARE\\Test]\n\"Top\"=dword:00000007\n", false},
      {"unclosed key", Header() + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\n\"Top\"=dword:00000007\n", false},
      {"empty key part", Header() + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\\\Test]\n\"Top\"=dword:00000007\n", false},
      {"NUL bytes", Header() + kKey + std::string("\"Top\"=dword:0000\0" "007\n", 22), false},
      {"duplicates: the last wins", Header() + kKey + "\"Top\"=\"x\"\n" + kKey + "\"Top\"=dword:00000007\n", true},
  };
  for (const auto& c : cases) {
    RegistryFolder store;
    store.SetText(c.text);
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (c.topReadable) {
      ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Test", false)) << c.what;
      EXPECT_EQ(reg.ReadInteger("Top"), 7) << c.what;
    } else {
      // The result is left unchecked because the cases differ in whether the key line itself can
      // be read. Either way the read below must throw.
      reg.OpenKey("SOFTWARE\\Test", false);
      EXPECT_THROW(reg.ReadInteger("Top"), ERegistryException) << c.what;
    }

    // The next store writes clean text with the values it could read.
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Test", true)) << c.what;
    reg.WriteInteger("Left", 5);
    const std::string text = store.Text();
    // Parsing the file and formatting it again must change nothing; damage carried over into the
    // new file would make the two texts differ.
    EXPECT_EQ(regfile::Format(regfile::Parse(text)), text) << c.what;
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(text.rfind(Header(), 0), 0u) << c.what;
    // Some inputs run to hundreds of thousands of bytes, so a small result shows that the junk was
    // dropped and not copied.
    EXPECT_LT(text.size(), 1000u) << c.what;
    EXPECT_EQ(reg.ReadInteger("Left"), 5) << c.what;
    if (c.topReadable) {
      EXPECT_EQ(reg.ReadInteger("Top"), 7) << c.what;
    }
  }
}

// The file and its lock are names of ours: a FIFO there holds none of our
// values and is replaced by the next write (a link is in the hostile table),
// while a folder, which no rename can replace, stays and fails the write.
TEST(RegistryDamage, AFolderInThePlaceOfTheFileStaysAndAFifoIsReplaced) {
  RegistryFolder store;
  std::filesystem::create_directories(store.file);
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey("Key", false));
  EXPECT_FALSE(reg.OpenKey("Key", true));
  EXPECT_TRUE(std::filesystem::is_directory(store.file));

  for (const char* name : {"registry.reg", "registry.reg.lock"}) {
    SCOPED_TRACE(name);
    RegistryFolder fifo;
    std::filesystem::create_directories(fifo.folder);
    const std::string path = fifo.folder + "/" + name;
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    TRegistry fresh;
    EXPECT_FALSE(fresh.OpenKey("Key", false));  // does not hang
    EXPECT_TRUE(fresh.OpenKey("Key", true));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_NE(fifo.Text().find("[HKEY_CURRENT_USER\\Key]"), std::string::npos) << fifo.Text();
  }
}

// A wrapper waits for the lock about a second at most, so a writer among
// busy others may be refused; it then tries again with a fresh wrapper. What
// the store took is never lost to another writer's change.
TEST(RegistryContention, WritersInSeveralProcessesLoseNothing) {
  RegistryFolder store;
  // That makes 6 x 15 = 90 values in one file. Each process has its own key, so a value can vanish
  // only if one writer saves a stale copy over another's change.
  constexpr int kWriters = 6, kValues = 15, kAttempts = 20;
  std::vector<testsupport::TChild> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([w] {
      int unwritten = 0;
      for (int v = 0; v < kValues; ++v) {
        bool written = false;
        for (int attempt = 0; attempt < kAttempts && !written; ++attempt) {
          try {
            TRegistry reg;
            reg.SetRootKey(HKEY_LOCAL_MACHINE);
            // A refused open uses up an attempt just as an exception does, so the loop ends after
            // 20 tries even if the lock never comes free.
            if (!reg.OpenKey("SOFTWARE\\Writer" + std::to_string(w), true)) continue;
            // With v below 100 each number is unique: writer 3 stores 307 for V7, so a mixed-up
            // value shows too.
            reg.WriteInteger("V" + std::to_string(v), w * 100 + v);
            written = true;
          } catch (const ERegistryException&) {
          }
        }
        unwritten += !written;
      }
      // The count of values given up becomes the exit status, since a failed expectation in the
      // child would not reach the parent's test result. It is at most 15 and so fits an exit
      // status.
      return unwritten;
    });
  }
  // All writers must have ended before the check below, or its reads could miss values or be
  // refused the lock.
  for (testsupport::TChild& writer : writers) EXPECT_EQ(writer.Wait().Exit, 0);
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  for (int w = 0; w < kWriters; ++w) {
    // The leading backslash starts from the root key. The wrapper is reused, and without it the
    // second writer's key would be looked up below the first's.
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Writer" + std::to_string(w), false)) << w;
    for (int v = 0; v < kValues; ++v) EXPECT_EQ(reg.ReadInteger("V" + std::to_string(v)), w * 100 + v);
  }
}

// A lock held elsewhere costs a wrapper one wait of about a second in all,
// not one per call; once the lock is free the same wrapper works again.
TEST(RegistryContention, AHeldStoreIsWaitedForAboutASecondInAll) {
  RegistryFolder store;
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Key", true));
  reg.WriteInteger("Value", 1);
  // There is no O_CREAT here: the write above must already have made the lock file, and the open
  // fails if the store locks some other name.
  const int lock = ::open((store.file + ".lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  // flock locks belong to the open file description, so this one shuts out the wrapper even within
  // the same process.
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);

  const auto start = std::chrono::steady_clock::now();
  // Three rounds of four calls make 12 refusals. A wait of a second for each would take about 12
  // seconds, far over the upper bound of two; the lower bound shows that the wrapper did wait
  // once.
  for (int i = 0; i < 3; ++i) {
    EXPECT_THROW(reg.ReadInteger("Value"), ERegistryException);
    EXPECT_FALSE(reg.ValueExists("Value"));
    EXPECT_THROW(reg.WriteInteger("Value", 2), ERegistryException);
    EXPECT_FALSE(reg.OpenKey("\\Other", true));
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_LT(waited, std::chrono::milliseconds(2000));

  ::close(lock);
  // Closing the descriptor released the lock. The value is still 1 because all three attempts to
  // store 2 were refused.
  EXPECT_EQ(reg.ReadInteger("Value"), 1);
  reg.WriteInteger("Value", 3);
  EXPECT_EQ(reg.ReadInteger("Value"), 3);
}

TEST(RegistryFullDisk, AFailedWriteKeepsTheOldFileAndRaises) {
  RegistryFolder store;
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Key", true));
    reg.WriteInteger("Old", 1);
  }
  const std::string before = store.Text();
  // The size limit and the signal setting hold for the whole process, and an ordinary process
  // cannot raise a lowered hard limit again, so a child takes them on.
  const int code = testsupport::ExitCodeInChild([] {
    ::signal(SIGXFSZ, SIG_IGN);
    // With both limits at zero no file can grow, which stands for the full disk. As SIGXFSZ is
    // ignored, the write fails with an error instead of killing the child.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &none);
    TRegistry reg;
    // The exit codes tell the failures apart: 2 when the key did not open, 1 when the write raised
    // nothing, 3 when the message lacks the file name, and 0 for success.
    if (!reg.OpenKey("Key", false)) return 2;
    try {
      reg.WriteInteger("New", 2);
    } catch (const ERegistryException& e) {
      return e.Message().Pos("registry.reg") != 0 ? 0 : 3;  // the message names the file
    }
    return 1;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(store.Text(), before);
}

}  // namespace
