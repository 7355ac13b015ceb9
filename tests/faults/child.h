#pragma once
// Runs a piece of a test in a child process: to give it limits or another
// user, or to kill it half-way, without touching the test process itself.

#include <functional>
#include <string>
#include <vector>

namespace faults {

struct ChildResult {
  int status = 0;      // as waitpid() gives it
  std::string output;  // what the body returned
};

// Exit code of a child that could not become the unprivileged user.
constexpr int CannotDropPrivileges = 77;

// Forks; the child runs Body and hands its text back through a pipe. With
// Unprivileged the child first becomes the user 'nobody' when run as root;
// any other user is unprivileged already.
ChildResult RunInChild(const std::function<std::string()>& body, bool unprivileged = false);

// The names in Folder and its subfolders that a save uses for its
// temporary files.
std::vector<std::string> TempFilesIn(const std::string& folder);

}  // namespace faults
