#pragma once
// The private run folder of this user that holds the single-instance
// markers and the hand-over channel (on POSIX; Windows has named objects
// instead).

#include "rtl/ansistring.h"

namespace sys {

// Why the private run folder cannot be used, for a user: the folder and the
// reason, or "" when it can (always on Windows, which has no such folder).
AnsiString RunFolderProblem();

}  // namespace sys
