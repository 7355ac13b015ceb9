#include "classes/fileutil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const std::size_t chunk = size < (std::size_t{1} << 30) ? size : (std::size_t{1} << 30);
    const ssize_t n = ::write(fd, p, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) { errno = EIO; return false; }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void SyncDir(const std::string& dir) {
  Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd >= 0) ::fsync(d.fd);  // best effort: some file systems refuse it
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const AnsiString& path) {
  if (path.IsEmpty()) throw EFOpenError(FileOpenErrorText(path, ENOENT));
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) throw EFOpenError(FileOpenErrorText(path, errno));
  struct stat st;
  if (::fstat(f.fd, &st) != 0) throw EFOpenError(FileOpenErrorText(path, errno));
  if (S_ISDIR(st.st_mode)) throw EFOpenError(FileOpenErrorText(path, EISDIR));

  std::vector<uint8_t> data;
  std::size_t used = 0;
  try {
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
  }
  data.resize(used);
  return data;
}

struct TSafeFileWriter::Impl {
  AnsiString shownPath;  // as the caller named it, for messages
  std::string target;    // the file really replaced
  std::string temp;      // empty when writing in place
  int fd = -1;
  bool committed = false;
};

TSafeFileWriter::TSafeFileWriter(const AnsiString& path, std::optional<unsigned> mode)
    : FImpl(std::make_unique<Impl>()) {
  Impl& m = *FImpl;
  m.shownPath = path;
  if (path.IsEmpty()) throw EFCreateError(FileCreateErrorText(path, ENOENT));
  m.target = ResolveLinks(path.str());

  struct stat st;
  const bool exists = ::stat(m.target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) throw EFCreateError(FileCreateErrorText(path, EISDIR));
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
      if (::fchmod(fd, fileMode) != 0) { /* keep mkstemp's 0600 rather than fail */ }
      if (exists) {
        // Keep the owner where we may (root saving a player's file).
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) { /* not permitted: keep ours */ }
      }
      return;
    }
    if (!exists) throw EFCreateError(FileCreateErrorText(path, errno));
  }
  // Fallback: write the target itself. Nothing is truncated until all of
  // the new content has been written.
  m.fd = ::open(m.target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, fileMode);
  if (m.fd < 0) throw EFCreateError(FileCreateErrorText(path, errno));
}

TSafeFileWriter::~TSafeFileWriter() {
  if (!FImpl) return;
  if (FImpl->fd >= 0) ::close(FImpl->fd);
  if (!FImpl->committed && !FImpl->temp.empty()) ::unlink(FImpl->temp.c_str());
}

bool TSafeFileWriter::InPlace() const noexcept { return FImpl->temp.empty(); }

void TSafeFileWriter::Write(const void* data, std::size_t size) {
  if (!WriteAll(FImpl->fd, data, size)) throw EWriteError(FileWriteErrorText(FImpl->shownPath, errno));
}

void TSafeFileWriter::Commit() {
  Impl& m = *FImpl;
  const auto fail = [&](int code) { throw EWriteError(FileWriteErrorText(m.shownPath, code)); };
  if (InPlace()) {
    const off_t end = ::lseek(m.fd, 0, SEEK_CUR);
    if (end < 0 || ::ftruncate(m.fd, end) != 0) fail(errno);
  }
  if (::fsync(m.fd) != 0) fail(errno);
  const int fd = m.fd;
  m.fd = -1;
  if (::close(fd) != 0) fail(errno);
  if (!InPlace()) {
    if (::rename(m.temp.c_str(), m.target.c_str()) != 0) fail(errno);
  }
  m.committed = true;
  SyncDir(DirName(m.target));
}

void SafeWriteFile(const AnsiString& path, const void* data, std::size_t size) {
  TSafeFileWriter writer(path);
  writer.Write(data, size);
  writer.Commit();
}
