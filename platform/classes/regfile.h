#pragma once
// Internal to platform/classes: the registry export text that the file store
// keeps, read into memory and written back.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\QOR\TARVOSEL\UNIT1]
//   "Top"=dword:0000000a
//   "Name"="text with \\ and \" escaped"
//
// UTF-8, LF line ends, keys and values in the order they were first written.
// Reading is forgiving: a line that is not exactly a key or a value of one
// of these two forms (or a value under such a line) is skipped, so damaged
// text reads as missing values; writing back gives clean text again.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "classes/registry.h"
#include "classes/registry_store.h"

namespace regfile {

struct TNamedValue {
  std::string Name;  // "" is the key's default value, written as @
  regstore::TValue Value;
};

struct TKey {
  TRootKey Root = HKEY_CURRENT_USER;
  std::string Path;  // below the root, components joined by "\"; "" is the root
  std::vector<TNamedValue> Values;
};

struct TFile {
  std::vector<TKey> Keys;

  // Names of keys and values compare without regard to ASCII case.
  TKey* FindKey(TRootKey root, std::string_view path);
  const TKey* FindKey(TRootKey root, std::string_view path) const;
  // The key itself or any key below it is in the file.
  bool KeyExists(TRootKey root, std::string_view path) const;
  TKey& AddKey(TRootKey root, std::string_view path);
};

const regstore::TValue* FindValue(const TKey& key, std::string_view name);
void SetValue(TKey& key, std::string_view name, const regstore::TValue& value);

bool SameName(std::string_view a, std::string_view b) noexcept;
// Text that fits on one line of the file (no CR, no LF).
bool FitsOnALine(std::string_view text) noexcept;

TFile Parse(std::string_view text);
std::string Format(const TFile& file);

}  // namespace regfile
