/*
 * Keeps the exception behind a failed file copy, one per thread, and gets its text by rethrowing
 * it; without an Exception the text is empty.
 */
#include "sys/lasterror.h"

#include "rtl/sysutils.h"

namespace sys {

namespace {
thread_local std::exception_ptr copyFileError;
}

std::exception_ptr CopyFileError() { return copyFileError; }

AnsiString CopyFileErrorText() {
  if (!copyFileError) return AnsiString();
  try {
    std::rethrow_exception(copyFileError);
  } catch (const Exception& e) {
    return e.Message();
  } catch (...) {
    return AnsiString();
  }
}

void SetCopyFileError(std::exception_ptr error) { copyFileError = std::move(error); }

}  // namespace sys
