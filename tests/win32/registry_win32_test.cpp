#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "classes/registry.h"
#include "rtl/unicode.h"
#include "shell/placement.h"

namespace {

// The cast through LONG extends the sign, as the Windows headers do for their predefined keys:
// 0x80000001 becomes 0xFFFFFFFF80000001 in a 64-bit build. Widened without the sign, it would not
// equal the predefined handle.
HKEY Root(TRootKey root) {
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(static_cast<uint32_t>(root))));
}
const HKEY kCurrentUser = Root(TRootKey::CurrentUser);
const HKEY kLocalMachine = Root(TRootKey::LocalMachine);

// A key path of its own for each test, removed afterwards under both roots.
// Tests run side by side in one Wine prefix.
class SystemRegistry : public ::testing::Test {
protected:
  // These three members build on one another, so they must stay declared in this order. The
  // Japanese prefix takes non-ASCII key names through every test.
  const std::string unit = "テスト" + std::to_string(std::random_device{}());
  const std::string path = PlacementKey(unit.c_str()).str();
  const std::wstring widePath = Utf8ToWide(path.c_str());

  ~SystemRegistry() override {
    for (HKEY root : {kCurrentUser, kLocalMachine}) {
      HKEY key = nullptr;
      // Asks for WRITE_DAC alone, because a key left read-only by a test would refuse a wider
      // request, while its owner may still change its access list. A root where the test made no
      // key fails here and is skipped.
      if (::RegOpenKeyExW(root, widePath.c_str(), 0, WRITE_DAC, &key) == ERROR_SUCCESS) {
        // Give back the rights a test may have taken away, then remove.
        PSECURITY_DESCRIPTOR sd = nullptr;
        // Full key access for everyone, enough for the deletes below.
        if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;KA;;;WD)", SDDL_REVISION_1, &sd, nullptr)) {
          ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, sd);
          ::LocalFree(sd);
        }
        ::RegCloseKey(key);
      }
      ::RegDeleteTreeW(root, widePath.c_str());
      ::RegDeleteKeyW(root, widePath.c_str());
    }
  }

  // The caller closes the returned key. A failure is recorded but does not stop the test, and the
  // result is then null.
  HKEY Create(HKEY root) const {
    HKEY key = nullptr;
    EXPECT_EQ(::RegCreateKeyExW(root, widePath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }
  static void SetDword(HKEY key, const wchar_t* name, DWORD value) {
    ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  // The size is in bytes and counts the end mark: L"640" is stored as (3 + 1) * 2 = 8 bytes.
  static void SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
    ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  // The value names of the key with their types, sorted: Wine lists values
  // by name, Windows in the order they were made.
  std::vector<std::pair<std::wstring, DWORD>> Values(HKEY root) const {
    // Stays empty both for a missing key and for a key without values, so callers cannot tell the
    // two apart.
    std::vector<std::pair<std::wstring, DWORD>> values;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, widePath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; ++i) {
      wchar_t name[256];
      // Set anew on each round, since the call replaces the buffer size with the length of the
      // name it found.
      DWORD length = 256, type = 0;
      if (::RegEnumValueW(key, i, name, &length, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) break;
      values.emplace_back(std::wstring(name, length), type);
    }
    ::RegCloseKey(key);
    std::sort(values.begin(), values.end());
    return values;
  }
};

// What the store needs of a window, logging every change.
struct Window final : TPlacementTarget {
  // The setters change the field and log the call, so a test sees the order of the changes as well
  // as their result. Tests set the fields directly to prepare a window without logging.
  int FTop = 1, FLeft = 2, FWidth = 3, FHeight = 4;
  std::vector<std::string> Log;
  int Top() const override { return FTop; }
  int Left() const override { return FLeft; }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void SetTop(int v) override { FTop = v; Log.push_back("Top=" + std::to_string(v)); }
  void SetLeft(int v) override { FLeft = v; Log.push_back("Left=" + std::to_string(v)); }
  void SetWidth(int v) override { FWidth = v; Log.push_back("Width=" + std::to_string(v)); }
  void SetHeight(int v) override { FHeight = v; Log.push_back("Height=" + std::to_string(v)); }
  void SetDesignedPosition() override { Log.push_back("poDesigned"); }
};
using Log = std::vector<std::string>;

TEST_F(SystemRegistry, ValuesKeepTheirTypesAndJapaneseText) {
  TRegistry reg;
  reg.SetRootKey(TRootKey::CurrentUser);
  // The path is fresh, so opening without leave to create must fail before the next line creates
  // the key.
  EXPECT_FALSE(reg.OpenKey(path.c_str(), false));
  ASSERT_TRUE(reg.OpenKey(path.c_str(), true));
  // The lowest integer is stored as the DWORD 0x80000000, which shows that the sign survives the
  // round trip.
  reg.WriteInteger("Top", INT32_MIN);
  reg.WriteInteger("Left", -100);
  reg.WriteString("名前", "C:\\ゲーム\\savedata.dat");
  reg.WriteString("Empty", "");
  reg.CloseKey();

  EXPECT_EQ(Values(kCurrentUser), (std::vector<std::pair<std::wstring, DWORD>>{
                                      {L"Empty", REG_SZ}, {L"Left", REG_DWORD}, {L"Top", REG_DWORD}, {L"名前", REG_SZ}}));
  TRegistry again;
  again.SetRootKey(TRootKey::CurrentUser);
  ASSERT_TRUE(again.OpenKey(path.c_str(), false));
  EXPECT_EQ(again.ReadInteger("top"), INT32_MIN);  // names are not case-sensitive
  EXPECT_EQ(again.ReadInteger("Left"), -100);
  EXPECT_EQ(again.ReadString("名前"), "C:\\ゲーム\\savedata.dat");
  EXPECT_EQ(again.ReadString("Empty"), "");
  EXPECT_TRUE(again.ValueExists("Empty"));
  EXPECT_FALSE(again.ValueExists("Width"));
  // A missing value is an error when read as an integer, but an empty string when read as text.
  EXPECT_THROW(again.ReadInteger("Width"), ERegistryException);
  EXPECT_EQ(again.ReadString("Width"), "");
  EXPECT_THROW(again.ReadInteger("名前"), ERegistryException);
  EXPECT_THROW(again.ReadString("Top"), ERegistryException);
}

TEST_F(SystemRegistry, ValuesOfOtherTypesAreNotIntegers) {
  HKEY key = Create(kCurrentUser);
  // As long as a DWORD and holding the bytes of 1, so only the type can be the reason to refuse
  // it.
  const BYTE four[4] = {1, 0, 0, 0};
  ::RegSetValueExW(key, L"Binary", 0, REG_BINARY, four, sizeof four);
  SetText(key, L"Text", L"640");
  // A string stored without its end mark reads whole.
  const wchar_t bare[] = {L'a', L'b'};
  ::RegSetValueExW(key, L"Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(bare), sizeof bare);
  ::RegCloseKey(key);

  TRegistry reg;
  reg.SetRootKey(TRootKey::CurrentUser);
  ASSERT_TRUE(reg.OpenKey(path.c_str(), false));
  for (const char* name : {"Binary", "Text"}) {
    try {
      reg.ReadInteger(name);
      ADD_FAILURE() << name;
    } catch (const ERegistryException& e) {
      EXPECT_NE(e.Message().Pos(name), 0) << e.Message();
      EXPECT_NE(e.Message().Pos("データ型"), 0) << e.Message();
    }
  }
  EXPECT_EQ(reg.ReadString("Bare"), "ab");
}

TEST_F(SystemRegistry, PlacementIsStoredUnderTheMachineKey) {
  Window closing;
  closing.FTop = 10, closing.FLeft = -20, closing.FWidth = 640, closing.FHeight = 480;
  StorePlacement(closing, unit.c_str());
  EXPECT_EQ(Values(kLocalMachine), (std::vector<std::pair<std::wstring, DWORD>>{
                                       {L"Height", REG_DWORD}, {L"Left", REG_DWORD}, {L"Top", REG_DWORD},
                                       {L"Width", REG_DWORD}}));
  EXPECT_TRUE(Values(kCurrentUser).empty());
  Window opening;
  RestorePlacement(opening, unit.c_str());
  EXPECT_EQ(opening.Log, (Log{"Top=10", "Left=-20", "Width=640", "Height=480", "poDesigned"}));
}

TEST_F(SystemRegistry, RestoreStopsAtTheFirstValueItCannotRead) {
  Window fresh;
  RestorePlacement(fresh, unit.c_str());  // no key at all
  EXPECT_TRUE(fresh.Log.empty());

  HKEY key = Create(kLocalMachine);
  SetDword(key, L"Top", 10);
  SetDword(key, L"Left", 20);
  Window partial;
  RestorePlacement(partial, unit.c_str());
  // Width is missing, so the restore ends there: the two values already read stay applied, and
  // poDesigned is never reached.
  EXPECT_EQ(partial.Log, (Log{"Top=10", "Left=20"}));

  // Now Width exists with the wrong type. Height is readable, yet must not be applied after it.
  SetText(key, L"Width", L"640");
  SetDword(key, L"Height", 480);
  Window text;
  RestorePlacement(text, unit.c_str());
  EXPECT_EQ(text.Log, (Log{"Top=10", "Left=20"}));
  ::RegCloseKey(key);
}

// A user who may not write below HKEY_LOCAL_MACHINE keeps the placement
// under HKEY_CURRENT_USER, and gets it back from there.
TEST_F(SystemRegistry, PlacementFallsBackToTheUsersKey) {
  // Older values that stay readable under the machine key. The restore below must prefer the
  // user's values to these.
  HKEY key = Create(kLocalMachine);
  SetDword(key, L"Top", 1);
  SetDword(key, L"Left", 2);
  SetDword(key, L"Width", 3);
  SetDword(key, L"Height", 4);
  PSECURITY_DESCRIPTOR sd = nullptr;
  // The P keeps out rights inherited from the parent key, which could otherwise allow writing
  // again. Everyone is left with reading only.
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &sd, nullptr));
  ASSERT_EQ(::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, sd), ERROR_SUCCESS);
  ::LocalFree(sd);
  ::RegCloseKey(key);
  HKEY probe = nullptr;
  // Proves that the lock holds for this account. Without it, the store could still write the
  // machine key and the fallback would go untested.
  ASSERT_EQ(::RegOpenKeyExW(kLocalMachine, widePath.c_str(), 0, KEY_ALL_ACCESS, &probe), ERROR_ACCESS_DENIED);

  Window closing;
  closing.FTop = 50, closing.FLeft = 60, closing.FWidth = 700, closing.FHeight = 500;
  StorePlacement(closing, unit.c_str());
  EXPECT_EQ(Values(kCurrentUser).size(), 4u);
  Window opening;
  RestorePlacement(opening, unit.c_str());
  EXPECT_EQ(opening.Log, (Log{"Top=50", "Left=60", "Width=700", "Height=500", "poDesigned"}));
}

}  // namespace
