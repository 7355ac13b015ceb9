/*
 * Splits a path into drive, directory, name and extension, and sets a flag for each part found.
 * The parts are views into the path until they are copied at the end. Classic limits first cut the
 * whole path, then each part but the drive, at character boundaries.
 */
#include "rtl/pathsplit.h"

#include <string_view>

#include "rtl/codepage.h"

namespace {

constexpr std::size_t kMaxPath = 260;
constexpr std::size_t kMaxPart = 255;

bool HasWildcard(std::string_view part, TCodePage cp) {
  for (std::size_t i = 0; i < part.size(); i += CharLength(cp, part, i))
    if (part[i] == '*' || part[i] == '?') return true;
  return false;
}

}  // namespace

TPathParts SplitPath(const AnsiString& path, TPathLimits limits) {
  const bool cut = limits == TPathLimits::Classic;
  const TCodePage cp = CodePage();
  TPathParts parts;

  std::string_view rest = path.view();
  if (cut && rest.size() > kMaxPath) {
    rest = rest.substr(0, CharBoundary(rest, kMaxPath));
    parts.Flags |= pfCut;
  }

  std::string_view drive;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = rest.substr(0, 2);
    rest.remove_prefix(2);
  }

  // Only bytes that start a character can be separators or dots.
  std::size_t dirEnd = 0;  // just after the last separator
  // Stepping by character keeps a Shift-JIS trail byte 0x5C from being taken for a separator.
  for (std::size_t i = 0; i < rest.size(); i += CharLength(cp, rest, i))
    if (rest[i] == '\\' || rest[i] == '/') dirEnd = i + 1;
  std::string_view dir = rest.substr(0, dirEnd);
  std::string_view last = rest.substr(dirEnd);

  std::string_view name, ext;
  // "a/.." is all directory: Dir is "a/.." and Name and Ext stay empty.
  if (last == "." || last == "..") {
    dir = rest;
  } else {
    // The last dot starts the extension: "a.tar.gz" gives "a.tar" and ".gz", while ".profile"
    // gives an empty name and the extension ".profile".
    std::size_t dot = std::string_view::npos;
    for (std::size_t i = 0; i < last.size(); i += CharLength(cp, last, i))
      if (last[i] == '.') dot = i;
    name = last.substr(0, dot == std::string_view::npos ? last.size() : dot);
    if (dot != std::string_view::npos) ext = last.substr(dot);
  }

  // Returns the part shortened if need be and records the cut in Flags.
  const auto limit = [&](std::string_view part) {
    if (!cut || part.size() <= kMaxPart) return part;
    parts.Flags |= pfCut;
    return part.substr(0, CharBoundary(part, kMaxPart));
  };
  dir = limit(dir);
  name = limit(name);
  ext = limit(ext);

  parts.Drive = AnsiString(drive);
  parts.Dir = AnsiString(dir);
  parts.Name = AnsiString(name);
  parts.Ext = AnsiString(ext);
  // Set after the cutting, so the flags describe the parts as stored.
  if (!drive.empty()) parts.Flags |= pfDrive;
  if (!dir.empty()) parts.Flags |= pfDirectory;
  if (!name.empty()) parts.Flags |= pfFileName;
  if (!ext.empty()) parts.Flags |= pfExtension;
  if (HasWildcard(name, cp) || HasWildcard(ext, cp)) parts.Flags |= pfWildcards;
  return parts;
}
