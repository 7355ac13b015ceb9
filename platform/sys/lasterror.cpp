#include "sys/lasterror.h"

namespace sys {

namespace {
thread_local AnsiString copyFileErrorText;
}

AnsiString CopyFileErrorText() { return copyFileErrorText; }
void SetCopyFileErrorText(const AnsiString& text) { copyFileErrorText = text; }

}  // namespace sys
