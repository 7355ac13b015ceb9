#pragma once
// A file on disk: whose name it is, its stamp, and reading it.
//
// Only a regular file is read: it is opened without blocking, so that a FIFO
// cannot hang the program, and refused when it is a folder, a device or a
// pipe, or larger than the caller can take, before anything is read. The
// rules in detail are those of each system's side (file_posix.h,
// file_win32.h).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "classes/largebuffer.h"
#include "rtl/ansistring.h"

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
  // How long before the stamp was taken the file last changed (its content
  // or its status, a rename included), as the file system's clock tells;
  // the longest time when it cannot tell (a time after the stamp's: a
  // clock set back).
  std::chrono::nanoseconds QuietFor() const noexcept;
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

  // Each system's side (file_posix.h, file_win32.h).
  struct Impl;

private:
  friend class TSafeFileWriter;  // copies from the open file
  std::unique_ptr<Impl> FImpl;
};

// True when Path names a regular file (a link is followed to its target).
bool FileExists(const AnsiString& path) noexcept;

// True when Code, the system's reason why a file could not be opened, says
// that nothing is at its name (ENOENT; on Windows a file or folder not found).
bool IsNoSuchFile(int code) noexcept;
