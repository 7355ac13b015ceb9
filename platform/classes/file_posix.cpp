/*
 * Opens, checks and reads regular files through POSIX calls. The helpers in osfile report failure
 * as a code, 0 meaning success, and the functions outside it turn that code into an exception that
 * names the path. ReadWholeFile and TFileReader both start with OpenForRead, which yields the
 * descriptor together with its fstat data. Type check, size and stamp all come from that data, so
 * they describe the file that was opened even if its name leads elsewhere a moment later.
 */
#include "classes/file_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "rtl/sysutils.h"

namespace osfile {

// Takes ownership of fd, which must not be the descriptor already held: that one is closed first.
void THandle::Reset(int fd) noexcept {
  Close();
  FFd = fd;
}

int THandle::Close() noexcept {
  if (FFd < 0) return 0;
  const int fd = FFd;
  // Forgotten before the close, so that a second Close or the destructor cannot close a number the
  // system has since given to another file.
  FFd = -1;
  return ::close(fd) == 0 ? 0 : errno;
}

int THandle::Release() noexcept {
  const int fd = FFd;
  FFd = -1;
  return fd;
}

int OpenForRead(const std::string& path, TFileRole role, THandle& out, struct stat& st) {
  if (path.empty()) return ENOENT;
  // The type is known only after the open, so the flags must suit whatever is there: O_NONBLOCK
  // keeps a FIFO without a writer from blocking, O_NOCTTY keeps a terminal from becoming the
  // controlling one.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (role == TFileRole::OwnFile) flags |= O_NOFOLLOW;
  THandle f(::open(path.c_str(), flags));
  if (!f.Valid()) {
    const int code = errno;
    // O_NOFOLLOW says ELOOP for a link; a real loop shows as ELOOP too, but
    // only when links are followed.
    if (code == ELOOP && role == TFileRole::OwnFile) return ErrorSymbolicLink;
    return code;
  }
  if (::fstat(f.Get(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return ErrorNotRegularFile;
  // Reads of a regular file never block; plain blocking reads are simpler.
  const int fl = ::fcntl(f.Get(), F_GETFL);
  if (fl >= 0) ::fcntl(f.Get(), F_SETFL, fl & ~O_NONBLOCK);
  // Handed over only once all checks have passed; on the earlier returns out keeps what it held.
  out.Reset(f.Release());
  return 0;
}

int ReadAll(int fd, const struct stat& st, std::size_t maxSize, TByteBuffer& out) {
  // Compared in 64 bits before the cast below, so a huge size cannot wrap to a small one.
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxSize) return EFBIG;
  const auto size = static_cast<std::size_t>(st.st_size);
  TByteBuffer data;
  try {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Straight into a buffer of the file's size; a file that grows while it
    // is read goes on into a larger one, up to MaxSize.
    data.resize(size);
    std::size_t used = 0;
    for (;;) {
      // The buffer is full, which is normally the end of the file. One byte read aside finds out
      // without enlarging the buffer for nothing.
      if (used == data.size()) {
        char probe;
        const ssize_t n = ::read(fd, &probe, 1);
        if (n < 0) {
          if (errno == EINTR) continue;
          return errno;
        }
        if (n == 0) break;
        if (used >= maxSize) return EFBIG;
        // About doubles the buffer, by at least 64 KiB, but never past maxSize: used 100000 with
        // no limit gives 200001, used 100 with a maxSize of 1000 gives 1000. As used is below
        // maxSize here, the subtraction cannot wrap.
        data.resize(used + 1 + std::min(maxSize - used - 1, std::max<std::size_t>(used, 65536)));
        data[used++] = static_cast<uint8_t>(probe);
        continue;
      }
      const ssize_t n = ::read(fd, data.data() + used, data.size() - used);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) break;
      used += static_cast<std::size_t>(n);
    }
    // Cuts off what was not filled, as when the file shrank during the read.
    data.resize(used);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  } catch (const std::length_error&) {
    return ENOMEM;
  }
  out.swap(data);
  return 0;
}

TFileTime TimeOf(const struct timespec& t) { return {static_cast<int64_t>(t.tv_sec), static_cast<int32_t>(t.tv_nsec)}; }

TFileStamp StampOf(const struct stat& st) {
  TFileStamp stamp;
  stamp.Volume = static_cast<uint64_t>(st.st_dev);
  stamp.Index = static_cast<uint64_t>(st.st_ino);
  stamp.Size = static_cast<int64_t>(st.st_size);
  stamp.Modified = TimeOf(st.st_mtim);
  stamp.Changed = TimeOf(st.st_ctim);
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  // The wall clock, since Blurred and QuietFor subtract the file's own times from it.
  stamp.TakenAt = TimeOf(now);
  return stamp;
}

}  // namespace osfile

void ReadWholeFile(const AnsiString& path, TByteBuffer& out, std::size_t maxSize, TFileRole role, TFileStamp* stamp) {
  osfile::THandle file;
  struct stat st;
  if (const int code = osfile::OpenForRead(path.str(), role, file, st)) throw FileOpenError(path, code);
  // Made before the content is read, so that a write during the read can show as a difference from
  // a later stamp.
  const TFileStamp taken = osfile::StampOf(st);
  TByteBuffer data;
  if (const int code = osfile::ReadAll(file.Get(), st, maxSize, data)) {
    if (code == EFBIG) throw EReadError(FileTooLargeText(path, maxSize), code, path);
    throw FileReadError(path, code);
  }
  out.swap(data);
  if (stamp) *stamp = taken;
}

TFileReader::TFileReader(const AnsiString& path, TFileRole role) : FImpl(std::make_unique<Impl>()) {
  FImpl->path = path;
  if (const int code = osfile::OpenForRead(path.str(), role, FImpl->file, FImpl->st)) throw FileOpenError(path, code);
  FImpl->stamp = osfile::StampOf(FImpl->st);
}

TFileReader::~TFileReader() = default;

const AnsiString& TFileReader::Path() const noexcept { return FImpl->path; }

const TFileStamp& TFileReader::Stamp() const noexcept { return FImpl->stamp; }

std::size_t TFileReader::Read(void* data, std::size_t size) {
  // Only an interrupted call is repeated. A count below size is passed on as it is; ReadFull does
  // the collecting.
  for (;;) {
    const ssize_t n = ::read(FImpl->file.Get(), data, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw FileReadError(FImpl->path, errno);
  }
}

void TFileReader::Rewind() {
  if (::lseek(FImpl->file.Get(), 0, SEEK_SET) != 0) throw FileReadError(FImpl->path, errno);
}

TNameHolds TFileReader::WhatIsAt(const AnsiString& path, TFileRole role) const {
  struct stat st;
  // lstat looks at a link itself, so for an OwnFile a link to the open file counts as another
  // file.
  const int found = role == TFileRole::UserFile ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (found != 0) return TNameHolds::Nothing;
  const TFileStamp& source = Stamp();
  // Only device and inode count: a file rewritten in place since it was opened is still the same
  // file here, unlike in SameAs.
  const bool same = static_cast<uint64_t>(st.st_dev) == source.Volume && static_cast<uint64_t>(st.st_ino) == source.Index;
  return same ? TNameHolds::SameFile : TNameHolds::OtherFile;
}

bool FileExists(const AnsiString& path) noexcept {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsNoSuchFile(int code) noexcept { return code == ENOENT; }
