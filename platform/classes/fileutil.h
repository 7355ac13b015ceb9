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

// The whole content of a regular file. Raises EFOpenError when it cannot be
// opened (missing, no access, a folder, a FIFO or device), EReadError when
// it is larger than MaxSize (refused before reading) or reading fails.
std::vector<uint8_t> ReadWholeFile(const AnsiString& path, std::size_t maxSize = NoSizeLimit,
                                   TFileRole role = TFileRole::UserFile);
// The same into Buffer, which is left as it was when the read fails.
void ReadWholeFile(const AnsiString& path, TByteBuffer& buffer, std::size_t maxSize = NoSizeLimit,
                   TFileRole role = TFileRole::UserFile);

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
  ~TSafeFileWriter();
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  // Makes room for Size bytes before anything is written, so that a full
  // disk or a file-size limit shows here. Raises EWriteError.
  void Reserve(std::size_t size);
  // Raises EWriteError.
  void Write(const void* data, std::size_t size);
  // Flushes, closes and puts the new content in place. Raises EWriteError.
  void Commit();
  // The same, but only where nothing sits at the target's name yet: false
  // (and the target as it was, the new content gone) when something does.
  bool CommitNew();

  // True when the fallback of writing the target in place is in use.
  bool InPlace() const noexcept;

  struct Impl;

private:
  std::unique_ptr<Impl> FImpl;
};

// Replaces Path by the given bytes with a TSafeFileWriter.
void SafeWriteFile(const AnsiString& path, const void* data, std::size_t size, TFileRole role = TFileRole::UserFile);

// Copies From over To, each treated as its role says; the copy is made as a
// save is, so a copy that fails leaves To as it was. A file of the program's
// own gets the source's mode, owner and group (where permitted); a user's
// file keeps its own. With FailIfExists an existing To stays and the copy
// fails. Raises EFOpenError / EReadError for the source, EFCreateError /
// EWriteError for the destination.
void CopyFileSafely(const AnsiString& from, TFileRole fromRole, const AnsiString& to, TFileRole toRole,
                    bool failIfExists = false);

// Where a copy failed, as the platform's file primitives report it.
enum class TCopyStage { OpenSource, ReadSource, CreateTarget, WriteTarget };
struct TCopyResult {
  int Code = 0;  // 0 when the copy worked
  TCopyStage Stage = TCopyStage::OpenSource;
};
// Raises the exception for a failed copy (nothing when it worked): the
// source's errors name From, the destination's name To.
void RaiseCopyFailure(const AnsiString& from, const AnsiString& to, const TCopyResult& result);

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
// user, not a link to one; it gets mode 0700. Raises EFCreateError.
void MakePrivateFolder(const AnsiString& folder);

// One name in a folder, as it is there: links are not followed.
struct TFolderEntry {
  enum class TKind { File, Folder, Other };  // Other: a link, a FIFO, a device
  AnsiString Name;
  TKind Kind = TKind::Other;
  uint64_t Size = 0;  // of a file
};
// The names in Folder (without "." and ".."), at most MaxEntries of them, in
// no particular order; a missing folder has none. Folder itself must not be
// a link. Raises EFOpenError.
std::vector<TFolderEntry> ListFolder(const AnsiString& folder, std::size_t maxEntries);
// Removes Folder when it is empty; false when it is not, or cannot be.
bool RemoveEmptyFolder(const AnsiString& folder) noexcept;

// True when Path names a regular file (a link is followed to its target).
bool FileExists(const AnsiString& path) noexcept;

// The absolute path of Path with its links resolved, as far as the path
// exists: a file that does not exist keeps its name in its resolved folder.
// On Windows an existing file's path is spelt as the file system spells it.
AnsiString CanonicalPath(const AnsiString& path);

// Makes a file-size limit (ulimit -f) arrive as an error to report rather
// than as the signal that ends the process. Each program calls it first.
void IgnoreFileSizeSignal();
