// Calls queued for the main loop.

#include "forms/forms.h"
#include "forms/widgetset.h"

void TApplication::QueueAsyncCall(std::function<void()> call) {
  FAsyncCalls.push_back(std::move(call));
  if (HasWidgetSet()) WidgetSet().WakeMainLoop();
}

void TApplication::ProcessAsyncCalls() {
  std::deque<std::function<void()>> calls;
  calls.swap(FAsyncCalls);
  for (auto& call : calls) Guard(call);
}
