#include <windows.h>

#include "classes/fileutil.h"
#include "classes/winfile_win32.h"
#include "rtl/sysutils.h"
#include "rtl/unicode.h"
#include "sys/lasterror.h"
#include "sys/sys.h"

namespace sys {

// The copy goes through a temporary file, as a save does, so that a copy
// failing part-way never leaves a half-written file in place of a whole one;
// the destination, a name of ours, is replaced whatever sits there. A new
// destination gets plain attributes (a read-only source must not give a
// backup that the next backup cannot replace).
BOOL CopyFileA(const char* existingFileName, const char* newFileName, BOOL failIfExists) {
  if (!existingFileName || !newFileName || !*existingFileName || !*newFileName) {
    SetCopyFileError(
        std::make_exception_ptr(FileOpenError(existingFileName ? existingFileName : "", ERROR_FILE_NOT_FOUND)));
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  try {
    CopyFileSafely(existingFileName, TFileRole::UserFile, newFileName, TFileRole::OwnFile, failIfExists != FALSE);
  } catch (const EStreamError& e) {
    SetCopyFileError(std::current_exception());
    const ::DWORD code = static_cast<::DWORD>(e.ErrorCode());
    ::SetLastError(code == ERROR_DIRECTORY_NOT_SUPPORTED ? ERROR_ACCESS_DENIED
                   : code == static_cast<::DWORD>(ErrorSameFile) ? ERROR_SHARING_VIOLATION
                                                                 : code);
    return FALSE;
  }
  ::SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL DeleteFileA(const char* fileName) {
  if (!fileName || !*fileName) {
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  return ::DeleteFileW(Utf8ToWide(fileName).c_str());
}

}  // namespace sys
