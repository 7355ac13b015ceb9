#pragma once
// A lock that the writers of one file take on the file itself: an exclusive
// lock of one byte far beyond the end of any content the file can have
// (FileLockOffset), so that no reader or writer of the content ever meets
// it. Being on the file, not on a name, it is shared by every name of the
// file (links, hard links, bind mounts, ".."; on Windows every spelling of
// the name), by every environment of the user, and, where Wine carries the
// Windows lock over to the host's, by the Windows build beside native
// programs. Nothing is made on disk for it, and it goes with the process
// that holds it, so a crash never leaves it taken.
//
// On POSIX it is an open file description lock (F_OFD_SETLK), which no other
// descriptor of the same process can lose, as a classic record lock would be
// lost on closing any descriptor of the file; on Windows LockFileEx on a
// handle that shares reading, writing and deleting, so that it keeps nobody
// from the file: the game, or a rename over it, goes on.
//
// Only processes that ask for the lock wait for it; it is advisory.

#include <chrono>
#include <cstdint>
#include <memory>

#include "rtl/ansistring.h"

// Where the lock lies: at 4 GiB, twice the largest file the image takes.
constexpr uint64_t FileLockOffset = uint64_t{1} << 32;

class TFileLock {
public:
  enum class TResult {
    Taken,
    Busy,         // another holder kept it for the whole wait
    Missing,      // nothing at the name (or a link that leads nowhere)
    Unavailable,  // the file cannot be opened for it, or its file system gives no lock (ErrorCode)
  };

  TFileLock();
  ~TFileLock();  // lets it go
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  // Takes the lock of the file Path leads to (a link followed), waiting at
  // most Wait while another process holds it. Once it is held, Path must
  // still lead to the locked file: when another writer has put a new file
  // in its place meanwhile, the old one is let go and the new one's lock is
  // taken, within the same wait. While this object holds the lock of the
  // file Path leads to, Taken comes at once.
  TResult Acquire(const AnsiString& path, std::chrono::milliseconds wait);
  void Release() noexcept;
  bool Held() const noexcept;

  // The locked file, as TFileStamp names a file (Volume, Index); 0 when no
  // lock is held.
  uint64_t Volume() const noexcept { return FVolume; }
  uint64_t Index() const noexcept { return FIndex; }

  // After Unavailable: the system's error code.
  int ErrorCode() const noexcept { return FErrorCode; }

  struct Impl;

private:
  std::unique_ptr<Impl> FImpl;
  uint64_t FVolume = 0;
  uint64_t FIndex = 0;
  int FErrorCode = 0;
};
