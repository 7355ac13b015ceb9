/*
 * Resolves paths through the file system and finds the user's state folder. CanonicalPath makes a
 * path absolute and tries RealPath on the whole of it; when that fails, it tidies the text with
 * Normalized, resolves the folder alone and puts the last name back. ResolveLinks follows only
 * links in the last name, so it has an answer for a dangling one too.
 */
#include "classes/path_posix.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "classes/path.h"
#include "rtl/programname.h"

namespace osfile {

std::string DirName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ResolveLinks(const std::string& path) {
  std::string current = path;
  // The bound ends a loop of links; the path reached after 40 steps is returned.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n <= 0) return current;
    // readlink writes no terminating zero, so its count sets the length.
    target.resize(static_cast<std::size_t>(n));
    // A relative target counts from the link's own folder: "/a/l" pointing to "b" gives "/a/b".
    current = (target[0] == '/') ? target : DirName(current) + "/" + target;
  }
  return current;
}

std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return std::string();
  std::string result(real);
  std::free(real);
  return result;
}

std::string StateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/" + ProgramName().str();
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else {
    struct passwd pw, *found = nullptr;
    char buf[4096];
    // A missing entry returns 0 with found null. pw_dir points into buf, so home copies it while
    // buf still exists.
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
      home = found->pw_dir;
  }
  return home.empty() ? std::string() : home + "/.local/state/" + ProgramName().str();
}

}  // namespace osfile

namespace {

// "/a/./b//c/../d" as "/a/b/d", without asking the file system.
std::string Normalized(const std::string& absolute) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= absolute.size();) {
    std::size_t end = absolute.find('/', start);
    if (end == std::string::npos) end = absolute.size();
    const std::string part = absolute.substr(start, end - start);
    if (part == "..") {
      // At the root ".." has nothing to drop: "/../a" gives "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

}  // namespace

AnsiString CanonicalPath(const AnsiString& path) {
  using osfile::BaseName, osfile::DirName, osfile::RealPath;
  std::string absolute = path.str();
  if (absolute.empty() || absolute[0] != '/') {
    std::string cwd(static_cast<std::size_t>(PATH_MAX), '\0');
    if (::getcwd(cwd.data(), cwd.size())) absolute = std::string(cwd.c_str()) + "/" + path.str();
  }
  if (std::string real = RealPath(absolute); !real.empty()) return AnsiString(real);
  // Not there (yet, or any more): the folder resolved, the name as given.
  const std::string normal = Normalized(absolute);
  const std::string dir = RealPath(DirName(normal));
  if (dir.empty()) return AnsiString(normal);
  // A root folder is left out, or "/x" would become "//x".
  return AnsiString((dir == "/" ? "" : dir) + "/" + BaseName(normal));
}

AnsiString ProgramStateFolder() { return AnsiString(osfile::StateFolder()); }
