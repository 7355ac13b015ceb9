// The hand-over channel on POSIX: a Unix stream socket "<name>.sock" in the
// private run folder. The later start connects, sends the path's bytes and
// closes its sending side; the running copy reads at most
// MaxHandedPathBytes, answers one byte ('1' taken, '0' refused) and only
// then passes the path on, so a sender that gave up never has its path
// opened behind its back.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "sys/handover.h"
#include "sys/rundir_posix.h"

namespace sys {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kTaken = '1', kRefused = '0';
// How long the running copy waits for a connected sender's bytes.
constexpr auto kReadTime = std::chrono::seconds(2);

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

bool Acceptable(const std::string& path) {
  return !path.empty() && path.size() <= MaxHandedPathBytes && path.find('\0') == std::string::npos;
}

// The sender's bytes up to its end of sending, bounded.
bool ReadPath(int fd, std::string& path) {
  const auto deadline = Clock::now() + kReadTime;
  char buffer[4096];
  for (;;) {
    if (!WaitReady(fd, POLLIN, deadline)) return false;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) return Acceptable(path);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return false;
    }
    path.append(buffer, static_cast<std::size_t>(n));
    if (path.size() > MaxHandedPathBytes) return false;
  }
}

class PosixChannel : public HandOverChannel {
public:
  PosixChannel(int fd, std::string path, Received received)
      : FListen(fd), FPath(std::move(path)), FReceived(std::move(received)) {}
  ~PosixChannel() override {
    close(FListen);
    unlink(FPath.c_str());
  }

  int Descriptor() const override { return FListen; }

  void Serve() override {
    const int fd = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    std::string path;
    const bool taken = PeerIsThisUser(fd) && ReadPath(fd, path);
    const char answer = taken ? kTaken : kRefused;
    const bool told = send(fd, &answer, 1, MSG_NOSIGNAL) == 1;
    close(fd);
    if (taken && told) FReceived(path);
  }

private:
  int FListen;
  std::string FPath;
  Received FReceived;
};

}  // namespace

std::unique_ptr<HandOverChannel> OpenHandOverChannel(const char* name, HandOverChannel::Received received) {
  const auto path = RunFilePath(name, ".sock");
  sockaddr_un address;
  if (!path || !SocketAddress(*path, address)) return nullptr;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return nullptr;
  // A socket left by a copy that crashed; the caller holds the marker, so
  // no running copy serves it.
  unlink(path->c_str());
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<PosixChannel>(fd, *path, std::move(received));
}

bool HandOverPath(const char* name, const std::string& path, DWORD waitMs) {
  if (!Acceptable(path)) return false;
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
