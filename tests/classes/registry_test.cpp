/*
 * Checks TRegistry, which keeps registry keys and typed values in a text file in the export
 * format. The fixture sets up a RegistryFolder and then a wrapper on HKEY_LOCAL_MACHINE; the tests
 * write through that wrapper and judge the result by the file's text and mode bits or by reading
 * back through a second wrapper. Each wrapper has its own root, access rights and open key, while
 * the stored values are shared. Root and access rights are set before OpenKey, and reads and
 * writes need an open key.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <string>

#include "classes/registry.h"
#include "support/registryfolder.h"

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00\n";

class Registry : public ::testing::Test {
protected:
  // Declared ahead of reg, so it is built first and destroyed last: the wrapper never outlives it.
  RegistryFolder store;
  TRegistry reg;
  void SetUp() override { reg.SetRootKey(HKEY_LOCAL_MACHINE); }
};

TEST_F(Registry, Defaults) {
  TRegistry fresh;
  EXPECT_EQ(fresh.RootKey(), HKEY_CURRENT_USER);
  EXPECT_EQ(fresh.Access(), KEY_ALL_ACCESS);
  EXPECT_EQ(fresh.CurrentPath(), "");
}

TEST_F(Registry, WritesTheExportFormatPrivately) {
  ASSERT_TRUE(reg.OpenKey("SOFTWARE\\QOR\\TARVOSEL\\UNIT1", true));
  reg.WriteInteger("Top", 10);
  reg.WriteInteger("Left", -100);
  reg.WriteString("Name", "C:\\\"ゲーム\"");
  reg.WriteInteger("top", 11);  // names are not case-sensitive; the value keeps its place
  reg.CloseKey();
  reg.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey("\\Other\\", true));
  reg.WriteString("", "default");

  // The second key is still open here, so a write must not wait for CloseKey. -100 is stored as
  // its two's complement, 0x100000000 - 100 = 0xffffff9c; a value without a name is written as @,
  // and each backslash or quote in a text gets a backslash in front.
  EXPECT_EQ(store.Text(), std::string(kHeader) +
                              "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TARVOSEL\\UNIT1]\n"
                              "\"Top\"=dword:0000000b\n"
                              "\"Left\"=dword:ffffff9c\n"
                              "\"Name\"=\"C:\\\\\\\"ゲーム\\\"\"\n"
                              "\n[HKEY_CURRENT_USER\\Other]\n"
                              "@=\"default\"\n");
  struct stat st;
  ASSERT_EQ(::stat(store.file.c_str(), &st), 0);
  // The mask takes in the set-ID and sticky bits, so any bit beyond owner access fails the check.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat(store.folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(Registry, ValuesReadBackWithTheirTypes) {
  ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Test", true));
  reg.WriteInteger("Min", INT32_MIN);
  reg.WriteInteger("Max", INT32_MAX);
  reg.WriteString("Text", "a\\b\"c\tセーブ");
  reg.WriteString("Empty", "");

  TRegistry other;  // a second wrapper sees what the first wrote
  other.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(other.OpenKey("software\\TEST", false));
  EXPECT_EQ(other.ReadInteger("Min"), INT32_MIN);
  EXPECT_EQ(other.ReadInteger("max"), INT32_MAX);
  EXPECT_EQ(other.ReadString("Text"), "a\\b\"c\tセーブ");
  // ReadString gives "" for an empty value and for a missing one; ValueExists is what tells them
  // apart.
  EXPECT_TRUE(other.ValueExists("Empty"));
  EXPECT_EQ(other.ReadString("Empty"), "");
  EXPECT_FALSE(other.ValueExists("Missing"));
  EXPECT_EQ(other.ReadString("Missing"), "");

  // A value changes its type when written with another.
  reg.WriteString("Min", "now text");
  EXPECT_EQ(other.ReadString("Min"), "now text");
}

TEST_F(Registry, ReadErrorsNameTheValue) {
  ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Test", true));
  reg.WriteString("Width", "640");
  reg.WriteInteger("Top", 1);
  // ReadInteger throws for a missing value, where ReadString returns an empty string; a wrong type
  // throws in both directions.
  const struct { const char* name; bool integer; const char* message; } cases[] = {
      {"Height", true, "レジストリの値 \"Height\" を読み込めません。"},
      {"Width", true, "レジストリの値 \"Width\" のデータ型が正しくありません。"},
      {"Top", false, "レジストリの値 \"Top\" のデータ型が正しくありません。"},
  };
  for (const auto& c : cases) {
    try {
      if (c.integer) reg.ReadInteger(c.name);
      else reg.ReadString(c.name);
      ADD_FAILURE() << c.name;
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  reg.CloseKey();
  EXPECT_THROW(reg.ReadInteger("Top"), ERegistryException);
  EXPECT_THROW(reg.WriteInteger("Top", 1), ERegistryException);
  EXPECT_FALSE(reg.ValueExists("Top"));
}

TEST_F(Registry, OpenKey) {
  EXPECT_FALSE(reg.OpenKey("SOFTWARE\\QOR", false));
  EXPECT_FALSE(testsupport::FileExists(store.file));  // reading creates nothing
  ASSERT_TRUE(reg.OpenKey("SOFTWARE\\QOR\\TARVOSEL\\", true));
  EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\QOR\\TARVOSEL");
  ASSERT_TRUE(reg.OpenKey("UNIT1", true));  // relative to the open key
  EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\QOR\\TARVOSEL\\UNIT1");
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\QOR", false));  // from the root; a parent exists
  EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\QOR");

  // Malformed paths fail and keep the open key.
  for (const char* bad : {"a\\\\b", "\\\\a", "a\\b\\\\", "a\nb", "x\x01"}) {
    EXPECT_FALSE(reg.OpenKey(bad, true)) << bad;
    EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\QOR");
  }
  // One key name may be 255 characters long but not 256; both are tried below the open key
  // SOFTWARE\QOR.
  EXPECT_FALSE(reg.OpenKey(std::string(256, 'k'), true));
  EXPECT_TRUE(reg.OpenKey(std::string(255, 'k'), true));

  // The roots are apart; changing the root closes the key.
  reg.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_EQ(reg.CurrentPath(), "");
  EXPECT_FALSE(reg.OpenKey("SOFTWARE\\QOR", false));
}

TEST_F(Registry, AccessRightsAreHonoured) {
  ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Test", true));
  reg.WriteInteger("Top", 5);
  TRegistry reader;
  reader.SetRootKey(HKEY_LOCAL_MACHINE);
  reader.SetAccess(KEY_READ);
  ASSERT_TRUE(reader.OpenKey("SOFTWARE\\Test", false));
  EXPECT_EQ(reader.ReadInteger("Top"), 5);
  EXPECT_THROW(reader.WriteInteger("Top", 6), ERegistryException);
  TRegistry writer;
  writer.SetRootKey(HKEY_LOCAL_MACHINE);
  // KEY_WRITE does not include reading: this wrapper can open the key and set Top to 7, but
  // ReadInteger throws.
  writer.SetAccess(KEY_WRITE);
  ASSERT_TRUE(writer.OpenKey("SOFTWARE\\Test", false));
  EXPECT_THROW(writer.ReadInteger("Top"), ERegistryException);
  writer.WriteInteger("Top", 7);
  EXPECT_EQ(reader.ReadInteger("Top"), 7);
}

TEST_F(Registry, TextThatCannotBeStoredOnOneLineIsRefused) {
  ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Test", true));
  // Taken after OpenKey, so that only the refused writes could make a difference.
  const std::string before = store.Text();
  EXPECT_THROW(reg.WriteString("Name", "two\nlines"), ERegistryException);
  EXPECT_THROW(reg.WriteString("Name", "cr\r"), ERegistryException);
  EXPECT_THROW(reg.WriteInteger("a\nb", 1), ERegistryException);
  EXPECT_EQ(store.Text(), before);
}

TEST(RegistryLocation, FallsBackToTheHomeFolder) {
  testsupport::TempDir dir;
  testsupport::ScopedEnv home("HOME", dir.file("home").c_str());
  // Unset, empty and relative values must all lead to $HOME/.local/state. The cast is needed
  // because the loop deduces one element type for the list, and a bare nullptr would not match the
  // strings.
  for (const char* state : {static_cast<const char*>(nullptr), "", "relative/state"}) {
    testsupport::ScopedEnv xdg("XDG_STATE_HOME", state);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Key", true));
    reg.WriteInteger("Value", 1);
    EXPECT_TRUE(testsupport::FileExists(dir.file("home/.local/state/" + ProgramName().str() + "/registry.reg")));
    // Removes this round's file, or the next round would find it even if it wrote elsewhere.
    std::filesystem::remove_all(dir.file("home"));
  }
  EXPECT_FALSE(testsupport::FileExists("relative/state"));
}

}  // namespace
