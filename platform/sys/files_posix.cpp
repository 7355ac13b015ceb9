#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "classes/fileutil.h"
#include "rtl/sysutils.h"
#include "sys/lasterror.h"
#include "sys/sys.h"

namespace sys {

namespace {

DWORD FromErrno(int code) {
  switch (code) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EIO: return ERROR_WRITE_FAULT;
    default: return ERROR_GEN_FAILURE;
  }
}

BOOL Fail(DWORD code) {
  SetLastError(code);
  return 0;
}

struct Fd {
  int fd = -1;
  ~Fd() { if (fd >= 0) ::close(fd); }
};

}  // namespace

BOOL CopyFileA(const char* existingFileName, const char* newFileName, BOOL failIfExists) {
  if (!existingFileName || !*existingFileName || !newFileName || !*newFileName) return Fail(ERROR_FILE_NOT_FOUND);

  // O_NONBLOCK so that a FIFO given as the source cannot hang the program.
  Fd src{::open(existingFileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (src.fd < 0) return Fail(FromErrno(errno));
  struct stat from;
  if (::fstat(src.fd, &from) != 0) return Fail(FromErrno(errno));
  if (!S_ISREG(from.st_mode)) return Fail(ERROR_ACCESS_DENIED);

  struct stat to;
  const bool destExists = ::stat(newFileName, &to) == 0;
  if (destExists && to.st_dev == from.st_dev && to.st_ino == from.st_ino) return Fail(ERROR_SHARING_VIOLATION);
  if (destExists && failIfExists) return Fail(ERROR_FILE_EXISTS);
  if (destExists && S_ISDIR(to.st_mode)) return Fail(ERROR_ACCESS_DENIED);

  std::optional<TSafeFileWriter> writer;
  try {
    writer.emplace(AnsiString(newFileName), static_cast<unsigned>(from.st_mode & 0777));
    // Writing in place would destroy an earlier good copy if this one failed
    // half-way; refuse instead (the destination is left as it was).
    if (writer->InPlace()) return Fail(ERROR_ACCESS_DENIED);
    std::vector<char> buffer(std::size_t{1} << 16);
    for (;;) {
      const ssize_t n = ::read(src.fd, buffer.data(), buffer.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return Fail(ERROR_READ_FAULT);
      }
      if (n == 0) break;
      writer->Write(buffer.data(), static_cast<std::size_t>(n));
    }
    // The rename of the commit replaces; this narrows, but does not close,
    // the window in which another process could create the destination.
    if (failIfExists && ::access(newFileName, F_OK) == 0) return Fail(ERROR_FILE_EXISTS);
    writer->Commit();
  } catch (const EStreamError&) {
    const int code = errno;  // the failing call's reason; nothing since has touched errno
    writer.reset();
    return Fail(FromErrno(code));
  }
  return 1;
}

BOOL DeleteFileA(const char* fileName) {
  if (!fileName || !*fileName) return Fail(ERROR_FILE_NOT_FOUND);
  struct stat st;
  if (::lstat(fileName, &st) == 0 && S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (::unlink(fileName) != 0) return Fail(FromErrno(errno));
  return 1;
}

}  // namespace sys
