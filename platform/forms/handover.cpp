// The files later starts of the program hand over to the running copy: its
// side, which serves the channel and opens what arrives from the main
// loop, and the later start's, which hands its file over.

#include <cstdlib>

#include "forms/forms.h"
#include "forms/widgetset.h"
#include "sys/handover.h"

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
  // A later start without a file: the window it found running comes to the
  // front.
  if (fileName.IsEmpty()) {
    QueueAsyncCall([this] {
      if (FMainForm) FMainForm->BringToFront();
    });
    return;
  }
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

// SAVEEDIT_HANDOVER_TIMEOUT_MS shortens the wait for the tests of a running
// copy that answers nobody, which would otherwise wait it out in full.
bool TApplication::HandToRunningCopy(const AnsiString& name, const AnsiString& fileName) {
  return sys::HandOverPath(name.c_str(), fileName.str(),
                           sys::HandOverWaitMs(std::getenv("SAVEEDIT_HANDOVER_TIMEOUT_MS")));
}
