#include <cstdio>
#include <new>

#include "classes/fileutil.h"
#include "editor/Unit1.h"
#include "forms/widgetset.h"
#include "shell/winmain.h"
#include "sys/sys.h"

namespace {

AnsiString ExecutablePath(const char* fallback) {
  char path[4096];
  if (sys::GetModuleFileNameA(nullptr, path, sizeof path) > 0) return AnsiString(path);
  return AnsiString(fallback ? fallback : "saveedit");
}

// True when another copy holds the marker. Creating the marker is the test:
// two copies started at the same instant cannot both pass it. The handle is
// kept until the process ends.
bool AnotherCopyRuns() {
  if (sys::HANDLE existing = sys::OpenMutexA(sys::MUTEX_ALL_ACCESS, 0, "AppMutex")) {
    sys::CloseHandle(existing);
    return true;
  }
  sys::HANDLE mutex = sys::CreateMutexA(nullptr, 0, "AppMutex");
  if (mutex && sys::GetLastError() == sys::ERROR_ALREADY_EXISTS) {
    sys::CloseHandle(mutex);
    return true;
  }
  // Without a marker at all (no private folder for it) the editor still
  // starts: a second copy is then not refused, which is the lesser harm.
  return false;
}

}  // namespace

int shell::WinMain(int argc, char** argv) {
  // A file-size limit must come as a message, not end the window with the
  // player's edits.
  IgnoreFileSizeSignal();
  try {
    InstallWidgetSet(NewPlatformWidgetSet());
  } catch (const Exception& e) {
    std::fprintf(stderr, "saveedit: %s\n", e.Message().c_str());
    return 1;
  }
  TApplication application;
  application.SetExeName(ExecutablePath(argc > 0 ? argv[0] : nullptr));

  if (AnotherCopyRuns()) {
    ShowMessage("すでに起動しています");
    return 0;
  }
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const Exception& e) {
    Application->ShowException(e);
  } catch (const std::bad_alloc&) {
    Application->ShowException(EOutOfMemory("メモリが不足しています"));
  }
  return 0;
}
