#pragma once
// Internal to the platform layer on POSIX systems: the system's side of
// reading a file (file.h). Every file the layer reads is opened here, by the
// same rules: it must be a regular file; it is opened without blocking, so
// that a FIFO cannot hang the program, checked with fstat, and refused
// (EISDIR, ErrorNotRegularFile) otherwise; its size comes from fstat and a
// file larger than the caller can take is refused before anything is read.
// A name of the program's own (TFileRole::OwnFile) is never read through a
// link.
//
// Each call gives an error code (0 when it worked): an errno value or one of
// the file layer's own codes of rtl/sysutils.h.

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "classes/file.h"

namespace osfile {

// An errno value as the file layer's exceptions carry it: itself (the
// Windows side's Code converts a Win32 code).
inline int Code(int code) { return code; }

// Owns a file descriptor and closes it on scope exit.
class THandle {
public:
  THandle() = default;
  explicit THandle(int fd) noexcept : FFd(fd) {}
  ~THandle() { Close(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;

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
int OpenForRead(const std::string& path, TFileRole role, THandle& out, struct stat& st);

// Reads the whole file open on Fd, whose status is St, into Data (which is
// left as it was on failure). More than MaxSize bytes give EFBIG, before
// anything is read when the size shows it.
int ReadAll(int fd, const struct stat& st, std::size_t maxSize, TByteBuffer& data);

// A time of the file system as seconds and nanoseconds since 1970.
TFileTime TimeOf(const struct timespec& t);
// The stamp of a file of that status, taken now.
TFileStamp StampOf(const struct stat& st);

}  // namespace osfile

struct TFileReader::Impl {
  AnsiString path;
  osfile::THandle file;
  struct stat st;
  TFileStamp stamp;
};
