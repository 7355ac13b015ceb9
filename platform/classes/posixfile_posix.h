#pragma once
// Internal to the platform layer on POSIX systems: the one place where files
// are opened, read, replaced and copied. ReadWholeFile, TFileReader,
// TSafeFileWriter, CopyFileSafely and sys::CopyFileA are all built on it, so
// that every road to disk (the save, the backup, an undo copy, the registry
// file) follows the same rules:
//
// - A file to read must be a regular file. It is opened without blocking, so
//   that a FIFO cannot hang the program, checked with fstat, and refused
//   (EISDIR, ErrorNotRegularFile) otherwise; its size comes from fstat and a
//   file larger than the caller can take is refused before anything is read.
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

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "classes/fileutil.h"

namespace posixfile {

// Owns a file descriptor and closes it on scope exit.
class Fd {
public:
  Fd() = default;
  explicit Fd(int fd) noexcept : FFd(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int Get() const noexcept { return FFd; }
  bool Valid() const noexcept { return FFd >= 0; }
  void Reset(int fd) noexcept;
  // Gives the descriptor up without closing it.
  int Release() noexcept;
  // Closes now; 0 or the errno of a failed close.
  int Close() noexcept;

private:
  int FFd = -1;
};

// Opens Path for reading: a regular file only. With TFileRole::OwnFile a
// symbolic link at Path is refused (ErrorSymbolicLink) rather than followed.
// St receives the file's status.
int OpenForRead(const std::string& path, TFileRole role, Fd& out, struct stat& st);

// Reads the whole file open on Fd, whose status is St, into Data (which is
// left as it was on failure). More than MaxSize bytes give EFBIG, before
// anything is read when the size shows it.
int ReadAll(int fd, const struct stat& st, std::size_t maxSize, TByteBuffer& data);

// The stamp of a file of that status, taken now.
TFileStamp StampOf(const struct stat& st);

// Mode, owner and group that a replacement is to get.
struct TFileIdentity {
  mode_t Mode;
  uid_t Owner;
  gid_t Group;
};

// New content for one path, put in place by Commit. Destroying it without a
// successful Commit leaves the target as it was and no file behind.
class TReplacement {
public:
  TReplacement() = default;
  ~TReplacement();
  TReplacement(const TReplacement&) = delete;
  TReplacement& operator=(const TReplacement&) = delete;

  // Identity: what the new file gets. By default a user's file keeps its own
  // (a new one gets 0666 less the umask), and a file of ours gets 0600.
  int Open(const std::string& path, TFileRole role, const std::optional<TFileIdentity>& identity = std::nullopt);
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

  bool InPlace() const noexcept { return FInPlace; }
  // The file really replaced (a user's link followed to its end).
  const std::string& Target() const noexcept { return FTarget; }
  // The stamp of the file in place, after a successful Commit.
  const TFileStamp& Stamp() const noexcept { return FStamp; }

private:
  int OpenTemporary(const std::string& dir, const std::string& base);
  int Give(const TFileIdentity& identity) const;

  std::string FTarget;
  std::string FDir;
  std::string FTempName;  // the named temporary file; empty while anonymous
  Fd FFile;
  bool FAnonymous = false;
  bool FInPlace = false;
  off_t FOldSize = 0;  // of a file written in place
  off_t FWritten = 0;
  bool FFlushed = false;
  bool FDone = false;
  TFileStamp FStamp;
};

// True when Path is a regular file, a link followed to its target.
bool IsRegularFile(const std::string& path) noexcept;

// Removes the file at Path (a link itself, not what it points to); a folder
// gives EISDIR and stays.
int Delete(const std::string& path);

// The program's state folder for this user (ProgramStateFolder), or "".
std::string StateFolder();

// Whether users other than this one (and root) could change what a folder
// of that status holds, by the rule ssh and tmux apply to their folders: an
// owner other than the user, or write permission for others or for a group
// that is not the user's alone. Own: the folder is one of the program's own,
// which must belong to the user; a folder above it may belong to root, and
// one whose sticky bit keeps every user to their own names (/tmp) may be
// open to all.
bool OthersMayChange(const struct stat& st, bool own);

// Creates a folder of the user's own (MakePrivateFolder): the folder or one
// above it that others could change gives ErrorNotPrivate. Without Create
// only an existing folder is checked (and made 0700); a missing one gives
// ENOENT. Refused, where given, names the folder that others could change.
int MakePrivateFolder(const std::string& folder, bool create = true, std::string* refused = nullptr);

// The names in Folder, never through a link (ListFolder): a link at Folder
// gives ErrorSymbolicLink, a missing folder ENOENT.
int ListFolder(const std::string& folder, std::size_t maxEntries, std::vector<TFolderEntry>& out);

// Removes an empty folder.
int RemoveFolder(const std::string& folder);

// The absolute path with links resolved (CanonicalPath).
std::string CanonicalPath(const std::string& path);

// Turns the use of anonymous temporary files off or on again; tests use it
// to take the road of file systems that have none.
void UseAnonymousFiles(bool use) noexcept;

}  // namespace posixfile
