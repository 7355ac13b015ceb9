#pragma once
// The hand-over of a file from a later start of the program to the copy that
// is already running, through a channel beside its single-instance marker.
//
// Only the same user reaches the channel. On POSIX it is a Unix socket in
// the private run folder (0700) of the markers, and both ends check the
// other's credentials (SO_PEERCRED). On Windows it is a message-only window
// of the running copy in the user's session, which the later start sends
// WM_COPYDATA to. What goes through is one path: bytes, never a command.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "sys/sys.h"

namespace sys {

// The longest path, in bytes, that a later start may hand over.
constexpr std::size_t MaxHandedPathBytes = 32768;

// The running copy's end.
class HandOverChannel {
public:
  // Called with each path handed over: never empty, no NUL byte, at most
  // MaxHandedPathBytes long. It runs while the sender waits for its answer,
  // so it should only take note of the path.
  using Received = std::function<void(const std::string& path)>;

  virtual ~HandOverChannel() = default;
  // POSIX: the descriptor the event loop watches for reading; Serve() takes
  // the waiting hand-over. -1 on Windows, where hand-overs come through the
  // message loop by themselves.
  virtual int Descriptor() const = 0;
  virtual void Serve() = 0;
};

// Opens the channel of the marker Name. The caller holds that marker, so no
// other running copy serves the channel. nullptr when it cannot be opened.
std::unique_ptr<HandOverChannel> OpenHandOverChannel(const char* name, HandOverChannel::Received received);

// From a later start: hands Path to the copy serving the channel of Name.
// Waits up to WaitMs for the channel to appear (that copy may still be
// starting), and as long again for its answer. False when Path is empty,
// holds a NUL byte or is too long, or the copy cannot be reached or refuses.
bool HandOverPath(const char* name, const std::string& path, DWORD waitMs);

}  // namespace sys
