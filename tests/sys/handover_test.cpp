// The hand-over channel on POSIX: a later start's path reaches the running
// copy whole, and nothing else does: no path too long, relative, broken or
// abandoned, and nothing from or to another user; senders that hold their
// connection open never keep the running copy or a later start waiting.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rtl/programname.h"
#include "support/child.h"
#include "support/env.h"
#include "support/tempdir.h"
#include "sys/handover.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ScopedEnv;
using testsupport::TempDir;

class HandOver : public ::testing::Test {
protected:
  void SetUp() override {
    fs::permissions(runtime.path(), fs::perms::owner_all);
    Open({});
  }

  // The channel, served as Serving says (a short deadline unless told).
  void Open(sys::HandOverServing serving) {
    channel.reset();
    if (serving.Deadline == sys::HandOverServing{}.Deadline) serving.Deadline = kDeadline;
    channel = sys::OpenHandOverChannel(
        "AppMutex", [this](const std::string& path) { received.push_back(path); }, serving);
    ASSERT_TRUE(channel);
  }

  // Serves what is waiting, as the running copy's event loop does when the
  // channel's descriptor is ready within Wait.
  void ServeReady(std::chrono::milliseconds wait = 10ms) {
    pollfd p{channel->Descriptor(), POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(wait.count())) > 0) channel->Serve();
  }

  // Runs Body in a child process while this one serves the channel, as the
  // running copy's event loop does; the child's exit code.
  int WhileServing(const std::function<int()>& body) {
    return testsupport::TChild(body).Wait(20s, [this] { ServeReady(); }).Exit;
  }

  // A connection that sends nothing; its descriptor.
  int Connect() const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, SocketPath().c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    return fd;
  }

  // The running copy's answer on a connection so far: '0' or '1', 'x' for
  // a close without one, '-' while there is none.
  static char AnswerSoFar(int fd) {
    char answer;
    const ssize_t n = recv(fd, &answer, 1, MSG_DONTWAIT);
    return n == 1 ? answer : n == 0 ? 'x' : '-';
  }

  // A sender that speaks to the socket directly: connects, sends Bytes (and
  // closes its sending side unless told not to), and returns the answer
  // byte, or 'x' when there was none.
  static char RawSend(const std::string& socketPath, const std::string& bytes, bool finish = true) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 'c';
    for (std::size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    if (finish) shutdown(fd, SHUT_WR);
    char answer = 'x';
    if (recv(fd, &answer, 1, 0) != 1) answer = 'x';
    close(fd);
    return answer;
  }

  std::string SocketPath() const { return (runtime.path() / ProgramName().str() / "AppMutex.sock").string(); }

  static constexpr auto kDeadline = 300ms;
  TempDir runtime;
  ScopedEnv env{"XDG_RUNTIME_DIR", runtime.path().c_str()};
  std::unique_ptr<sys::HandOverChannel> channel;
  std::vector<std::string> received;
};

TEST_F(HandOver, APathArrivesWholeAndTheSenderKnows) {
  const std::string path = "/home/プレイヤー/save data/\"; rm -rf ~\n/savedata.dat";
  const std::string longest = "/" + std::string(sys::MaxHandedPathBytes - 1, 'a');
  EXPECT_EQ(WhileServing([&] { return sys::HandOverPath("AppMutex", path, 3000) ? 0 : 1; }), 0);
  EXPECT_EQ(WhileServing([&] { return sys::HandOverPath("AppMutex", longest, 3000) ? 0 : 1; }), 0);
  // No file: a later start that only asks the running copy to come to the front.
  EXPECT_EQ(WhileServing([&] { return sys::HandOverPath("AppMutex", "", 3000) ? 0 : 1; }), 0);
  EXPECT_EQ(received, (std::vector<std::string>{path, longest, ""}));

  // Refused before anything is sent.
  for (const std::string& bad : {longest + "a", std::string("/a\0b", 4), std::string("savedata.dat")})
    EXPECT_EQ(WhileServing([&] { return sys::HandOverPath("AppMutex", bad, 3000) ? 0 : 1; }), 1) << bad.size();
  EXPECT_EQ(received.size(), 3u);
}

TEST_F(HandOver, ASenderThatBreaksTheRulesOrGivesUpHasNothingOpened) {
  const std::string socketPath = SocketPath();
  const struct {
    const char* what;
    std::string bytes;
    bool finish;
    char answer;
  } cases[] = {
      {"too long", std::string(sys::MaxHandedPathBytes + 1, 'a'), true, '0'},
      {"a NUL byte", std::string("/a\0b", 4), true, '0'},
      {"a relative path", "savedata.dat", true, '0'},
      {"no end of sending", "/home/u/savedata.dat", false, '0'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WhileServing([&] { return RawSend(socketPath, c.bytes, c.finish); }), c.answer);
    // Answered at once, or when its deadline came.
    EXPECT_LT(std::chrono::steady_clock::now() - start, kDeadline + 1s);
  }
  EXPECT_TRUE(received.empty());

  // A sender that gives up before the answer: its path is not taken either.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(send(fd, "/x", 2, 0), 2);
  shutdown(fd, SHUT_WR);
  close(fd);
  channel->Serve();
  EXPECT_TRUE(received.empty());
}

// 64 connections that send nothing: no Serve() waits for them, a later
// start that comes after them is answered at once, no more than the bound
// are kept (the oldest unfinished go first), and the rest are dropped at
// their deadline, which the channel's descriptor wakes the loop for.
TEST_F(HandOver, SilentSendersKeepNeitherTheLoopNorALaterStartWaiting) {
  constexpr std::size_t bound = 8;
  constexpr auto deadline = 1000ms;
  Open({deadline, bound});
  auto slowest = 0ns;
  const auto serve = [&](std::chrono::milliseconds wait) {
    pollfd p{channel->Descriptor(), POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return;
    const auto start = std::chrono::steady_clock::now();
    channel->Serve();
    slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
  };
  const auto connected = std::chrono::steady_clock::now();
  std::vector<int> silent;
  for (int i = 0; i < 64; ++i) {
    silent.push_back(Connect());
    if (i % 16 == 15) serve(0ms);  // as the loop would between them
  }

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(testsupport::TChild([] { return sys::HandOverPath("AppMutex", "/home/u/savedata.dat", 3000) ? 0 : 1; })
                .Wait(20s, [&] { serve(10ms); })
                .Exit,
            0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, deadline / 2);
  EXPECT_EQ(received, std::vector<std::string>{"/home/u/savedata.dat"});

  std::vector<char> answers(silent.size(), '-');
  const auto look = [&] {
    for (std::size_t i = 0; i < silent.size(); ++i)
      if (answers[i] == '-') answers[i] = AnswerSoFar(silent[i]);
    return std::count(answers.begin(), answers.end(), '-');
  };
  EXPECT_EQ(look(), static_cast<long>(bound - 1)) << "kept beside the later start";
  EXPECT_EQ(std::count(answers.begin(), answers.end(), '0'), static_cast<long>(silent.size() - bound + 1));

  while (std::chrono::steady_clock::now() < connected + deadline + 2s && look() > 0) serve(100ms);
  EXPECT_GE(std::chrono::steady_clock::now() - connected, deadline);
  EXPECT_EQ(std::count(answers.begin(), answers.end(), '0'), static_cast<long>(silent.size()));
  for (int fd : silent) close(fd);
  EXPECT_LT(slowest, 50ms) << "a Serve() waited";
  EXPECT_EQ(received.size(), 1u);
}

// Out of descriptors, a waiting sender would keep the channel ready and the
// loop spinning: the channel pauses listening instead, and takes the
// sender once a descriptor is free again.
TEST_F(HandOver, OutOfDescriptorsTheLoopDoesNotSpinAndGoesOnAfterwards) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  std::vector<int> fillers;
  rlimit low = saved;
  const int lowest = open("/dev/null", O_RDONLY | O_CLOEXEC);  // the lowest free one
  ASSERT_GE(lowest, 0);
  close(lowest);
  low.rlim_cur = static_cast<rlim_t>(lowest) + 1;  // and no other
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers.push_back(fd);
  close(fillers.back());
  fillers.pop_back();
  const int sender = Connect();  // takes the last free descriptor
  ASSERT_EQ(send(sender, "/home/u/savedata.dat", 20, 0), 20);
  shutdown(sender, SHUT_WR);

  int ready = 0;
  for (const auto until = std::chrono::steady_clock::now() + 500ms; std::chrono::steady_clock::now() < until;) {
    pollfd p{channel->Descriptor(), POLLIN, 0};
    if (poll(&p, 1, 10) > 0) {
      ++ready;
      channel->Serve();
    }
  }
  EXPECT_LT(ready, 20) << "the loop spun";

  for (int fd : fillers) close(fd);
  setrlimit(RLIMIT_NOFILE, &saved);
  char answer = 'x';
  for (const auto until = std::chrono::steady_clock::now() + 2s;
       std::chrono::steady_clock::now() < until && (answer = AnswerSoFar(sender)) == '-';)
    ServeReady();
  close(sender);
  EXPECT_EQ(answer, '1');
  EXPECT_EQ(received, std::vector<std::string>{"/home/u/savedata.dat"});
}

TEST_F(HandOver, WithoutARunningCopyTheSenderStopsWaiting) {
  channel.reset();
  EXPECT_FALSE(fs::exists(SocketPath()));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(sys::HandOverPath("AppMutex", "/home/u/savedata.dat", 300));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 3s);
}

// Both ends check who is at the other one, so a socket reachable by
// another user (the folder's protection undone) still carries nothing.
TEST_F(HandOver, OnlyTheSameUserOnEitherEnd) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  constexpr uid_t nobody = 65534;
  const std::string socketPath = SocketPath();
  fs::permissions(runtime.path(), fs::perms::all);
  fs::permissions(runtime.path() / ProgramName().str(), fs::perms::all);
  fs::permissions(socketPath, fs::perms::all);
  const auto asNobody = [](const std::function<int()>& body) {
    return [body] { return testsupport::DropPrivileges() ? body() : 90; };
  };
  // Another user's sender: refused by the running copy.
  EXPECT_EQ(WhileServing(asNobody([&] { return RawSend(socketPath, "/etc/shadow"); })), '0');
  EXPECT_TRUE(received.empty());

  // Another user's "running copy": the sender sends nothing to it.
  TempDir theirs;
  fs::create_directory(theirs.path() / ProgramName().str());
  const std::string theirSocket = (theirs.path() / ProgramName().str() / "AppMutex.sock").string();
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, theirSocket.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  fs::permissions(theirSocket, fs::perms::all);
  for (const fs::path& p : {theirs.path(), theirs.path() / ProgramName().str()}) {
    ASSERT_EQ(chown(p.c_str(), nobody, nobody), 0);
    fs::permissions(p, fs::perms::owner_all);
  }
  testsupport::TChild sender(asNobody([&] {
    setenv("XDG_RUNTIME_DIR", theirs.path().c_str(), 1);
    return sys::HandOverPath("AppMutex", "/x", 2000) ? 0 : 1;
  }));
  const int connection = accept(listener, nullptr, nullptr);
  ASSERT_GE(connection, 0);
  char b;
  EXPECT_EQ(recv(connection, &b, 1, 0), 0) << "the sender sent to another user";
  close(connection);
  close(listener);
  EXPECT_EQ(sender.Wait().Exit, 1);
}

}  // namespace
