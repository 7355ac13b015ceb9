#pragma once
// TSingleInstance: one running copy of a program, and the files that its
// later starts hand over to it.
//
// The copy that claims the marker, a named mutex of the system, is the one
// that runs; a later start finds the marker held and hands its file to that
// copy through the channel beside it (sys/handover.h), or asks it only to
// come to the front. The running copy opens what arrives on a later turn of
// its main loop.

#include <functional>
#include <memory>
#include <optional>

#include "classes/classes.h"
#include "sys/sys.h"

namespace sys {
class HandOverChannel;
}

// A file handed over by a later start of the program.
using TOtherInstanceEvent = std::function<void(TObject* Sender, const AnsiString& FileName)>;

class TSingleInstance : public TObject {
public:
  // Name names the marker and its channel, the same for every copy of the
  // program.
  explicit TSingleInstance(const AnsiString& name);
  // Stops serving later starts and gives up the marker.
  ~TSingleInstance() override;
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  // Claims the marker: true when this is the one running copy, which holds
  // it from then on; false when another copy holds it. Creating the marker
  // is the test, so two copies started at the same instant cannot both
  // pass it. Without a marker at all (no private run folder for it, see
  // Problem) this copy stands alone and true is returned: a second copy is
  // then not refused, which is the lesser harm.
  bool Claim();
  // Why later starts are neither refused nor handed over, for a user: the
  // private run folder and what is wrong with it, or "" when it can be used.
  static AnsiString Problem();

  // From a later start, whose Claim failed: hands FileName to the running
  // copy; an empty one only brings that copy's main window to the front.
  // Waits up to WaitMs for the copy's channel (it may still be starting),
  // and as long again for its answer. False when the copy cannot be reached
  // or does not take it.
  bool HandOver(const AnsiString& fileName, sys::DWORD waitMs) const;

  // In the copy that holds the marker: lets later starts hand their files
  // over. A file handed over reaches OnOtherInstance as a queued call
  // (TApplication::QueueAsyncCall); only the newest is opened: files that
  // arrive before that call runs replace each other, and while
  // OnOtherInstance is busy with one (its message or question open) at most
  // one more waits, the newest. A later start without a file brings the
  // main form to the front. False when the channel cannot be opened.
  bool ServeOtherInstances();
  // From now on no later start's file is taken (the main loop has ended).
  void StopServing();
  TOtherInstanceEvent OnOtherInstance;

private:
  void HandedOver(const AnsiString& fileName);
  void OpenHandedFile();

  AnsiString FName;
  sys::HANDLE FMarker = nullptr;
  std::unique_ptr<sys::HandOverChannel> FChannel;
  // The newest file handed over that OnOtherInstance has not had yet; a
  // call to give it is queued while there is one.
  std::optional<AnsiString> FHandedFile;
  // What the queued calls reach this object through; null once it is gone.
  std::shared_ptr<TSingleInstance*> FSelf;
};
