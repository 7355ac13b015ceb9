#pragma once
// Internal to the platform layer on Windows: the system's side of replacing
// a file (replacement.h), by the rules of the POSIX side
// (replacement_posix.h). Paths are UTF-16 here; each call gives a Win32
// error code (ERROR_SUCCESS when it worked) or one of the file layer's own
// codes (rtl/sysutils.h).

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

#include "classes/file_win32.h"
#include "classes/replacement.h"

namespace osfile {

// Replaces one file safely: new content goes to a temporary file created
// exclusively beside the target, is flushed, and is then put in place of the
// target. A user's file is replaced with ReplaceFileW (which keeps the old
// file's attributes and security), or MoveFileExW with write-through when
// there is no old file; a symbolic link to it is followed, and one with
// several hard links, or whose folder cannot hold the temporary file, is
// written in place instead. A file of the program's own is replaced by
// MoveFileExW whatever sits at its name (its read-only attribute is cleared
// first), and never written in place. Its public members are those of the
// POSIX side's TReplacement, on which TSafeFileWriter (replacement.cpp)
// stands.
class TReplacement {
public:
  TReplacement() = default;
  ~TReplacement();
  TReplacement(const TReplacement&) = delete;
  TReplacement& operator=(const TReplacement&) = delete;

  // Windows has no permission bits to carry over: an existing file keeps
  // its attributes and security through ReplaceFileW, so neither Mode nor
  // the source's identity is used.
  DWORD Open(const AnsiString& path, TFileRole role, std::optional<unsigned> mode);
  DWORD Open(const AnsiString& path, TFileRole role, const TFileReader::Impl& source);
  // Makes room for Size bytes before anything is written, so that a full
  // disk shows before the first old byte of a file written in place is
  // overwritten.
  DWORD Reserve(std::size_t size);
  DWORD Write(const void* data, std::size_t size);
  // Copies the rest of the file open on Source, from its current position;
  // ReadFailed tells which side a failure came from.
  DWORD WriteFrom(HANDLE source, bool& readFailed);
  // Cuts the file to what was written and puts it on disk.
  DWORD Flush();
  // Flushes, closes and puts the content in place; after a failure the
  // target holds its old content.
  // With NoReplace an existing target stays and the call fails.
  DWORD Commit(bool noReplace = false);

  // Commit for content that must not replace a file other than the one its
  // caller expects: StillExpected looks at the target by its name just
  // before the replacement, and at the file ReplaceFileW moved aside just
  // after it; when it answers false, Refused is set and the target keeps
  // (or gets back) that file. A file written in place is committed as it
  // is: its caller looks before it writes.
  DWORD CommitChecked(const TDisplacedCheck& stillExpected, bool& refused);

  bool InPlace() const noexcept { return FTemp.empty(); }
  // The stamp of the file in place, after a successful Commit. A replaced
  // file is looked at again by its name once it is there.
  const TFileStamp& Stamp() const noexcept { return FStamp; }
  // Set when a failed commit left the new content only in the temporary
  // file; it is then kept, and this is its path.
  AnsiString Leftover() const;

private:
  DWORD OpenTarget(const AnsiString& path, TFileRole role);
  // Puts the closed temporary file in place of the target.
  DWORD Replace(bool noReplace, const TDisplacedCheck* stillExpected = nullptr, bool* refused = nullptr);
  // The stamp of the file now at the target's name.
  void StampPlaced();
  DWORD CommitOwnFile(bool noReplace);

  TFileRole FRole = TFileRole::UserFile;
  std::wstring FTarget;
  std::wstring FTemp;
  std::wstring FLeftover;
  THandle FFile;
  unsigned long long FOldSize = 0;  // of a file written in place
  bool FFlushed = false;
  bool FDone = false;
  TFileStamp FStamp;
};

}  // namespace osfile
