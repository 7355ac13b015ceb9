// The files later starts of the program hand over to the running copy: its
// side, which serves the channel and opens what arrives from the main
// loop, and the later start's, which hands its file over.

#include "forms/forms.h"
#include "forms/widgetset.h"
#include "sys/handover.h"

namespace {
// How long a later start waits for the running copy: its channel may not be
// open yet while it starts, and it answers from its event loop.
constexpr sys::DWORD kHandOverWaitMs = 5000;
}  // namespace

bool TApplication::ServeOtherInstances(const AnsiString& name) {
  StopServingOtherInstances();
  FChannel = sys::OpenHandOverChannel(name.c_str(), [this](const std::string& path) { HandedOver(AnsiString(path)); });
  if (!FChannel) return false;
  if (FChannel->Descriptor() >= 0 && HasWidgetSet()) {
    sys::HandOverChannel* channel = FChannel.get();
    WidgetSet().WatchDescriptor(channel->Descriptor(), [channel] { channel->Serve(); });
  }
  return true;
}

void TApplication::StopServingOtherInstances() {
  FHandedFile.reset();
  if (!FChannel) return;
  if (FChannel->Descriptor() >= 0 && HasWidgetSet()) WidgetSet().UnwatchDescriptor(FChannel->Descriptor());
  FChannel.reset();
}

// A burst of hand-overs (a script, a file manager opening many files) opens
// one file and shows at most one message at a time, not one after another
// for every file.
void TApplication::HandedOver(const AnsiString& fileName) {
  const bool queued = FHandedFile.has_value();
  FHandedFile = fileName;
  if (!queued) QueueAsyncCall([this] { OpenHandedFile(); });
}

void TApplication::OpenHandedFile() {
  if (!FHandedFile) return;
  const AnsiString fileName = std::move(*FHandedFile);
  FHandedFile.reset();
  if (OnOtherInstance) OnOtherInstance(this, fileName);
}

bool TApplication::HandToRunningCopy(const AnsiString& name, const AnsiString& fileName) {
  return sys::HandOverPath(name.c_str(), fileName.str(), kHandOverWaitMs);
}
