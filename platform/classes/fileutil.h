#pragma once
// Whole-file reading, safe replacement and copying of files.
//
// A file is replaced safely: the new content is written beside the target,
// reserved first so that a full disk or a size limit fails before anything
// changes, flushed to disk and then renamed over the target. At every moment
// the target holds either its old or its new content, and a crash leaves no
// file behind. What happens at the target's name depends on whose name it
// is (TFileRole). The rules in detail are those of the platform's file
// primitives (posixfile_posix.h, winfile_win32.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "rtl/ansistring.h"

// Memory for a large buffer of bytes, in pages the system can map in large
// pieces (transparent huge pages on Linux): a buffer of a few hundred
// megabytes filled from a file then costs a few hundred page faults rather
// than tens of thousands. Raises std::bad_alloc.
void* AllocateLargeBuffer(std::size_t size);
void FreeLargeBuffer(void* p, std::size_t size) noexcept;
constexpr std::size_t LargeBufferSize = std::size_t{8} << 20;

// An allocator whose vectors leave the bytes they grow by unset: a buffer that
// is filled right away (a file read into memory) need not be zeroed first.
// Large buffers come from AllocateLargeBuffer.
template <class T>
struct TNoInitAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind { using other = TNoInitAllocator<U>; };
  TNoInitAllocator() noexcept = default;
  template <class U>
  TNoInitAllocator(const TNoInitAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    if (n * sizeof(T) >= LargeBufferSize) return static_cast<T*>(AllocateLargeBuffer(n * sizeof(T)));
    return std::allocator<T>::allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) >= LargeBufferSize) return FreeLargeBuffer(p, n * sizeof(T));
    std::allocator<T>::deallocate(p, n);
  }
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) { ::new (static_cast<void*>(p)) U; }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) { ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...); }
};
using TByteBuffer = std::vector<uint8_t, TNoInitAllocator<uint8_t>>;

// Whose name a path is.
enum class TFileRole {
  // A file the user named, the save file: a symbolic link is followed and its
  // target read or replaced (the link stays); the file keeps its mode, owner
  // and group; a file the user may not write is refused.
  UserFile,
  // A name the program derives itself (a backup, an undo copy, the registry
  // file): never read or written through a link; whatever sits there (a link,
  // a FIFO, a read-only file) is replaced by renaming a new file over it.
  OwnFile,
};

constexpr std::size_t NoSizeLimit = static_cast<std::size_t>(-1);

// A moment as the file system records it: seconds since 1970-01-01 UTC and
// the nanoseconds within the second (in steps of 100 on Windows).
struct TFileTime {
  int64_t Seconds = 0;
  int32_t Nanoseconds = 0;
  bool operator==(const TFileTime&) const = default;
  // Milliseconds since 1970, held to what an int64_t can take.
  int64_t Millis() const noexcept;
};

// Which file a name led to and how it stood when it was opened, as far as
// the file system tells without reading it. A file replaced by another (a
// rename over it), resized or rewritten since shows a different stamp,
// except for a rewrite of the same size within the same step of the file
// system's clock: Blurred() tells when that cannot be ruled out.
struct TFileStamp {
  uint64_t Volume = 0;  // the device; on Windows the volume's serial number
  uint64_t Index = 0;   // the inode; on Windows the file index
  int64_t Size = -1;    // -1: no stamp
  TFileTime Modified;   // last write of the content
  TFileTime Changed;    // last change of the content or the file's status (ctime); on Windows ChangeTime
  TFileTime TakenAt;    // when the stamp was taken, by the system clock

  bool Valid() const noexcept { return Size >= 0; }
  // The same file, unchanged as far as the two stamps tell.
  bool SameAs(const TFileStamp& other) const noexcept;
  // True when a write could have followed the stamp within the same step of
  // the file system's clock, leaving the stamp as it was: the last write lay
  // less than a step before the stamp was taken (or after it: a clock set
  // back). Only the content tells then.
  bool Blurred() const noexcept;
};

// The whole content of a regular file. Raises EFOpenError when it cannot be
// opened (missing, no access, a folder, a FIFO or device), EReadError when
// it is larger than MaxSize (refused before reading) or reading fails.
std::vector<uint8_t> ReadWholeFile(const AnsiString& path, std::size_t maxSize = NoSizeLimit,
                                   TFileRole role = TFileRole::UserFile);
// The same into Buffer, which is left as it was when the read fails. Stamp,
// where given, receives the file's stamp, taken from the descriptor the
// content was read from before the first byte was read.
void ReadWholeFile(const AnsiString& path, TByteBuffer& buffer, std::size_t maxSize = NoSizeLimit,
                   TFileRole role = TFileRole::UserFile, TFileStamp* stamp = nullptr);

// What sits at a name, seen from a file open for reading.
enum class TNameHolds { Nothing, SameFile, OtherFile };

// A regular file open for reading in pieces, by ReadWholeFile's rules.
class TFileReader {
public:
  // Raises EFOpenError naming Path.
  explicit TFileReader(const AnsiString& path, TFileRole role = TFileRole::UserFile);
  ~TFileReader();
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;

  const AnsiString& Path() const noexcept;
  // Taken from the open descriptor when it was opened.
  const TFileStamp& Stamp() const noexcept;
  // Reads up to Size bytes from the current position; 0 at the end. Raises
  // EReadError naming Path.
  std::size_t Read(void* data, std::size_t size);
  // Reads Size bytes, or up to the end if that comes first; the count read.
  std::size_t ReadFull(void* data, std::size_t size);
  // Back to the first byte. Raises EReadError.
  void Rewind();
  // What sits at Path, reached as its role says (a user's link followed, a
  // name of ours taken as it is): nothing, this very file, or another.
  TNameHolds WhatIsAt(const AnsiString& path, TFileRole role) const;

  struct Impl;

private:
  friend class TSafeFileWriter;
  std::unique_ptr<Impl> FImpl;
};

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
// fails. Raises EFOpenError / EReadError for the source, EFCreateError /
// EWriteError for the destination.
void CopyFileSafely(const AnsiString& from, TFileRole fromRole, const AnsiString& to, TFileRole toRole,
                    bool failIfExists = false);

// The system's error code for a name that is already taken (EEXIST,
// ERROR_FILE_EXISTS).
int NameTakenCode() noexcept;

// The folder separator of the system.
#ifdef _WIN32
constexpr char PathDelim = '\\';
#else
constexpr char PathDelim = '/';
#endif

// The user's folder for the program's own state, named after the program
// (rtl/programname.h): $XDG_STATE_HOME/<name> where the variable holds an
// absolute path, else ~/.local/state/<name>; on Windows
// %LOCALAPPDATA%\<name>, asking the system for the folder where the
// variable is not an absolute path. "" when the user has no such folder (no
// home).
AnsiString ProgramStateFolder();

// Creates Folder, with the missing folders above it, as a folder of the
// user's own (mode 0700). An existing Folder must be a real folder of this
// user, not a link to one; it gets mode 0700. On POSIX neither it nor a
// folder above it may be one that another user could change
// (ErrorNotPrivate, naming that folder): another owner, or write
// permission for others or for a group that is not the user's alone, where
// a folder above may belong to root and may be open to all with its sticky
// bit. Raises EFCreateError.
void MakePrivateFolder(const AnsiString& folder);

// One name in a folder, as it is there: links are not followed.
struct TFolderEntry {
  enum class TKind { File, Folder, Other };  // Other: a link, a FIFO, a device
  AnsiString Name;
  TKind Kind = TKind::Other;
  uint64_t Size = 0;      // of a file
  int64_t Modified = 0;   // of a file: its last write, milliseconds since 1970
};
// The names in Folder (without "." and ".."), at most MaxEntries of them, in
// no particular order; a missing folder has none. Folder itself must not be
// a link. Raises EFOpenError.
std::vector<TFolderEntry> ListFolder(const AnsiString& folder, std::size_t maxEntries);
// Removes Folder when it is empty; false when it is not, or cannot be.
bool RemoveEmptyFolder(const AnsiString& folder) noexcept;

// True when Path names a regular file (a link is followed to its target).
bool FileExists(const AnsiString& path) noexcept;

// 16 hex digits of a hash of Text (a resolved path, say): a name for what
// belongs to one file that does not spell out the file's path.
AnsiString PathKey(const AnsiString& text);

// The absolute path of Path with its links resolved, as far as the path
// exists: a file that does not exist keeps its name in its resolved folder.
// On Windows an existing file's path is spelt as the file system spells it.
AnsiString CanonicalPath(const AnsiString& path);

// Makes a file-size limit (ulimit -f) arrive as an error to report rather
// than as the signal that ends the process. Each program calls it first.
void IgnoreFileSizeSignal();
