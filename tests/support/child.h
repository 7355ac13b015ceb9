#pragma once
// A piece of a test in a child process: to give it limits or another user,
// to kill it half-way, to let it hold something while the test looks, or to
// start a program in it, without touching the test process itself. POSIX
// only.

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// How a child ended.
struct TChildEnd {
  int Exit = -1;   // its exit code; -1 when a signal ended it, -2 when it outran its time and was killed
  int Signal = 0;  // the signal that ended it, else 0
};

// A forked child running Body; Body's value is its exit code (125 when an
// exception escapes it). Neither the test framework's output nor exit
// handlers run in the child. A child still running when its TChild goes is
// killed.
class TChild {
public:
  explicit TChild(const std::function<int()>& body);
  ~TChild();
  TChild(TChild&& other) noexcept : FPid(other.FPid) { other.FPid = -1; }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;
  TChild& operator=(TChild&&) = delete;

  pid_t Pid() const noexcept { return FPid; }
  void Kill(int signal = SIGKILL);
  // Waits for the child's end.
  TChildEnd Wait();
  // Waits at most Limit, calling Meanwhile between looks (else sleeping a
  // few milliseconds); a child still running then is killed (Exit -2).
  TChildEnd Wait(std::chrono::milliseconds limit, const std::function<void()>& meanwhile = {});

private:
  pid_t FPid = -1;
};

// Body in a child; its exit code as Wait() gives it.
int ExitCodeInChild(const std::function<int()>& body);

// In a child: becomes Program, started with Args after its name; exits with
// 127 when it cannot.
[[noreturn]] void ExecProgram(const std::string& program, const std::vector<std::string>& args);

// Run as root, becomes the user 'nobody' (uid and gid 65534, no other
// groups); any other user is unprivileged already. False when it fails.
bool DropPrivileges();
// Exit code of a child that could not become the unprivileged user.
constexpr int CannotDropPrivileges = 77;

struct TChildResult {
  TChildEnd End;
  std::string Output;  // what the body returned
};

// Body in a child, which hands its text back through a pipe. With
// Unprivileged the child first drops its privileges (DropPrivileges).
TChildResult RunInChild(const std::function<std::string()>& body, bool unprivileged = false);

}  // namespace testsupport
