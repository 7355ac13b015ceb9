/*
 * Puts the current folder in front of a relative path.
 */
#include <unistd.h>

#include <cerrno>
#include <string>

#include "rtl/filenames.h"

AnsiString ExpandFileName(const AnsiString& path) {
  // Index 1 is the first byte.
  if (path.IsEmpty() || path[1] == '/') return path;
  std::string cwd(4096, '\0');
  // The buffer doubles while getcwd reports ERANGE, up to 1 MiB.
  while (!getcwd(cwd.data(), cwd.size())) {
    if (errno != ERANGE || cwd.size() >= (1u << 20)) return path;  // no current folder to name
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(cwd.find('\0'));
  // The root folder already ends in a slash.
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  return AnsiString(cwd + path.str());
}
