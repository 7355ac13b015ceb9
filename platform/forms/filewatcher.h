#pragma once
// TFileWatcher: tells its owner that the file it watches was changed on
// disk, by another program or anyone else, while the owner has it open.
//
// The reports come from the system (TFileChangeSource, through the event
// loop: no polling, nothing happens while nothing changes). A program may
// save in several steps (truncate, write, write again; or write a new file,
// remove the old one and rename), so a change is taken only once the file
// has been quiet for QuietTime milliseconds after the last report, or at the
// latest MaxDelay milliseconds after the first, for a file that never rests.
// Then OnChange fires, on a later turn of the main loop, outside every event
// handler and every modal dialog or form, unless the file is still the one
// its owner knows (Known): the stamp from the descriptor the owner last read
// it through or wrote it through, which is how the owner's own writes are
// told from outside changes. Where the stamp cannot rule out a write that
// left it as it was (TFileStamp::Blurred), OnChange fires, and the owner
// compares the content.

#include <functional>
#include <memory>

#include "classes/file.h"
#include "forms/extctrls.h"

// A watch of one file's changes made by the widget set
// (TWidgetSet::WatchFileChanges); destroying it ends the watch.
class TFileChangeWatch {
public:
  virtual ~TFileChangeWatch() = default;
  // False once no more reports come (the folder was removed or moved).
  virtual bool Watching() const = 0;
};

class TFileWatcher : public TComponent, public TLayoutReadable {
public:
  static constexpr unsigned DefaultQuietTime = 250;
  static constexpr unsigned DefaultMaxDelay = 2000;

  explicit TFileWatcher(TComponent* AOwner);
  ~TFileWatcher() override;

  // The file watched; "" watches none. Setting the name it has already
  // starts the watch again if it had stopped (the folder was gone). When it
  // cannot be watched, WatchError says why and nothing is reported.
  const AnsiString& FileName() const noexcept { return FFileName; }
  void SetFileName(const AnsiString& value);
  bool Watching() const;
  const AnsiString& WatchError() const noexcept { return FWatchError; }

  // The file as the owner last read or wrote it; invalid for none.
  const TFileStamp& Known() const noexcept { return FKnown; }
  void SetKnown(const TFileStamp& value) { FKnown = value; }

  unsigned QuietTime() const noexcept { return FQuiet->Interval(); }
  void SetQuietTime(unsigned value) { FQuiet->SetInterval(value); }
  unsigned MaxDelay() const noexcept { return FLatest->Interval(); }
  void SetMaxDelay(unsigned value) { FLatest->SetInterval(value); }

  TNotifyEvent OnChange;
  // The layout properties: QuietTime, MaxDelay, OnChange.
  bool ReadProperty(const TLayoutProperty& p) override;

private:
  void Reported();
  void Settled(TObject*);
  void TakeChange();
  // Whether the file on disk is, by its stamp, surely the one Known names.
  bool StillKnown() const;

  AnsiString FFileName;
  AnsiString FWatchError;
  TFileStamp FKnown;
  std::unique_ptr<TFileChangeWatch> FWatch;
  TTimer* FQuiet;
  TTimer* FLatest;
  // Cleared when the watcher goes, so that a call it queued does nothing.
  std::shared_ptr<TFileWatcher*> FSelf;
  bool FQueued = false;
};
