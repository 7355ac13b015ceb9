#pragma once
// TFileChangeSource: what the system reports of changes to one file, for an
// event loop to wait on.
//
// The source watches the folder that holds the file, so that it hears of
// every way the file can change: its content written in place, another file
// renamed over it (how careful programs save), its removal or its move to
// another name, and the folder itself going away. Names other than the
// file's are not its concern. It never waits and never polls: the loop
// waits on its descriptor (POSIX: inotify) or its handle (Windows: a
// pending ReadDirectoryChangesW), and calls TakeChanges once that is ready.

#include <memory>

#include "rtl/ansistring.h"

class TFileChangeSource {
public:
  // Watches FileName's folder for changes to FileName. A link is followed:
  // the file watched is its target, in the target's folder. Raises EOSError
  // naming the folder when the system cannot watch it (no such folder, no
  // access, no watches left).
  explicit TFileChangeSource(const AnsiString& fileName);
  ~TFileChangeSource();
  TFileChangeSource(const TFileChangeSource&) = delete;
  TFileChangeSource& operator=(const TFileChangeSource&) = delete;

  // The file watched, its links resolved.
  const AnsiString& FileName() const noexcept;
  // POSIX: the descriptor that becomes readable while reports wait; -1 on
  // Windows.
  int Descriptor() const noexcept;
  // Windows: the event handle that is signalled while reports wait; null on
  // POSIX.
  void* Handle() const noexcept;
  // Takes every report waiting, without waiting for any: true when one
  // concerned the file, the folder itself, or when the system lost count of
  // them (its queue overflowed), so that a change may have been missed.
  bool TakeChanges();
  // False once the system has stopped watching (the folder was removed or
  // moved): no more reports come.
  bool Watching() const noexcept;

  // Each system's side (filewatch_posix.cpp, filewatch_win32.cpp).
  struct Impl;

private:
  std::unique_ptr<Impl> FImpl;
};
