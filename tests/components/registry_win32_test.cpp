// The form layer first: <windows.h> defines some of its names as macros.
#include "forms/forms.h"

#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "classes/registry.h"
#include "components/placement.h"
#include "rtl/unicode.h"

namespace {

// Widens the 32-bit root number to a handle by sign extension, as the Windows headers define their
// root keys: 0x80000001 becomes 0xFFFFFFFF80000001 in a 64-bit build. Without the step through
// LONG the upper half would be zero and differ from HKEY_CURRENT_USER.
HKEY Root(TRootKey root) {
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(static_cast<uint32_t>(root))));
}
const HKEY kCurrentUser = Root(TRootKey::CurrentUser);
const HKEY kLocalMachine = Root(TRootKey::LocalMachine);

// A key path of its own for each test, removed afterwards under both roots.
// Tests run side by side in one Wine prefix.
class SystemRegistry : public ::testing::Test {
protected:
  // The random number keeps parallel runs apart, and the Japanese part sends text beyond ASCII
  // through the conversion to UTF-16.
  const std::string unit = "テスト" + std::to_string(std::random_device{}());
  // Members are initialised in the order of declaration, and each of these is built from the one
  // before, so they must not be reordered.
  const std::string path = PlacementKey(unit.c_str()).str();
  const std::wstring widePath = Utf8ToWide(path.c_str());

  ~SystemRegistry() override {
    // Both roots are cleaned whichever the test used; a key that does not exist just makes the
    // calls fail.
    for (HKEY root : {kCurrentUser, kLocalMachine}) {
      HKEY key = nullptr;
      // Asks for WRITE_DAC alone, because the owner of a key keeps that right even when its access
      // list grants no more than reading. Asking for full access would fail on the key that
      // PlacementFallsBackToTheUsersKey restricts.
      if (::RegOpenKeyExW(root, widePath.c_str(), 0, WRITE_DAC, &key) == ERROR_SUCCESS) {
        // Give back the rights a test may have taken away, then remove.
        PSECURITY_DESCRIPTOR sd = nullptr;
        // The text grants everyone full access to the key. The descriptor it is turned into is
        // allocated by the system and has to be released with LocalFree.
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

  // Opens the key if it already exists. The caller closes the handle, which is null when the call
  // failed; EXPECT is used since ASSERT cannot leave a function that returns a value.
  HKEY Create(HKEY root) const {
    HKEY key = nullptr;
    EXPECT_EQ(::RegCreateKeyExW(root, widePath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }
  static void SetDword(HKEY key, const wchar_t* name, DWORD value) {
    ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  // The size is in bytes and counts the end mark: "640" is 4 characters of 2 bytes, 8 in all.
  static void SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
    ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  // The value names of the key with their types, sorted: Wine lists values
  // by name, Windows in the order they were made.
  std::vector<std::pair<std::wstring, DWORD>> Values(HKEY root) const {
    std::vector<std::pair<std::wstring, DWORD>> values;
    HKEY key = nullptr;
    // A missing key gives an empty list, the same as a key without values.
    if (::RegOpenKeyExW(root, widePath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; ++i) {
      wchar_t name[256];
      // The length goes in as the room in the buffer and comes back as the length of the name
      // without its end mark, so it has to be set anew for each value.
      DWORD length = 256, type = 0;
      // The normal way out is the error for no more items; any other error ends the list too.
      if (::RegEnumValueW(key, i, name, &length, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) break;
      values.emplace_back(std::wstring(name, length), type);
    }
    ::RegCloseKey(key);
    std::sort(values.begin(), values.end());
    return values;
  }
};

// A form as the windows come from their layouts, centred on the screen.
struct TCentredForm : TForm {
  // Four different small defaults, so a swapped or unrestored value shows up in the text from
  // Placed.
  TCentredForm(int top = 1, int left = 2, int width = 3, int height = 4) : TForm(nullptr) {
    SetBounds(left, top, width, height);
    SetPosition(TPosition::poScreenCenter);
  }
};
// Where the form is, and whether it has left the centred position.
std::string Placed(const TForm& form) {
  return std::to_string(form.Top()) + " " + std::to_string(form.Left()) + " " + std::to_string(form.Width()) + "x" +
         std::to_string(form.Height()) + (form.Position() == TPosition::poDesigned ? " designed" : " centred");
}

TEST_F(SystemRegistry, ValuesKeepTheirTypesAndJapaneseText) {
  TRegistry reg;
  reg.SetRootKey(TRootKey::CurrentUser);
  // Without the create flag a missing key is refused and not made, so the next call still has to
  // create it.
  EXPECT_FALSE(reg.OpenKey(path.c_str(), false));
  ASSERT_TRUE(reg.OpenKey(path.c_str(), true));
  reg.WriteInteger("Top", INT32_MIN);
  reg.WriteInteger("Left", -100);
  reg.WriteString("名前", "C:\\ゲーム\\savedata.dat");
  reg.WriteString("Empty", "");
  reg.CloseKey();

  // Read with the Windows calls directly, so the types are checked without relying on TRegistry.
  // The Japanese name sorts last because its characters come after the ASCII letters.
  EXPECT_EQ(Values(kCurrentUser), (std::vector<std::pair<std::wstring, DWORD>>{
                                      {L"Empty", REG_SZ}, {L"Left", REG_DWORD}, {L"Top", REG_DWORD}, {L"名前", REG_SZ}}));
  TRegistry again;
  again.SetRootKey(TRootKey::CurrentUser);
  ASSERT_TRUE(again.OpenKey(path.c_str(), false));
  EXPECT_EQ(again.ReadInteger("top"), INT32_MIN);  // names are not case-sensitive
  EXPECT_EQ(again.ReadInteger("Left"), -100);
  EXPECT_EQ(again.ReadString("名前"), "C:\\ゲーム\\savedata.dat");
  EXPECT_EQ(again.ReadString("Empty"), "");
  // An empty string and a missing value both read as "", and only ValueExists tells them apart. A
  // missing integer throws, as does a value of the wrong type in either direction.
  EXPECT_TRUE(again.ValueExists("Empty"));
  EXPECT_FALSE(again.ValueExists("Width"));
  EXPECT_THROW(again.ReadInteger("Width"), ERegistryException);
  EXPECT_EQ(again.ReadString("Width"), "");
  EXPECT_THROW(again.ReadInteger("名前"), ERegistryException);
  EXPECT_THROW(again.ReadString("Top"), ERegistryException);
}

TEST_F(SystemRegistry, ValuesOfOtherTypesAreNotIntegers) {
  HKEY key = Create(kCurrentUser);
  // Four bytes holding 1 in little-endian order are exactly what a DWORD of 1 looks like, so only
  // the type can tell them apart.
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
      // Reached only when ReadInteger did not throw.
      ADD_FAILURE() << name;
    } catch (const ERegistryException& e) {
      // Pos counts from 1 and gives 0 for text not found, so the message has to contain both the
      // name of the value and the word for data type.
      EXPECT_NE(e.Message().Pos(name), 0) << e.Message();
      EXPECT_NE(e.Message().Pos("データ型"), 0) << e.Message();
    }
  }
  EXPECT_EQ(reg.ReadString("Bare"), "ab");
}

TEST_F(SystemRegistry, PlacementIsStoredUnderTheMachineKey) {
  TCentredForm closing(10, -20, 640, 480);
  StoreFormPlacement(closing, unit.c_str());
  EXPECT_EQ(Values(kLocalMachine), (std::vector<std::pair<std::wstring, DWORD>>{
                                       {L"Height", REG_DWORD}, {L"Left", REG_DWORD}, {L"PixelsPerInch", REG_DWORD},
                                       {L"Top", REG_DWORD}, {L"Width", REG_DWORD}}));
  // The user's key is only a fallback: once the machine key took the values, nothing may be left
  // here. The test therefore needs an account that can write below HKEY_LOCAL_MACHINE.
  EXPECT_TRUE(Values(kCurrentUser).empty());
  TCentredForm opening;
  RestoreFormPlacement(opening, unit.c_str());
  EXPECT_EQ(Placed(opening), "10 -20 640x480 designed");
}

TEST_F(SystemRegistry, RestoreStopsAtTheFirstValueItCannotRead) {
  TCentredForm fresh;
  RestoreFormPlacement(fresh, unit.c_str());  // no key at all
  EXPECT_EQ(Placed(fresh), "1 2 3x4 centred");

  HKEY key = Create(kLocalMachine);
  SetDword(key, L"Top", 10);
  SetDword(key, L"Left", 20);
  TCentredForm partial;
  RestoreFormPlacement(partial, unit.c_str());
  // Top and Left were applied before the missing Width ended the pass, so the form has moved but
  // keeps its size and its centring.
  EXPECT_EQ(Placed(partial), "10 20 3x4 centred");

  SetText(key, L"Width", L"640");
  // Height is valid but comes after the unreadable Width, so it must not be applied.
  SetDword(key, L"Height", 480);
  TCentredForm text;
  RestoreFormPlacement(text, unit.c_str());
  EXPECT_EQ(Placed(text), "10 20 3x4 centred");
  ::RegCloseKey(key);
}

// A user who may not write below HKEY_LOCAL_MACHINE keeps the placement
// under HKEY_CURRENT_USER, and gets it back from there.
TEST_F(SystemRegistry, PlacementFallsBackToTheUsersKey) {
  HKEY key = Create(kLocalMachine);
  // These older values stay readable throughout, so the restore below has to prefer the user's key
  // over a machine key that is still there.
  SetDword(key, L"Top", 1);
  SetDword(key, L"Left", 2);
  SetDword(key, L"Width", 3);
  SetDword(key, L"Height", 4);
  PSECURITY_DESCRIPTOR sd = nullptr;
  // The P cuts off rights inherited from the parent key, and the one entry left grants everyone
  // reading only. Without it, inherited rights could still allow the write.
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &sd, nullptr));
  ASSERT_EQ(::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, sd), ERROR_SUCCESS);
  ::LocalFree(sd);
  ::RegCloseKey(key);
  HKEY probe = nullptr;
  // Makes sure the restriction works for this account. If full access were still granted, the
  // placement would go to the machine key and the fallback would not be tested.
  ASSERT_EQ(::RegOpenKeyExW(kLocalMachine, widePath.c_str(), 0, KEY_ALL_ACCESS, &probe), ERROR_ACCESS_DENIED);

  TCentredForm closing(50, 60, 700, 500);
  StoreFormPlacement(closing, unit.c_str());
  // All five values have to arrive here, the four bounds and PixelsPerInch.
  EXPECT_EQ(Values(kCurrentUser).size(), 5u);
  TCentredForm opening;
  RestoreFormPlacement(opening, unit.c_str());
  EXPECT_EQ(Placed(opening), "50 60 700x500 designed");
}

}  // namespace
