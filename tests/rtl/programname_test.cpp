#include <gtest/gtest.h>

#include "rtl/programname.h"

namespace {

TEST(ProgramName, IsTheExecutablesNameUntilTheProgramSetsOne) {
  EXPECT_TRUE(ExecutablePath().str().ends_with("rtl_test") || ExecutablePath().str().ends_with("rtl_test.exe"))
      << ExecutablePath();
  EXPECT_EQ(ProgramName(), "rtl_test");

  // The name becomes a folder's name and part of file names: nothing that
  // could reach outside a folder, or name none, is taken.
  const struct { const char* name; const char* inForce; } cases[] = {
      {"saveedit", "saveedit"}, {"Save-Edit_2", "Save-Edit_2"}, {"", "Save-Edit_2"},
      {"..", "Save-Edit_2"},    {"a/b", "Save-Edit_2"},         {"a\\b", "Save-Edit_2"},
      {"a b", "Save-Edit_2"},   {"セーブ", "Save-Edit_2"},       {".hidden", "Save-Edit_2"},
  };
  for (const auto& c : cases) {
    SetProgramName(c.name);
    EXPECT_EQ(ProgramName(), c.inForce) << "after \"" << c.name << "\"";
  }
  SetProgramName("rtl_test");
}

}  // namespace
