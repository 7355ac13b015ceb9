#include "sys/handover.h"

#include "rtl/filenames.h"

namespace sys {

bool HandablePath(const std::string& path) {
  return !path.empty() && path.size() <= MaxHandedPathBytes && path.find('\0') == std::string::npos &&
         IsAbsoluteFileName(AnsiString(path));
}

}  // namespace sys
