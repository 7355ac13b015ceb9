/*
 * Checks key paths and value types, and passes opens, reads and writes on to the regstore
 * functions. The object keeps an open handle and its path but no values, so each read asks the
 * store again. OpenKey has to succeed before values can be used. The store calls draw on the same
 * FWait, so time spent waiting in one leaves less for the next.
 */
#include "classes/registry.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "classes/registry_store.h"

namespace {

// A key path as the store takes it, or false when the path is malformed.
bool JoinKeyPath(std::string_view key, const std::string& current, bool relative, std::string& out) {
  // One trailing backslash is forgiven: "A\B\" gives A\B. A second one leaves an empty part, which
  // fails below.
  if (!key.empty() && key.back() == '\\') key.remove_suffix(1);
  std::string path = relative ? current : std::string();
  std::size_t start = 0;
  while (start <= key.size() && !key.empty()) {
    const std::size_t end = std::min(key.find('\\', start), key.size());
    const std::string_view part = key.substr(start, end - start);
    if (part.empty() || part.size() > 255) return false;
    for (const char c : part)
      if (static_cast<unsigned char>(c) < 0x20) return false;
    if (!path.empty()) path += '\\';
    path += part;
    start = end + 1;
  }
  out = std::move(path);
  return true;
}

AnsiString Quoted(const AnsiString& name) { return "\"" + name + "\""; }

[[noreturn]] void CannotRead(const AnsiString& name) {
  throw ERegistryException("レジストリの値 " + Quoted(name) + " を読み込めません。");
}

[[noreturn]] void WrongType(const AnsiString& name) {
  throw ERegistryException("レジストリの値 " + Quoted(name) + " のデータ型が正しくありません。");
}

}  // namespace

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(TRootKey value) {
  // The open path has meaning only under the old root, so the key is closed before the root
  // changes.
  CloseKey();
  FRootKey = value;
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) {
  std::string_view k = key.view();
  const bool relative = !(k.size() > 0 && k.front() == '\\');
  if (!relative) k.remove_prefix(1);
  std::string path;
  // With X open, "A" becomes X\A and "\A" becomes A; with no key open both start at the root.
  if (!JoinKeyPath(k, FCurrentKey ? FCurrentPath.str() : std::string(), relative && FCurrentKey, path))
    return false;
  regstore::TKeyPtr opened = regstore::Open(FRootKey, path, FAccess, canCreate, FWait);
  if (!opened) return false;
  FCurrentKey = std::move(opened);
  FCurrentPath = AnsiString(std::move(path));
  return true;
}

void TRegistry::CloseKey() noexcept {
  FCurrentKey.reset();
  FCurrentPath = AnsiString();
}

bool TRegistry::ValueExists(const AnsiString& name) {
  // Also false when the store stayed locked past the wait budget, so false does not prove that the
  // value is missing.
  return FCurrentKey && regstore::Read(*FCurrentKey, name.str(), FWait).has_value();
}

int32_t TRegistry::ReadInteger(const AnsiString& name) {
  if (!FCurrentKey) CannotRead(name);
  const auto value = regstore::Read(*FCurrentKey, name.str(), FWait);
  if (!value) CannotRead(name);
  if (value->Type != regstore::TDataType::DWord) WrongType(name);
  // Restores the sign that WriteInteger stored as a bit pattern: 0xFFFFFFFF gives -1.
  return static_cast<int32_t>(value->DWord);
}

AnsiString TRegistry::ReadString(const AnsiString& name) {
  // No open key gives "" here, where ReadInteger raises; ValueExists tells a stored empty text
  // from a missing one.
  if (!FCurrentKey) return AnsiString();
  const auto value = regstore::Read(*FCurrentKey, name.str(), FWait);
  if (!value) return AnsiString();
  if (value->Type != regstore::TDataType::String) WrongType(name);
  return AnsiString(value->Text);
}

void TRegistry::WriteInteger(const AnsiString& name, int32_t value) {
  if (!FCurrentKey) throw ERegistryException("レジストリの値 " + Quoted(name) + " を書き込めません。キーが開かれていません。");
  regstore::TValue v;
  v.Type = regstore::TDataType::DWord;
  v.DWord = static_cast<uint32_t>(value);
  regstore::Write(*FCurrentKey, name.str(), v, FWait);
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
  if (!FCurrentKey) throw ERegistryException("レジストリの値 " + Quoted(name) + " を書き込めません。キーが開かれていません。");
  regstore::TValue v;
  v.Type = regstore::TDataType::String;
  // Line breaks are not checked here; the POSIX store refuses them, which reaches the caller as an
  // exception.
  v.Text = value.str();
  regstore::Write(*FCurrentKey, name.str(), v, FWait);
}
