/*
 * Finds the running executable by reading the /proc/self/exe link.
 */
#include <unistd.h>

#include <string>
#include <utility>

#include "rtl/programname.h"

AnsiString ExecutablePath() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts silently, so a full buffer counts as failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return AnsiString();
  path.resize(static_cast<std::size_t>(n));
  return AnsiString(std::move(path));
}
