// The path splitter on arbitrary bytes, in both code pages: the parts join
// back to the path, lie within their limits and never end inside a
// character, and the flags match the parts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/codepage.h"
#include "rtl/pathsplit.h"

namespace {

// Aborting makes libFuzzer treat a broken property as a crash and keep the input; unlike assert,
// this still works with NDEBUG defined.
void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "path splitter: %s\n", what);
    std::abort();
  }
}

// Steps by whole characters, so a trail byte that equals one of chars does not match: for
// Shift-JIS 0x95 0x5C the index goes from 0 to 2 and passes over the backslash value.
bool HasAtCharStart(std::string_view s, TCodePage cp, std::string_view chars) {
  for (std::size_t i = 0; i < s.size(); i += CharLength(cp, s, i))
    if (chars.find(s[i]) != std::string_view::npos) return true;
  return false;
}

void CheckFlags(const TPathParts& p, TCodePage cp) {
  Require(p.Has(pfDrive) == !p.Drive.IsEmpty() && p.Has(pfDirectory) == !p.Dir.IsEmpty() &&
              p.Has(pfFileName) == !p.Name.IsEmpty() && p.Has(pfExtension) == !p.Ext.IsEmpty(),
          "presence flags");
  Require(p.Has(pfWildcards) == (HasAtCharStart(p.Name.view(), cp, "*?") || HasAtCharStart(p.Ext.view(), cp, "*?")),
          "wildcard flag");
  Require(!HasAtCharStart(p.Name.view(), cp, "\\/") && !HasAtCharStart(p.Ext.view(), cp, "\\/"), "separators");
  // AnsiString counts from one, so Ext[1] is the dot itself, while substr(1) on the view counts
  // from zero and skips it.
  Require(p.Ext.IsEmpty() || (p.Ext[1] == '.' && !HasAtCharStart(p.Ext.view().substr(1), cp, ".")),
          "the extension is one dot and what follows it");
  Require(p.Drive.IsEmpty() || (p.Drive.Length() == 2 && p.Drive[2] == ':'), "drive");
}

// SplitPath takes no code page argument, so the page in force has to be set before the first
// split.
void Check(std::string_view path, TCodePage cp) {
  SetCodePage(cp);
  // The extra entry stands for the end of the path, which a part may also end on. Entry 0 is true
  // even for an empty path, so stepping back from kept stops there at the latest.
  std::vector<bool> boundary(path.size() + 1, false);
  for (std::size_t i = 0; i < path.size(); i += CharLength(cp, path, i)) boundary[i] = true;
  boundary[path.size()] = true;

  const TPathParts whole = SplitPath(AnsiString(path), TPathLimits::None);
  CheckFlags(whole, cp);
  Require((whole.Drive + whole.Dir + whole.Name + whole.Ext).view() == path, "parts join back");
  Require(!whole.Has(pfCut), "no cut without limits");

  const TPathParts cut = SplitPath(AnsiString(path), TPathLimits::Classic);
  CheckFlags(cut, cp);
  Require(cut.Dir.Length() <= 255 && cut.Name.Length() <= 255 && cut.Ext.Length() <= 255, "part limits");
  // The classic parts are the unlimited parts of the path cut to 260 bytes,
  // each cut in turn, and every cut falls on a character boundary.
  std::size_t kept = path.size() <= 260 ? path.size() : 260;
  while (!boundary[kept]) --kept;
  // The second condition finds cuts made to single parts. A slash, 253 letters, a three-byte
  // character and "/x" make 259 bytes, so kept is 259; but the directory is cut to 254 and the
  // name has 1, and 255 < 259.
  Require(cut.Has(pfCut) == (kept < path.size() || cut.Dir.Length() + cut.Name.Length() + cut.Ext.Length() <
                                                       static_cast<int>(kept) - cut.Drive.Length()),
          "cut flag");
  const TPathParts short_ = SplitPath(AnsiString(path.substr(0, kept)), TPathLimits::None);
  std::size_t offset = 0;
  // The parts stand in path order, so offset is where each one begins in the path.
  const AnsiString TPathParts::*parts[] = {&TPathParts::Drive, &TPathParts::Dir, &TPathParts::Name, &TPathParts::Ext};
  for (const auto part : parts) {
    const std::string& full = (short_.*part).str();
    const std::string& mine = (cut.*part).str();
    Require(full.compare(0, mine.size(), mine) == 0, "a classic part is a prefix of the unlimited one");
    Require(boundary[offset + mine.size()], "a cut ends on a character boundary");
    // Advances by the uncut length, because the next part begins after the whole of this one: a
    // directory of 258 bytes cut to 254 still puts the name at 258.
    offset += full.size();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  // The same bytes can divide differently in the two pages: 0x95 0x5C ends in a separator in UTF-8
  // but is one character in Shift-JIS.
  Check(path, cpUTF8);
  Check(path, cpShiftJIS);
  return 0;
}
