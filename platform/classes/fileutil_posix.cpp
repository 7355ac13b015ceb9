#include "classes/fileutil.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "rtl/sysutils.h"

namespace {

// Closes a descriptor on scope exit unless released.
struct Fd {
  int fd = -1;
  ~Fd() { if (fd >= 0) ::close(fd); }
  int release() { int f = fd; fd = -1; return f; }
};

std::string DirName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a chain of symbolic links to the path that is really written.
std::string ResolveLinks(const std::string& path) {
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n <= 0) return current;
    target.resize(static_cast<std::size_t>(n));
    current = (target[0] == '/') ? target : DirName(current) + "/" + target;
  }
  return current;
}

void SyncDir(const std::string& dir) {
  Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd >= 0) ::fsync(d.fd);  // best effort: some file systems refuse it
}

}  // namespace

namespace {

template <class Buffer>
void ReadInto(const AnsiString& path, Buffer& out) {
  if (path.IsEmpty()) throw EFOpenError(FileOpenErrorText(path, ENOENT));
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) throw EFOpenError(FileOpenErrorText(path, errno));
  struct stat st;
  if (::fstat(f.fd, &st) != 0) throw EFOpenError(FileOpenErrorText(path, errno));
  if (S_ISDIR(st.st_mode)) throw EFOpenError(FileOpenErrorText(path, EISDIR));
  ::posix_fadvise(f.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  Buffer data;
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) >= data.max_size())
    throw EReadError(FileReadErrorText(path, EFBIG));
  std::size_t used = 0;
  try {
    // One byte more than the size, so that the end shows without a second
    // allocation; a file that is not regular, or grows, doubles the buffer.
    data.resize(S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 65536);
    for (;;) {
      if (used == data.size()) data.resize(data.size() * 2);
      const ssize_t n = ::read(f.fd, data.data() + used, data.size() - used);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw EReadError(FileReadErrorText(path, errno));
      }
      if (n == 0) break;
      used += static_cast<std::size_t>(n);
    }
  } catch (const std::bad_alloc&) {
    throw EReadError(FileReadErrorText(path, ENOMEM));
  } catch (const std::length_error&) {
    throw EReadError(FileReadErrorText(path, ENOMEM));
  }
  data.resize(used);
  out.swap(data);
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const AnsiString& path) {
  std::vector<uint8_t> data;
  ReadInto(path, data);
  return data;
}

void ReadWholeFile(const AnsiString& path, TByteBuffer& buffer) { ReadInto(path, buffer); }

struct TSafeFileWriter::Impl {
  AnsiString shownPath;  // as the caller named it, for messages
  std::string target;    // the file really replaced
  std::string temp;      // empty when writing in place
  int fd = -1;
  off_t oldSize = 0;     // of the target, when writing in place
  bool regular = true;   // false for a device or a pipe written in place
  off_t written = 0;
  bool committed = false;

  [[noreturn]] void Fail(int code) const { throw EWriteError(FileWriteErrorText(shownPath, code)); }
};

namespace {

// Reasons a folder cannot hold the temporary file while the target itself
// may still be writable.
bool NoRoomForTemp(int code) { return code == EACCES || code == EPERM || code == ENAMETOOLONG; }

}  // namespace

TSafeFileWriter::TSafeFileWriter(const AnsiString& path, std::optional<unsigned> mode)
    : FImpl(std::make_unique<Impl>()) {
  Impl& m = *FImpl;
  m.shownPath = path;
  if (path.IsEmpty()) throw EFCreateError(FileCreateErrorText(path, ENOENT));
  m.target = ResolveLinks(path.str());

  struct stat st;
  const bool exists = ::stat(m.target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) throw EFCreateError(FileCreateErrorText(path, errno));  // a link loop, no search access
  if (exists && S_ISDIR(st.st_mode)) throw EFCreateError(FileCreateErrorText(path, EISDIR));
  // A file the user may not write stays as it is, even where its folder
  // would let a new file take its place.
  if (exists && ::faccessat(AT_FDCWD, m.target.c_str(), W_OK, AT_EACCESS) != 0)
    throw EFCreateError(FileCreateErrorText(path, errno));
  unsigned fileMode;
  if (mode) {
    fileMode = *mode & 07777;
  } else if (exists) {
    fileMode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    fileMode = 0666 & ~mask;
  }

  const bool hardLinked = exists && S_ISREG(st.st_mode) && st.st_nlink > 1;
  if (!hardLinked && (!exists || S_ISREG(st.st_mode))) {
    std::string templ = DirName(m.target) + "/." + BaseName(m.target) + ".saveedit-tmp-XXXXXX";
    const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd >= 0) {
      m.fd = fd;
      m.temp = templ;
      // Owner first: changing it clears the set-id bits that the mode may hold.
      if (exists && ::fchown(fd, st.st_uid, st.st_gid) != 0) { /* not permitted: the file becomes ours */ }
      if (::fchmod(fd, fileMode) != 0) { /* keep mkstemp's 0600 rather than fail */ }
      return;
    }
    if (!exists || !NoRoomForTemp(errno)) throw EFCreateError(FileCreateErrorText(path, errno));
  }
  // Fallback: write the target itself. Nothing is truncated until all of
  // the new content has been written.
  m.fd = ::open(m.target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, fileMode);
  if (m.fd < 0) throw EFCreateError(FileCreateErrorText(path, errno));
  m.oldSize = st.st_size;
  m.regular = S_ISREG(st.st_mode);
}

TSafeFileWriter::~TSafeFileWriter() {
  if (!FImpl) return;
  if (FImpl->fd >= 0) ::close(FImpl->fd);
  if (!FImpl->committed && !FImpl->temp.empty()) ::unlink(FImpl->temp.c_str());
}

bool TSafeFileWriter::InPlace() const noexcept { return FImpl->temp.empty(); }

void TSafeFileWriter::Reserve(std::size_t size) {
  Impl& m = *FImpl;
  // Checked here rather than met in the middle of writing, where it would
  // also raise SIGXFSZ.
  struct rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
    m.Fail(EFBIG);
  if (size > static_cast<std::size_t>(std::numeric_limits<off_t>::max())) m.Fail(EFBIG);
  if (size == 0 || !m.regular) return;
#ifdef __linux__
  if (::fallocate(m.fd, 0, 0, static_cast<off_t>(size)) == 0) return;
  const int code = errno;
#else
  const int code = ::posix_fallocate(m.fd, 0, static_cast<off_t>(size));
  if (code == 0) return;
#endif
  if (code == EOPNOTSUPP || code == ENOSYS || code == EINVAL || code == EINTR) return;  // cannot reserve here
  // Extending the file may have happened before the failure; take it back.
  struct stat st;
  if (InPlace() && ::fstat(m.fd, &st) == 0 && st.st_size != m.oldSize) {
    if (::ftruncate(m.fd, m.oldSize) != 0) { /* the content is untouched; only the length is off */ }
  }
  m.Fail(code);
}

void TSafeFileWriter::Write(const void* data, std::size_t size) {
  Impl& m = *FImpl;
  // Large content goes out in pieces whose write-back starts at once, so that
  // the disk works while the rest is still being copied.
  constexpr std::size_t Piece = std::size_t{8} << 20;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(m.fd, p, size < Piece ? size : Piece);
    if (n < 0) {
      if (errno == EINTR) continue;
      m.Fail(errno);
    }
    if (n == 0) m.Fail(EIO);
#ifdef __linux__
    ::sync_file_range(m.fd, m.written, n, SYNC_FILE_RANGE_WRITE);
#endif
    m.written += n;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

void TSafeFileWriter::Commit() {
  Impl& m = *FImpl;
  // Cuts what a longer old content, or a larger reservation, left behind.
  if (m.regular && ::ftruncate(m.fd, m.written) != 0) m.Fail(errno);
  if (m.regular && ::fsync(m.fd) != 0) m.Fail(errno);
  const int fd = m.fd;
  m.fd = -1;
  if (::close(fd) != 0) m.Fail(errno);
  if (!InPlace() && ::rename(m.temp.c_str(), m.target.c_str()) != 0) m.Fail(errno);
  m.committed = true;
  if (!InPlace()) SyncDir(DirName(m.target));
}

void SafeWriteFile(const AnsiString& path, const void* data, std::size_t size) {
  TSafeFileWriter writer(path);
  writer.Reserve(size);
  writer.Write(data, size);
  writer.Commit();
}
