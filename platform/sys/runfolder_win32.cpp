#include "sys/runfolder.h"

namespace sys {

AnsiString RunFolderProblem() { return AnsiString(); }

}  // namespace sys
