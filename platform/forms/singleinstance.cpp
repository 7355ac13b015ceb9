#include "forms/singleinstance.h"

#include "forms/forms.h"
#include "forms/widgetset.h"
#include "sys/handover.h"
#include "sys/runfolder.h"

TSingleInstance::TSingleInstance(const AnsiString& name)
    : FName(name), FSelf(std::make_shared<TSingleInstance*>(this)) {}

TSingleInstance::~TSingleInstance() {
  *FSelf = nullptr;
  StopServing();
  if (FMarker) sys::CloseHandle(FMarker);
}

bool TSingleInstance::Claim() {
  if (FMarker) return true;
  if (sys::HANDLE existing = sys::OpenMutexA(sys::MUTEX_ALL_ACCESS, 0, FName.c_str())) {
    sys::CloseHandle(existing);
    return false;
  }
  sys::HANDLE marker = sys::CreateMutexA(nullptr, 0, FName.c_str());
  if (marker && sys::GetLastError() == sys::ERROR_ALREADY_EXISTS) {
    sys::CloseHandle(marker);
    return false;
  }
  FMarker = marker;
  return true;
}

AnsiString TSingleInstance::Problem() { return sys::RunFolderProblem(); }

bool TSingleInstance::HandOver(const AnsiString& fileName, sys::DWORD waitMs) const {
  return sys::HandOverPath(FName.c_str(), fileName.str(), waitMs);
}

bool TSingleInstance::ServeOtherInstances() {
  StopServing();
  FChannel = sys::OpenHandOverChannel(FName.c_str(), [this](const std::string& path) { HandedOver(AnsiString(path)); });
  if (!FChannel) return false;
  if (FChannel->Descriptor() >= 0 && HasWidgetSet()) {
    sys::HandOverChannel* channel = FChannel.get();
    WidgetSet().WatchDescriptor(channel->Descriptor(), [channel] { channel->Serve(); });
  }
  return true;
}

void TSingleInstance::StopServing() {
  FHandedFile.reset();
  if (!FChannel) return;
  if (FChannel->Descriptor() >= 0 && HasWidgetSet()) WidgetSet().UnwatchDescriptor(FChannel->Descriptor());
  FChannel.reset();
}

// A burst of hand-overs (a script, a file manager opening many files) opens
// one file and shows at most one message at a time, not one after another
// for every file.
void TSingleInstance::HandedOver(const AnsiString& fileName) {
  if (!Application) return;
  // A later start without a file: the window it found running comes to the
  // front.
  if (fileName.IsEmpty()) {
    Application->QueueAsyncCall([] {
      if (Application && Application->MainForm()) Application->MainForm()->BringToFront();
    });
    return;
  }
  const bool queued = FHandedFile.has_value();
  FHandedFile = fileName;
  if (!queued)
    Application->QueueAsyncCall([self = FSelf] {
      if (*self) (*self)->OpenHandedFile();
    });
}

void TSingleInstance::OpenHandedFile() {
  if (!FHandedFile) return;
  const AnsiString fileName = std::move(*FHandedFile);
  FHandedFile.reset();
  if (OnOtherInstance) OnOtherInstance(this, fileName);
}
