/*
 * Turns registry export text into a list of keys with their values, and such a list back into
 * text. Parse cuts the text into lines, lets ParseKeyLine or ParseValueLine judge each candidate,
 * and stores what passes through AddKey and SetValue; Format walks the list in the same order.
 * Names are matched through SameName, so a lookup ignores ASCII case while the list keeps the
 * spelling that was stored first.
 */
#include "classes/regfile.h"

#include <cstdio>

namespace regfile {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kLocalMachine = "HKEY_LOCAL_MACHINE";
constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER";

char Lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithName(std::string_view text, std::string_view prefix) noexcept {
  return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

// Length counts the bytes of the component being read, so each must have 1 to 255 of them: "A\B"
// passes, while "\A", "A\\B" and "A\" fail. The empty path stands for the root.
bool ValidKeyPath(std::string_view path) noexcept {
  if (path.empty()) return true;
  std::size_t length = 0;
  for (const char c : path) {
    if (c == '\\') {
      if (length == 0) return false;
      length = 0;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20 || ++length > 255) return false;
  }
  return length > 0;
}

// Reads a quoted text with \\ and \" escapes from the start of S; on
// success Out holds the text and S what follows the closing quote.
bool TakeQuoted(std::string_view& s, std::string& out) {
  if (s.empty() || s.front() != '"') return false;
  out.clear();
  for (std::size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      // Parse splits only at LF, so a stray CR can still sit between the quotes; such a text is
      // refused.
      return FitsOnALine(out);
    }
    if (c == '\\') {
      if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) return false;
      out += s[++i];
    } else {
      out += c;
    }
  }
  return false;
}

int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Path points into Line and lives only as long as its text. Root may already be set when the
// result is false.
bool ParseKeyLine(std::string_view line, TRootKey& root, std::string_view& path) {
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
  const std::string_view inner = line.substr(1, line.size() - 2);
  const std::size_t bs = inner.find('\\');
  const std::string_view rootName = inner.substr(0, bs);
  if (SameName(rootName, kLocalMachine)) root = HKEY_LOCAL_MACHINE;
  else if (SameName(rootName, kCurrentUser)) root = HKEY_CURRENT_USER;
  else return false;
  path = bs == std::string_view::npos ? std::string_view() : inner.substr(bs + 1);
  return bs == std::string_view::npos || (!path.empty() && ValidKeyPath(path));
}

bool ParseValueLine(std::string_view line, TNamedValue& out) {
  if (!line.empty() && line.front() == '@') {
    out.Name.clear();
    line.remove_prefix(1);
  } else if (!TakeQuoted(line, out.Name)) {
    return false;
  }
  if (line.empty() || line.front() != '=') return false;
  line.remove_prefix(1);

  if (!line.empty() && line.front() == '"') {
    out.Value = regstore::TValue{regstore::TDataType::String, {}, 0};
    // Anything after the closing quote, even a space, makes the line invalid.
    return TakeQuoted(line, out.Value.Text) && line.empty();
  }
  if (!StartsWithName(line, "dword:")) return false;
  line.remove_prefix(6);
  // Eight hex digits fill 32 bits, so the shift below cannot lose any. Fewer are accepted: "1f"
  // gives 1, then 1 * 16 + 15 = 31.
  if (line.empty() || line.size() > 8) return false;
  uint32_t number = 0;
  for (const char c : line) {
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    number = number << 4 | static_cast<uint32_t>(digit);
  }
  out.Value = regstore::TValue{regstore::TDataType::DWord, {}, number};
  return true;
}

// Inverse of TakeQuoted: a"b becomes "a\"b". Line breaks are not escaped, so text must pass
// FitsOnALine before it is stored.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// The backslash test keeps "AB" from counting as below "A"; the size test comes first so that the
// index is in range.
bool IsBelow(std::string_view path, std::string_view parent) noexcept {
  return path.size() > parent.size() && path[parent.size()] == '\\' && SameName(path.substr(0, parent.size()), parent);
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool FitsOnALine(std::string_view text) noexcept {
  return text.find_first_of("\r\n") == std::string_view::npos;
}

TKey* TFile::FindKey(TRootKey root, std::string_view path) {
  for (TKey& key : Keys)
    if (key.Root == root && SameName(key.Path, path)) return &key;
  return nullptr;
}

const TKey* TFile::FindKey(TRootKey root, std::string_view path) const {
  return const_cast<TFile*>(this)->FindKey(root, path);
}

// A parent need not have an entry of its own: with only A\B stored, A exists here although FindKey
// gives null for it.
bool TFile::KeyExists(TRootKey root, std::string_view path) const {
  if (path.empty()) return true;  // a root always exists
  for (const TKey& key : Keys)
    if (key.Root == root && (SameName(key.Path, path) || IsBelow(key.Path, path))) return true;
  return false;
}

// Does not look for a duplicate, so callers search first. Growing the vector may move the keys,
// which invalidates earlier pointers and references to them.
TKey& TFile::AddKey(TRootKey root, std::string_view path) {
  Keys.push_back(TKey{root, std::string(path), {}});
  return Keys.back();
}

const regstore::TValue* FindValue(const TKey& key, std::string_view name) {
  for (const TNamedValue& v : key.Values)
    if (SameName(v.Name, name)) return &v.Value;
  return nullptr;
}

void SetValue(TKey& key, std::string_view name, const regstore::TValue& value) {
  for (TNamedValue& v : key.Values) {
    if (SameName(v.Name, name)) {
      v.Value = value;
      return;
    }
  }
  key.Values.push_back(TNamedValue{std::string(name), value});
}

TFile Parse(std::string_view text) {
  TFile file;
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  // An index stays right when AddKey moves the keys, where a pointer would not.
  std::size_t current = none;  // index of the key that values belong to
  // A byte order mark would hide a bracket at the very start of the text.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;

    if (line.front() == '[') {
      TRootKey root;
      std::string_view path;
      // Reset before the line is judged, so that values under a malformed key are dropped instead
      // of landing in the key before it.
      current = none;
      if (!ParseKeyLine(line, root, path)) continue;
      // A key that appears twice is merged into its first entry, and a later value of the same
      // name wins.
      if (TKey* existing = file.FindKey(root, path)) {
        current = static_cast<std::size_t>(existing - file.Keys.data());
      } else {
        file.AddKey(root, path);
        current = file.Keys.size() - 1;
      }
    } else if (current != none && (line.front() == '"' || line.front() == '@')) {
      TNamedValue value;
      if (ParseValueLine(line, value)) SetValue(file.Keys[current], value.Name, value.Value);
    }
    // Anything else (the header, comments, damage) is skipped.
  }
  return file;
}

std::string Format(const TFile& file) {
  std::string out(kHeader);
  out += '\n';
  for (const TKey& key : file.Keys) {
    out += "\n[";
    out += key.Root == HKEY_LOCAL_MACHINE ? kLocalMachine : kCurrentUser;
    if (!key.Path.empty()) {
      out += '\\';
      out += key.Path;
    }
    out += "]\n";
    for (const TNamedValue& v : key.Values) {
      if (v.Value.Type == regstore::TDataType::Unknown) continue;
      if (v.Name.empty()) out += '@';
      else AppendQuoted(out, v.Name);
      out += '=';
      if (v.Value.Type == regstore::TDataType::DWord) {
        // The longest result is 6 + 8 characters and the terminator, 15 bytes; the number 10 gives
        // dword:0000000a.
        char hex[16];
        std::snprintf(hex, sizeof hex, "dword:%08x", static_cast<unsigned>(v.Value.DWord));
        out += hex;
      } else {
        AppendQuoted(out, v.Value.Text);
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace regfile
