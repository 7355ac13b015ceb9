// The hand-over channel on POSIX: a Unix stream socket "<name>.sock" in the
// private run folder. The later start connects, sends the path's bytes and
// closes its sending side; the running copy reads at most
// MaxHandedPathBytes, answers one byte ('1' taken, '0' refused) and only
// then passes the path on.
//
// The running copy never waits for a sender: the listening socket, every
// connection and a timer for their deadlines sit in one epoll set, whose
// descriptor is all the event loop watches. Each Serve() takes what is
// ready at that moment and returns.

#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "sys/handover.h"
#include "sys/rundir_posix.h"

namespace sys {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kTaken = '1', kRefused = '0';
// Connections the kernel keeps waiting between two turns of the event loop.
constexpr int kBacklog = 64;
// The epoll keys of the listening socket and the timer; a connection's key
// is its serial number, from 1 on.
constexpr std::uint64_t kListenKey = 0, kTimerKey = UINT64_MAX;

// The process at the other end runs as this user.
bool PeerIsThisUser(int fd) {
  ucred cred{};
  socklen_t length = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && length == sizeof cred &&
         cred.uid == geteuid();
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Waits until Fd is ready for Events; false at Deadline.
bool WaitReady(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int r = poll(&p, 1, static_cast<int>(left));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

// Tells the sender its answer (the socket is fresh, so one byte always
// fits) and closes the connection; whether it was told.
bool AnswerAndClose(int fd, bool taken) {
  const char answer = taken ? kTaken : kRefused;
  const bool told = send(fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
  close(fd);
  return told;
}

// Adds Fd to the epoll set under Key (Operation EPOLL_CTL_ADD), or changes
// what it is watched for (EPOLL_CTL_MOD; no Events: nothing for now).
bool Watch(int epoll, int operation, int fd, std::uint64_t key, std::uint32_t events = EPOLLIN) {
  epoll_event event{};
  event.events = events;
  event.data.u64 = key;
  return epoll_ctl(epoll, operation, fd, &event) == 0;
}

class PosixChannel : public HandOverChannel {
public:
  PosixChannel(int listen, int epoll, int timer, std::string path, Received received, HandOverServing serving)
      : FListen(listen), FEpoll(epoll), FTimer(timer), FPath(std::move(path)), FReceived(std::move(received)),
        FServing(serving) {
    if (FServing.MaxConnections == 0) FServing.MaxConnections = 1;
  }
  ~PosixChannel() override {
    for (auto& [key, c] : FConnections) close(c.Fd);
    close(FTimer);
    close(FEpoll);
    close(FListen);
    unlink(FPath.c_str());
  }

  int Descriptor() const override { return FEpoll; }

  void Serve() override {
    std::vector<std::string> taken;
    epoll_event events[64];
    const int n = epoll_wait(FEpoll, events, 64, 0);
    for (int i = 0; i < n; ++i) {
      const std::uint64_t key = events[i].data.u64;
      if (key == kListenKey) {
        AcceptWaiting();
      } else if (key == kTimerKey) {
        std::uint64_t expirations;
        [[maybe_unused]] const ssize_t r = read(FTimer, &expirations, sizeof expirations);
      } else if (auto it = FConnections.find(key); it != FConnections.end()) {
        Read(it, taken);
      }
    }
    DropLate();
    if (FListenPaused && Clock::now() >= FResumeListening)
      FListenPaused = !Watch(FEpoll, EPOLL_CTL_MOD, FListen, kListenKey);
    SetTimer();
    // Last, when nothing of the channel is in use: the call may run
    // anything.
    for (const std::string& path : taken) FReceived(path);
  }

private:
  struct Connection {
    int Fd;
    Clock::time_point Deadline;
    std::string Bytes;
  };
  using Connections = std::map<std::uint64_t, Connection>;

  void AcceptWaiting() {
    for (;;) {
      const int fd = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        // Out of descriptors: the waiting connection would keep the
        // listening socket ready, and the event loop busy, until one is
        // free. Listening pauses for a moment instead.
        if (errno == EMFILE || errno == ENFILE) PauseListening();
        return;  // or none left (EAGAIN)
      }
      if (!PeerIsThisUser(fd)) {
        AnswerAndClose(fd, false);
        continue;
      }
      // The oldest key is the oldest connection.
      if (FConnections.size() >= FServing.MaxConnections) Finish(FConnections.begin(), false, nullptr);
      const std::uint64_t key = FNextKey++;
      if (!Watch(FEpoll, EPOLL_CTL_ADD, fd, key)) {
        AnswerAndClose(fd, false);
        continue;
      }
      FConnections.emplace(key, Connection{fd, Clock::now() + FServing.Deadline, {}});
    }
  }

  void PauseListening() {
    if (!Watch(FEpoll, EPOLL_CTL_MOD, FListen, kListenKey, 0)) return;
    FListenPaused = true;
    FResumeListening = Clock::now() + std::chrono::milliseconds(100);
  }

  // Takes the bytes that have arrived; at the sender's end of sending, the
  // connection is answered.
  void Read(Connections::iterator it, std::vector<std::string>& taken) {
    Connection& c = it->second;
    char buffer[4096];
    for (;;) {
      const ssize_t n = recv(c.Fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        c.Bytes.append(buffer, static_cast<std::size_t>(n));
        if (c.Bytes.size() > MaxHandedPathBytes) return Finish(it, false, nullptr);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      // The end of sending, or a broken connection (which cannot be told).
      return Finish(it, n == 0 && HandablePath(c.Bytes), &taken);
    }
  }

  void Finish(Connections::iterator it, bool take, std::vector<std::string>* taken) {
    Connection c = std::move(it->second);
    FConnections.erase(it);
    epoll_ctl(FEpoll, EPOLL_CTL_DEL, c.Fd, nullptr);
    if (AnswerAndClose(c.Fd, take) && take && taken) taken->push_back(std::move(c.Bytes));
  }

  void DropLate() {
    const auto now = Clock::now();
    for (auto it = FConnections.begin(); it != FConnections.end();) {
      auto next = std::next(it);
      if (it->second.Deadline <= now) Finish(it, false, nullptr);
      it = next;
    }
  }

  // The timer rings at the nearest deadline (or when listening resumes),
  // and is still while there is none.
  void SetTimer() {
    itimerspec spec{};
    if (!FConnections.empty() || FListenPaused) {
      auto nearest = FListenPaused ? FResumeListening : Clock::time_point::max();
      for (const auto& [key, c] : FConnections) nearest = std::min(nearest, c.Deadline);
      auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(nearest - Clock::now()).count();
      if (left < 1) left = 1;  // 0 would stop the timer
      spec.it_value.tv_sec = static_cast<time_t>(left / 1000000000);
      spec.it_value.tv_nsec = static_cast<long>(left % 1000000000);
    }
    timerfd_settime(FTimer, 0, &spec, nullptr);
  }

  int FListen, FEpoll, FTimer;
  std::string FPath;
  Received FReceived;
  HandOverServing FServing;
  Connections FConnections;
  std::uint64_t FNextKey = 1;
  bool FListenPaused = false;
  Clock::time_point FResumeListening;
};

}  // namespace

std::unique_ptr<HandOverChannel> OpenHandOverChannel(const char* name, HandOverChannel::Received received,
                                                     const HandOverServing& serving) {
  const auto path = RunFilePath(name, ".sock");
  sockaddr_un address;
  if (!path || !SocketAddress(*path, address)) return nullptr;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return nullptr;
  const int epoll = epoll_create1(EPOLL_CLOEXEC);
  const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  const auto fail = [&] {
    for (int d : {fd, epoll, timer})
      if (d >= 0) close(d);
    return nullptr;
  };
  if (epoll < 0 || timer < 0) return fail();
  // A socket left by a copy that crashed; the caller holds the marker, so
  // no running copy serves it.
  unlink(path->c_str());
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, kBacklog) != 0)
    return fail();
  if (!Watch(epoll, EPOLL_CTL_ADD, fd, kListenKey) || !Watch(epoll, EPOLL_CTL_ADD, timer, kTimerKey)) {
    unlink(path->c_str());
    return fail();
  }
  return std::make_unique<PosixChannel>(fd, epoll, timer, *path, std::move(received), serving);
}

bool HandOverPath(const char* name, const std::string& path, DWORD waitMs) {
  if (!HandablePath(path)) return false;
  const auto socketPath = RunFilePath(name, ".sock");
  sockaddr_un address;
  if (!socketPath || !SocketAddress(*socketPath, address)) return false;

  const auto wait = std::chrono::milliseconds(waitMs);
  const auto connectBy = Clock::now() + wait;
  int fd = -1;
  for (;;) {
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    int r;
    do r = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (r != 0 && errno == EINTR);
    if (r == 0) break;
    const int error = errno;
    close(fd);
    fd = -1;
    // Not there yet, or its queue full for a moment: the copy may still be
    // starting.
    const bool later = error == ENOENT || error == ECONNREFUSED || error == EAGAIN;
    if (!later || Clock::now() >= connectBy) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  const auto answerBy = Clock::now() + wait;
  bool taken = PeerIsThisUser(fd);
  for (std::size_t sent = 0; taken && sent < path.size();) {
    const ssize_t n = send(fd, path.data() + sent, path.size() - sent, MSG_NOSIGNAL);
    if (n > 0) sent += static_cast<std::size_t>(n);
    else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) taken = WaitReady(fd, POLLOUT, answerBy);
    else taken = false;
  }
  if (taken) {
    shutdown(fd, SHUT_WR);
    char answer = kRefused;
    taken = false;
    while (WaitReady(fd, POLLIN, answerBy)) {
      const ssize_t n = recv(fd, &answer, 1, 0);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      taken = n == 1 && answer == kTaken;
      break;
    }
  }
  close(fd);
  return taken;
}

}  // namespace sys
