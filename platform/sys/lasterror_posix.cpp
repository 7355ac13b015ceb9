#include "sys/lasterror.h"

#include <cerrno>

#include "rtl/sysutils.h"

namespace sys {

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case ErrorNotPrivate:  // a run folder that is not the user's alone
    case ELOOP: return ERROR_ACCESS_DENIED;  // a link where a file of ours should be
    default: return ERROR_GEN_FAILURE;
  }
}

}  // namespace sys
