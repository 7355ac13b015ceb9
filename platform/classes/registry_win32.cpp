// The registry store on Windows: the system registry through the wide API.
//
// A key under HKEY_LOCAL_MACHINE that the user may not create or write
// (a standard user on any current Windows) is kept under the same path below
// HKEY_CURRENT_USER instead, and a read looks there first, so the value a
// user stored is the one the user gets back.

#include <windows.h>

#include <string>
#include <vector>

#include "classes/registry_store.h"
#include "rtl/sysutils.h"
#include "rtl/unicode.h"

namespace regstore {

struct TKeyHandle {
  HKEY Key = nullptr;
};

void TKeyHandleDeleter::operator()(TKeyHandle* key) const noexcept {
  if (!key) return;
  if (key->Key) ::RegCloseKey(key->Key);
  delete key;
}

namespace {

// TRootKey has the system's numbers. (The system's macros for the two keys
// are written with casts that the warnings of this project refuse.)
HKEY SystemRoot(TRootKey root) {
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(static_cast<uint32_t>(root))));
}

// The key, or nullptr with the system's reason in Code.
HKEY OpenSystemKey(HKEY root, const std::wstring& path, REGSAM access, bool canCreate, LONG& code) {
  HKEY key = nullptr;
  if (canCreate)
    code = ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
  else
    code = ::RegOpenKeyExW(root, path.c_str(), 0, access, &key);
  return code == ERROR_SUCCESS ? key : nullptr;
}

TKeyPtr Wrap(HKEY key) {
  TKeyPtr handle(new TKeyHandle);
  handle->Key = key;
  return handle;
}

[[noreturn]] void Refuse(const std::string& name, LONG code) {
  throw ERegistryException("レジストリの値 \"" + AnsiString(name) + "\" を書き込めません。" +
                           SysErrorMessage(static_cast<int>(code)));
}

}  // namespace

TKeyPtr Open(TRootKey root, const std::string& path, uint32_t access, bool canCreate, TWaitBudget&) {
  const std::wstring wide = Utf8ToWide(AnsiString(path));
  const REGSAM sam = static_cast<REGSAM>(access);
  LONG code = ERROR_SUCCESS;
  if (root == TRootKey::LocalMachine) {
    if (!canCreate) {
      if (HKEY key = OpenSystemKey(SystemRoot(TRootKey::CurrentUser), wide, sam, false, code)) return Wrap(key);
    }
    if (HKEY key = OpenSystemKey(SystemRoot(TRootKey::LocalMachine), wide, sam, canCreate, code)) return Wrap(key);
    if (code == ERROR_ACCESS_DENIED && canCreate) {
      if (HKEY key = OpenSystemKey(SystemRoot(TRootKey::CurrentUser), wide, sam, true, code)) return Wrap(key);
    }
    return nullptr;
  }
  if (HKEY key = OpenSystemKey(SystemRoot(root), wide, sam, canCreate, code)) return Wrap(key);
  return nullptr;
}

std::optional<TValue> Read(TKeyHandle& key, const std::string& name, TWaitBudget&) {
  const std::wstring wide = Utf8ToWide(AnsiString(name));
  DWORD type = 0;
  DWORD size = 0;
  if (::RegQueryValueExW(key.Key, wide.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  TValue value;
  if (type == REG_DWORD) {
    DWORD data = 0;
    size = sizeof data;
    if (::RegQueryValueExW(key.Key, wide.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data)
      return std::nullopt;
    value.Type = TDataType::DWord;
    value.DWord = data;
    return value;
  }
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    // The value may change between the calls; ask again while it grows.
    for (int attempt = 0; attempt < 8; ++attempt) {
      std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
      DWORD got = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
      const LONG code =
          ::RegQueryValueExW(key.Key, wide.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got);
      if (code == ERROR_MORE_DATA) {
        size = got;
        continue;
      }
      if (code != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
      std::wstring text(buffer.data(), got / sizeof(wchar_t));
      while (!text.empty() && text.back() == L'\0') text.pop_back();  // stored with or without its end mark
      value.Type = TDataType::String;
      value.Text = WideToUtf8(text).str();
      return value;
    }
    return std::nullopt;
  }
  value.Type = TDataType::Unknown;
  return value;
}

void Write(TKeyHandle& key, const std::string& name, const TValue& value, TWaitBudget&) {
  const std::wstring wide = Utf8ToWide(AnsiString(name));
  LONG code = ERROR_INVALID_DATATYPE;
  if (value.Type == TDataType::DWord) {
    const DWORD data = value.DWord;
    code = ::RegSetValueExW(key.Key, wide.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
  } else if (value.Type == TDataType::String) {
    const std::wstring text = Utf8ToWide(AnsiString(value.Text));
    code = ::RegSetValueExW(key.Key, wide.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  if (code != ERROR_SUCCESS) Refuse(name, code);
}

}  // namespace regstore
