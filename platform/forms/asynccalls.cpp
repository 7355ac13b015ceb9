// Calls queued for the main loop, and the files later starts of the program
// hand over to it.

#include "forms/forms.h"
#include "forms/widgetset.h"
#include "sys/handover.h"

namespace {
// How long a later start waits for the running copy: its channel may not be
// open yet while it starts, and it answers from its event loop.
constexpr sys::DWORD kHandOverWaitMs = 5000;
}  // namespace

void TApplication::QueueAsyncCall(std::function<void()> call) {
  FAsyncCalls.push_back(std::move(call));
  if (HasWidgetSet()) WidgetSet().WakeMainLoop();
}

void TApplication::ProcessAsyncCalls() {
  std::deque<std::function<void()>> calls;
  calls.swap(FAsyncCalls);
  for (auto& call : calls) Guard(call);
}

bool TApplication::ServeOtherInstances(const AnsiString& name) {
  StopServingOtherInstances();
  FChannel = sys::OpenHandOverChannel(name.c_str(), [this](const std::string& path) {
    QueueAsyncCall([this, fileName = AnsiString(path)] {
      if (OnOtherInstance) OnOtherInstance(this, fileName);
    });
  });
  if (!FChannel) return false;
  if (FChannel->Descriptor() >= 0 && HasWidgetSet()) {
    sys::HandOverChannel* channel = FChannel.get();
    WidgetSet().WatchDescriptor(channel->Descriptor(), [channel] { channel->Serve(); });
  }
  return true;
}

void TApplication::StopServingOtherInstances() {
  if (!FChannel) return;
  if (FChannel->Descriptor() >= 0 && HasWidgetSet()) WidgetSet().UnwatchDescriptor(FChannel->Descriptor());
  FChannel.reset();
}

bool TApplication::HandToRunningCopy(const AnsiString& name, const AnsiString& fileName) {
  return sys::HandOverPath(name.c_str(), fileName.str(), kHandOverWaitMs);
}
