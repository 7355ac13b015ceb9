/*
 * Runs a function in a forked child and gathers the text it returns through a pipe, along with the
 * child's wait status. The parent reads to end of file before it waits, so text longer than the
 * pipe's buffer cannot leave both processes stuck. A separate folder walk finds temporary files by
 * their names.
 */
#include "faults/child.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <vector>

#include "rtl/programname.h"

namespace faults {

namespace {

constexpr uid_t Nobody = 65534;

bool DropPrivileges() {
  if (::geteuid() != 0) return true;
  // The order matters: only root may change the groups and the gid, so setuid comes last.
  return ::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0 && ::geteuid() == Nobody;
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // A pipe may take only part of the text, so done marks where the next write starts.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

ChildResult RunInChild(const std::function<std::string()>& body, bool unprivileged) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {-1, "pipe failed"};
  const pid_t pid = ::fork();
  if (pid < 0) return {-1, "fork failed"};
  if (pid == 0) {
    ::close(pipeFds[0]);
    if (unprivileged && !DropPrivileges()) ::_exit(CannotDropPrivileges);
    int code = 0;
    try {
      WriteAll(pipeFds[1], body());
    } catch (const std::exception& e) {
      WriteAll(pipeFds[1], std::string("exception: ") + e.what());
      code = 1;
    }
    ::_exit(code);  // no test framework output or exit handlers in the child
  }
  ::close(pipeFds[1]);
  ChildResult result;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero means end of file, which comes only once no write end is open; hence the parent closes
    // its own copy before reading.
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  while (::waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {}
  return result;
}

std::vector<std::string> TempFilesIn(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(
           folder, std::filesystem::directory_options::skip_permission_denied, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (name.find("." + ProgramName().str() + "-tmp-") != std::string::npos) found.push_back(it->path().string());
  }
  return found;
}

}  // namespace faults
