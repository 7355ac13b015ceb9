#pragma once
// Replacing a file safely, and copying one the same way.
//
// The new content is written beside the target, reserved first so that a
// full disk or a size limit fails before anything changes, flushed to disk
// and then renamed over the target. At every moment the target holds either
// its old or its new content, and a crash leaves no file behind. What
// happens at the target's name depends on whose name it is (TFileRole). The
// rules in detail are those of each system's side (replacement_posix.h,
// replacement_win32.h).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "classes/file.h"
#include "rtl/ansistring.h"

// A writer that replaces Path when committed. Destroying it without Commit()
// leaves the target untouched and no temporary file behind.
class TSafeFileWriter {
public:
  // Opens the new content's file (or, in the fallback for a user's file, the
  // target itself). Raises EFCreateError naming the path and the system's
  // reason. Mode is the permission bits of the new file; by default a user's
  // file keeps its mode (a new one gets 0666 less the umask) and a file of
  // the program's own gets 0600.
  explicit TSafeFileWriter(const AnsiString& path, TFileRole role = TFileRole::UserFile,
                           std::optional<unsigned> mode = std::nullopt);
  // A copy of the file Source is open on: a file of the program's own gets
  // that file's mode (without set-id bits), owner and group, as far as
  // permitted; a user's file keeps its own, and a new one is the user's with
  // that mode.
  TSafeFileWriter(const AnsiString& path, TFileRole role, const TFileReader& source);
  ~TSafeFileWriter();
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  // Makes room for Size bytes before anything is written, so that a full
  // disk or a file-size limit shows here. Raises EWriteError.
  void Reserve(std::size_t size);
  // Raises EWriteError.
  void Write(const void* data, std::size_t size);
  // Writes the rest of Source's content, from its current position, in the
  // kernel where the system can. Raises EReadError naming Source's path or
  // EWriteError.
  void CopyFrom(TFileReader& source);
  // Puts the content written so far on disk, so that Commit has only to put
  // it in place. Raises EWriteError. Commit flushes by itself too.
  void Flush();
  // Flushes, closes and puts the new content in place. Raises EWriteError.
  void Commit();
  // Commit for content that must not replace a file other than the one its
  // caller expects at the target. StillExpected is shown the file the new
  // content displaces: where the system can swap two names in one step, the
  // file that sat at the target's name at that instant; elsewhere the file
  // at the name just before it is replaced. When it answers false (or the
  // file cannot be read), the displaced file stays or is put back under
  // the target's name, the new content goes, and the result is false. A
  // file written in place is committed as it is: look before writing it.
  // Raises EWriteError.
  bool CommitIf(const std::function<bool(TFileReader& displaced)>& stillExpected);
  // The same, but only where nothing sits at the target's name yet: false
  // (and the target as it was, the new content gone) when something does.
  bool CommitNew();

  // True when the fallback of writing the target in place is in use.
  bool InPlace() const noexcept;
  // The stamp of the file put in place, after a successful commit.
  const TFileStamp& Stamp() const noexcept;

  struct Impl;

private:
  std::unique_ptr<Impl> FImpl;
};

// Replaces Path by the given bytes with a TSafeFileWriter; the stamp of the
// file put in place.
TFileStamp SafeWriteFile(const AnsiString& path, const void* data, std::size_t size,
                         TFileRole role = TFileRole::UserFile);

// Copies From over To, each treated as its role says; the copy is made as a
// save is, so a copy that fails leaves To as it was. A file of the program's
// own gets the source's mode, owner and group (where permitted); a user's
// file keeps its own. With FailIfExists an existing To stays and the copy
// fails. A copy of a file onto itself (by any of its names) fails. Raises
// EFOpenError / EReadError for the source, EFCreateError / EWriteError for
// the destination.
void CopyFileSafely(const AnsiString& from, TFileRole fromRole, const AnsiString& to, TFileRole toRole,
                    bool failIfExists = false);

// The system's error code for a name that is already taken (EEXIST,
// ERROR_FILE_EXISTS).
int NameTakenCode() noexcept;

// Makes a file-size limit (ulimit -f) arrive as an error to report rather
// than as the signal that ends the process. Each program calls it first.
void IgnoreFileSizeSignal();

namespace osfile {

// For each system's side of CommitIf: whether the file the new content
// displaces is still the one its caller expects at the target.
using TDisplacedCheck = std::function<bool(TFileReader& displaced)>;
// The file at Path, opened as Role says, shown to StillExpected. A file
// that cannot be opened or read is not the one expected.
bool LooksAsExpected(const AnsiString& path, TFileRole role, const TDisplacedCheck& stillExpected);

}  // namespace osfile
