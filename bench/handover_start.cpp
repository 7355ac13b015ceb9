// A later start's hand-over against its floor, in alternating rounds: the
// program started with a file while a copy runs, until it has ended, and
// the least that any hand-over takes: a process of its own that connects
// to the running copy's socket, sends the path and reads the answer. Prints
// each round, the medians and their ratio.
//
//   handover_start PROGRAM SOCKET FILE [ROUNDS]
//
// PROGRAM's copy must already be running and serving SOCKET, in the
// environment this runs in. The floor is this program itself, started
// again with --floor.

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The hand-over done by hand: 0 when the running copy took the path.
int Floor(const char* socketPath, const char* path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath, sizeof address.sun_path - 1);
  if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 1;
  const std::size_t length = std::strlen(path);
  if (send(fd, path, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length)) return 1;
  shutdown(fd, SHUT_WR);
  char answer = 0;
  return recv(fd, &answer, 1, 0) == 1 && answer == '1' ? 0 : 1;
}

// Runs Argv to its end; the milliseconds it took, negative when it failed.
double Timed(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--floor") == 0) return Floor(argv[2], argv[3]);
  if (argc < 4) {
    std::fprintf(stderr, "usage: handover_start PROGRAM SOCKET FILE [ROUNDS]\n");
    return 2;
  }
  const std::string program = argv[1], socketPath = argv[2], file = argv[3];
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 30;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 2;
  self[n] = '\0';

  std::vector<double> starts, floors;
  std::printf("round  later start ms  floor ms\n");
  for (int i = 0; i < rounds; ++i) {
    const double start = Timed({program, file});
    const double floor = Timed({self, "--floor", socketPath, file});
    if (start < 0 || floor < 0) {
      std::fprintf(stderr, "handover_start: round %d: %s failed\n", i + 1, start < 0 ? "the later start" : "the floor");
      return 2;
    }
    std::printf("%5d  %14.2f  %8.2f\n", i + 1, start, floor);
    starts.push_back(start);
    floors.push_back(floor);
  }
  const double s = Median(starts), f = Median(floors);
  std::printf("median: later start %.2f ms, floor %.2f ms, ratio %.2f\n", s, f, s / f);
  return 0;
}
