#pragma once
// The path splitter: drive, directory, file name and extension of a path,
// with flags saying which parts are present and whether the file name or the
// extension holds a wildcard.
//
// Rules: the path is cut to 260 bytes; the drive is the first two bytes when
// the second is a colon (whatever the first is; a colon elsewhere is an
// ordinary character); the directory runs up to and including the last
// backslash or forward slash; the extension is the last "." of the final
// component and what follows it; the file name is the rest of the final
// component, except that a final component of "." or ".." belongs to the
// directory; each part is cut to 255 bytes (the drive is 2 at most).
// A multi-byte character of the code page in force (rtl/codepage.h) is never
// split, by the cuts or by a separator test: a Shift-JIS trail byte equal to
// the backslash is no separator.

#include "rtl/ansistring.h"

enum TPathFlag : unsigned {
  pfWildcards = 0x01,  // "*" or "?" in the file name or the extension
  pfExtension = 0x02,
  pfFileName = 0x04,
  pfDirectory = 0x08,
  pfDrive = 0x10,
  pfCut = 0x100,  // the path or one of its parts was longer than its limit
};

enum class TPathLimits {
  Classic,  // the 260- and 255-byte cuts
  None,     // no cut: the parts always join back to the whole path
};

struct TPathParts {
  AnsiString Drive;
  AnsiString Dir;
  AnsiString Name;
  AnsiString Ext;
  unsigned Flags = 0;

  bool Has(TPathFlag flag) const noexcept { return (Flags & flag) != 0; }
};

TPathParts SplitPath(const AnsiString& path, TPathLimits limits = TPathLimits::Classic);
