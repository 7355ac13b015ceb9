/*
 * Runs test code in forked processes and brings back how they ended and what they wrote. The
 * TChild constructor forks and runs the body, and in the child it does not return. In the parent
 * FPid holds the process until a wait collects it or the destructor kills it; a value of zero or
 * less means there is nothing to signal or wait for. RunInChild adds a pipe for the body's text on
 * top of this.
 */
#include "support/child.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <thread>

namespace testsupport {

namespace {

// A normal end gives its code and signal 0; death by signal gives -1 and the signal's number.
TChildEnd EndOf(int status) {
  if (WIFEXITED(status)) return {WEXITSTATUS(status), 0};
  return {-1, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

// A write to a pipe may take only part of the text, hence the loop. Errors other than an
// interruption end it silently.
void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

TChild::TChild(const std::function<int()>& body) {
  FPid = ::fork();
  if (FPid != 0) return;
  // Stays 125 when the body throws. The child leaves through _exit, so it runs none of the
  // parent's exit handlers and flushes no copied output buffers.
  int code = 125;
  try {
    code = body();
  } catch (...) {
  }
  ::_exit(code);
}

TChild::~TChild() {
  if (FPid <= 0) return;
  ::kill(FPid, SIGKILL);
  // Collects the killed process, which would otherwise remain as a zombie.
  while (::waitpid(FPid, nullptr, 0) < 0 && errno == EINTR) {}
}

void TChild::Kill(int signal) {
  if (FPid > 0) ::kill(FPid, signal);
}

TChildEnd TChild::Wait() {
  if (FPid <= 0) return {};
  int status = 0;
  pid_t ended;
  while ((ended = ::waitpid(FPid, &status, 0)) < 0 && errno == EINTR) {}
  // The system may reuse a collected pid, so it is forgotten here; a later Kill would otherwise
  // hit a stranger.
  FPid = -1;
  return ended < 0 ? TChildEnd{} : EndOf(status);
}

// Polls without blocking. The end is looked for before the deadline, so a child that has finished
// is reported as such even when time is up. A given meanwhile replaces the 5 ms sleep and has to
// set its own pace; if it blocks, the deadline is noticed late.
TChildEnd TChild::Wait(std::chrono::milliseconds limit, const std::function<void()>& meanwhile) {
  if (FPid <= 0) return {};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(FPid, &status, WNOHANG);
    if (ended == FPid) {
      FPid = -1;
      return EndOf(status);
    }
    if (ended < 0 && errno != EINTR) {
      FPid = -1;
      return {};
    }
    if (std::chrono::steady_clock::now() > deadline) {
      Kill(SIGKILL);
      Wait();
      // Exit is -2 here, which tells a timeout from the -1 of a child killed by some other signal.
      return {-2, SIGKILL};
    }
    if (meanwhile) meanwhile();
    else std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int ExitCodeInChild(const std::function<int()>& body) { return TChild(body).Wait().Exit; }

// Replaces the calling process, so it belongs inside a child's body. It gets past execv only on
// failure, and then ends with 127, as a shell does for a command not found.
void ExecProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

bool DropPrivileges() {
  constexpr uid_t Nobody = 65534;
  if (::geteuid() != 0) return true;
  // The user id goes last: once it is given up, the process may no longer change its groups.
  return ::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0 && ::geteuid() == Nobody;
}

TChildResult RunInChild(const std::function<std::string()>& body, bool unprivileged) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {{}, "pipe failed"};
  TChild child([&] {
    ::close(pipeFds[0]);
    if (unprivileged && !DropPrivileges()) return CannotDropPrivileges;
    try {
      WriteAll(pipeFds[1], body());
    } catch (const std::exception& e) {
      // Standard exceptions come back as text with exit code 1; others pass on to the TChild
      // constructor and end as 125.
      WriteAll(pipeFds[1], std::string("exception: ") + e.what());
      return 1;
    }
    return 0;
  });
  ::close(pipeFds[1]);
  if (child.Pid() < 0) {
    ::close(pipeFds[0]);
    return {{}, "fork failed"};
  }
  // Reads to the end of the pipe before waiting. A child with more output than the pipe holds
  // would block in write, and waiting first would then hang both. The parent's own write end is
  // already closed, or read would not see the end.
  TChildResult result;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.Output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  result.End = child.Wait();
  return result;
}

}  // namespace testsupport
