#pragma once
// The hand-over of a file from a later start of the program to the copy that
// is already running, through a channel beside its single-instance marker.
//
// Only the same user reaches the channel. On POSIX it is a Unix socket in
// the private run folder (0700) of the markers, and both ends check the
// other's credentials (SO_PEERCRED). On Windows it is a message-only window
// of the running copy in the user's session, which the later start sends
// WM_COPYDATA to. What goes through is one absolute path: bytes, never a
// command.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "sys/sys.h"

namespace sys {

// The longest path, in bytes, that a later start may hand over.
constexpr std::size_t MaxHandedPathBytes = 32768;

// Whether the running copy takes Path: an absolute path (a relative one
// would name a file of whatever folder the running copy is in), no NUL
// byte, at most MaxHandedPathBytes long; or empty, which hands no file and
// asks the running copy only to come to the front.
bool HandablePath(const std::string& path);

// How the running copy serves its senders (POSIX). A sender that has not
// sent its whole path by its deadline is dropped, and so is the oldest
// unfinished one when a connection beyond the bound comes: a later start
// sends at once, so a sender that holds its connection open is stuck or
// hostile, and must not keep a genuine later start out.
struct HandOverServing {
  std::chrono::milliseconds Deadline{2000};
  std::size_t MaxConnections = 32;
};

// The running copy's end.
class HandOverChannel {
public:
  // Called with each path handed over (HandablePath) that its sender is
  // told was taken: on POSIX once it has been told, so that a sender that
  // gave up never has its path opened behind its back; on Windows while it
  // waits for the answer. A refused sender is told so, and nothing else
  // happens.
  using Received = std::function<void(const std::string& path)>;

  virtual ~HandOverChannel() = default;
  // POSIX: the one descriptor the event loop watches for reading; Serve()
  // then does what is waiting (new connections, bytes that arrived,
  // deadlines that passed) without ever waiting itself. -1 on Windows,
  // where hand-overs come through the message loop by themselves.
  virtual int Descriptor() const = 0;
  virtual void Serve() = 0;
};

// Opens the channel of the marker Name. The caller holds that marker, so no
// other running copy serves the channel. nullptr when it cannot be opened.
std::unique_ptr<HandOverChannel> OpenHandOverChannel(const char* name, HandOverChannel::Received received,
                                                     const HandOverServing& serving = {});

// How long a later start waits for the running copy, in milliseconds: its
// channel may not be open yet while it starts, and it answers from its
// event loop. Setting, when it is a whole number of milliseconds, takes the
// place of the default, held between the bounds; anything else keeps the
// default. (The program reads it from a command-line option, with which the
// tests of a copy that answers nobody set a short wait.)
constexpr DWORD DefaultHandOverWaitMs = 5000;
constexpr DWORD MinHandOverWaitMs = 100;
constexpr DWORD MaxHandOverWaitMs = 60000;
DWORD HandOverWaitMs(const char* setting);

// From a later start: hands Path to the copy serving the channel of Name.
// Waits up to WaitMs for the channel to appear (that copy may still be
// starting), and as long again for its answer. False when Path is not
// HandablePath, or the copy cannot be reached or refuses.
bool HandOverPath(const char* name, const std::string& path, DWORD waitMs);

}  // namespace sys
