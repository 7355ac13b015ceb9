#include <gtest/gtest.h>

#include <random>
#include <string>

#include "sys/sys.h"

namespace {

// Tests run side by side in one Wine server, so every name is fresh.
std::string FreshName(const std::string& stem) { return stem + "-" + std::to_string(std::random_device{}()); }

TEST(NamedMutex, CreateTellsWhetherTheNameWasTaken) {
  for (const std::string& name : {FreshName("saveedit-test"), FreshName("セーブ編集テスト")}) {
    EXPECT_EQ(sys::OpenMutexA(sys::MUTEX_ALL_ACCESS, 0, name.c_str()), nullptr) << name;
    sys::HANDLE first = sys::CreateMutexA(nullptr, 0, name.c_str());
    ASSERT_NE(first, nullptr) << name;
    EXPECT_EQ(sys::GetLastError(), sys::ERROR_SUCCESS);
    sys::HANDLE second = sys::CreateMutexA(nullptr, 0, name.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(sys::GetLastError(), sys::ERROR_ALREADY_EXISTS);
    sys::HANDLE opened = sys::OpenMutexA(sys::MUTEX_ALL_ACCESS, 0, name.c_str());
    EXPECT_NE(opened, nullptr);
    EXPECT_TRUE(sys::CloseHandle(opened));
    EXPECT_TRUE(sys::CloseHandle(second));
    EXPECT_TRUE(sys::CloseHandle(first));
    // The name lives as long as a handle does.
    EXPECT_EQ(sys::OpenMutexA(sys::MUTEX_ALL_ACCESS, 0, name.c_str()), nullptr);
    EXPECT_EQ(sys::GetLastError(), sys::ERROR_FILE_NOT_FOUND);
  }
}

// Names that a single-byte code page cannot hold stay apart.
TEST(NamedMutex, JapaneseNamesAreKeptApart) {
  const std::string suffix = FreshName("");
  const std::string one = "テスト一" + suffix, two = "テスト二" + suffix;
  sys::HANDLE a = sys::CreateMutexA(nullptr, 0, one.c_str());
  ASSERT_NE(a, nullptr);
  sys::HANDLE b = sys::CreateMutexA(nullptr, 0, two.c_str());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(sys::GetLastError(), sys::ERROR_SUCCESS);
  sys::CloseHandle(b);
  sys::CloseHandle(a);
}

}  // namespace
