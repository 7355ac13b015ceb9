#pragma once
// Internal to the platform layer on POSIX systems: the system's side of
// replacing a file (replacement.h). Every road to disk (the save, the
// backup, an undo copy, the registry file) goes through TReplacement, so
// that each follows the same rules:
//
// - New content goes to an anonymous file (O_TMPFILE) in the target's folder
//   and gets a name only when it is complete, so that a crash leaves nothing
//   behind. Where the file system refuses anonymous files, a hidden named
//   temporary file is used, locked while it is written; stale ones of ours
//   that no running save holds are removed by the next save in that folder.
// - The content is reserved before it is written (a full disk or a size limit
//   fails before the first byte), flushed, and renamed over the target; the
//   folder is flushed too.
// - A user's file (TFileRole::UserFile) is reached through a symbolic link,
//   keeps its mode, owner (where permitted) and group (where the user may set
//   it), and is refused when the user may not write it. Only where its folder
//   cannot take a new file, or the file has several hard links, is it
//   written in place.
// - A name of the program's own (TFileRole::OwnFile) is never read or written
//   through: whatever sits there, a link, a FIFO or a read-only file, is
//   replaced by the rename, and such a file is never written in place.
//
// Each call gives an error code (0 when it worked): an errno value or one of
// the file layer's own codes of rtl/sysutils.h.

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

#include "classes/file_posix.h"
#include "classes/replacement.h"

namespace osfile {

// Mode, owner and group that a replacement is to get.
struct TFileIdentity {
  mode_t Mode;
  uid_t Owner;
  gid_t Group;
};

// New content for one path, put in place by Commit. Destroying it without a
// successful Commit leaves the target as it was and no file behind. Its
// public members are those of the Windows side's TReplacement, on which
// TSafeFileWriter (replacement.cpp) stands.
class TReplacement {
public:
  TReplacement() = default;
  ~TReplacement();
  TReplacement(const TReplacement&) = delete;
  TReplacement& operator=(const TReplacement&) = delete;

  // Mode: the permission bits of the new file. By default a user's file
  // keeps its mode, owner and group (a new one gets 0666 less the umask),
  // and a file of ours gets 0600.
  int Open(const AnsiString& path, TFileRole role, std::optional<unsigned> mode);
  // For a copy of the file Source is open on: a file of ours takes after
  // that file (its mode without set-id bits, owner and group); a user's
  // file keeps its own identity, and a new one is the user's with that mode.
  int Open(const AnsiString& path, TFileRole role, const TFileReader::Impl& source);
  // Makes room for Size bytes; a size limit or a full disk shows here.
  int Reserve(std::size_t size);
  int Write(const void* data, std::size_t size);
  // Copies the rest of the file open on Fd, from its current position;
  // ReadFailed tells which side a failure came from.
  int WriteFrom(int fd, bool& readFailed);
  // Cuts the file to what was written and puts it on disk.
  int Flush();
  // Flushes and puts the content in place. With NoReplace an existing file
  // at the target stays and the call gives EEXIST.
  int Commit(bool noReplace = false);

  // Commit for content that must not replace a file other than the one its
  // caller expects: StillExpected is shown the file the new content
  // displaces, at its temporary name after the two names were swapped in
  // one step (renameat2 RENAME_EXCHANGE), or at the target's name just
  // before the rename where the file system cannot swap them. When it
  // answers false, the displaced file is put back, Refused is set and the
  // new content goes. A file written in place is committed as it is: its
  // caller looks before it writes.
  int CommitChecked(const TDisplacedCheck& stillExpected, bool& refused);

  bool InPlace() const noexcept { return FInPlace; }
  // The stamp of the file in place, after a successful Commit.
  const TFileStamp& Stamp() const noexcept { return FStamp; }
  // Where a failed commit left the new content: nowhere here, as it goes
  // with this object.
  AnsiString Leftover() const { return AnsiString(); }

private:
  // Identity: what the new file gets; by default as Open says.
  int OpenTarget(const std::string& path, TFileRole role, const std::optional<TFileIdentity>& identity);
  int OpenTemporary(const std::string& dir, const std::string& base);
  int OpenNamedTemporary(const std::string& dir, const std::string& base);
  // Gives the anonymous file a temporary name beside the target.
  int NameTemporary();
  // After the new content took the target's name: its stamp, the close,
  // the folder flushed.
  int Placed();
  // Gives the new file the mode (and where kept, owner and group) it is to have.
  int ApplyIdentity() const;
  int Give(const TFileIdentity& identity) const;

  std::string FTarget;  // the file really replaced (a user's link followed to its end)
  std::string FDir;
  std::string FTempName;  // the named temporary file; empty while anonymous
  THandle FFile;
  TFileIdentity FGive{};
  bool FKeepOwner = false;
  bool FAnonymous = false;
  bool FInPlace = false;
  off_t FOldSize = 0;  // of a file written in place
  off_t FWritten = 0;
  bool FFlushed = false;
  bool FDone = false;
  TFileStamp FStamp;
};

// Turns the use of anonymous temporary files off or on again; tests use it
// to take the road of file systems that have none.
void UseAnonymousFiles(bool use) noexcept;
// The same for the swap of two names in one step (RENAME_EXCHANGE), for
// the road of file systems that cannot swap.
void UseNameSwap(bool use) noexcept;

}  // namespace osfile
