#include "sys/handover.h"

#include <charconv>
#include <cstring>

#include "rtl/filenames.h"

namespace sys {

bool HandablePath(const std::string& path) {
  if (path.empty()) return true;
  return path.size() <= MaxHandedPathBytes && path.find('\0') == std::string::npos && IsAbsoluteFileName(AnsiString(path));
}

DWORD HandOverWaitMs(const char* setting) {
  if (!setting) return DefaultHandOverWaitMs;
  const char* end = setting + std::strlen(setting);
  unsigned long long ms = 0;
  const auto [stop, error] = std::from_chars(setting, end, ms);
  if (stop == setting || stop != end) return DefaultHandOverWaitMs;
  // A number too large for the type is as far out of bounds as any.
  if (error == std::errc::result_out_of_range || ms > MaxHandOverWaitMs) return MaxHandOverWaitMs;
  return ms < MinHandOverWaitMs ? MinHandOverWaitMs : static_cast<DWORD>(ms);
}

}  // namespace sys
