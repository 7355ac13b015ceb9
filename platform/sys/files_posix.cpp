/*
 * Offers Windows-style copy and delete calls on POSIX: success is a non-zero result, failure is 0
 * with a Windows error code left through SetLastError. A failed copy also hands its exception to
 * SetCopyFileError, which keeps the detail lost when several errno values fold into one Windows
 * code.
 */
#include <cerrno>

#include "classes/fileutil.h"
#include "classes/posixfile_posix.h"
#include "rtl/sysutils.h"
#include "sys/lasterror.h"
#include "sys/sys.h"

namespace sys {

namespace {

// Code 0, which a stream error may carry, falls to the default and becomes ERROR_GEN_FAILURE, so a
// failure is not reported as ERROR_SUCCESS.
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
    case ETXTBSY:
    case ErrorSameFile: return ERROR_SHARING_VIOLATION;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EIO: return ERROR_WRITE_FAULT;
    case ErrorNotRegularFile:
    case ErrorSymbolicLink: return static_cast<DWORD>(code);  // codes an application defines pass as they are
    default: return ERROR_GEN_FAILURE;
  }
}

BOOL Fail(DWORD code) {
  SetLastError(code);
  return 0;
}

}  // namespace

BOOL CopyFileA(const char* existingFileName, const char* newFileName, BOOL failIfExists) {
  if (!existingFileName || !*existingFileName || !newFileName || !*newFileName) {
    SetCopyFileError(std::make_exception_ptr(FileOpenError(existingFileName ? existingFileName : "", ENOENT)));
    return Fail(ERROR_FILE_NOT_FOUND);
  }
  // Only stream errors become a return value; other exceptions pass on to the caller.
  try {
    CopyFileSafely(existingFileName, TFileRole::UserFile, newFileName, TFileRole::OwnFile, failIfExists);
  } catch (const EStreamError& e) {
    SetCopyFileError(std::current_exception());
    return Fail(FromErrno(e.ErrorCode()));
  }
  SetLastError(ERROR_SUCCESS);
  return 1;
}

BOOL DeleteFileA(const char* fileName) {
  if (!fileName || !*fileName) return Fail(ERROR_FILE_NOT_FOUND);
  if (const int code = posixfile::Delete(fileName)) return Fail(FromErrno(code));
  // Unlike CopyFileA, this does not reset the last error on success.
  return 1;
}

}  // namespace sys
