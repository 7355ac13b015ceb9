#pragma once
// Internal to the platform layer on POSIX systems: the system's side of
// paths (path.h), and the pieces of a path that the other concerns of the
// file layer take apart.

#include <string>

namespace osfile {

// The folder of Path ("." for a bare name, "/" at the root) and its last
// name.
std::string DirName(const std::string& path);
std::string BaseName(const std::string& path);

// Follows a chain of symbolic links to the path that is really meant; a
// dangling link gives the path the link points to, which is then created.
std::string ResolveLinks(const std::string& path);

// realpath(3): the path resolved, or "" (errno set) when it does not exist.
std::string RealPath(const std::string& path);

// The program's state folder for this user (ProgramStateFolder), or "".
std::string StateFolder();

}  // namespace osfile
