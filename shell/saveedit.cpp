// The program's entry function: one running copy, the editor window as the
// main window, the message loop, and the report of errors that escape it.
// Always returns 0 once a window system is there; without one it says why
// on the standard error and returns 1.

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#ifdef SAVEEDIT_WINDOW_ICONS
#include "embedded/saveedit_icons.h"
#endif
#include "classes/fileutil.h"
#include "editor/Unit1.h"
#include "forms/appentry.h"
#include "forms/widgetset.h"
#include "rtl/filenames.h"
#include "sys/sys.h"

namespace {

AnsiString ExecutablePath() {
  char path[4096];
  if (sys::GetModuleFileNameA(nullptr, path, sizeof path) > 0) return AnsiString(path);
  return Application->AppName();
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

// The files named on the command line, as paths: a file URI is decoded, and
// a relative path made absolute, so that it still names the same file when
// it is handed to a copy running in another folder.
std::vector<AnsiString> FilesToOpen(const std::vector<std::string>& arguments) {
  std::vector<AnsiString> files;
  for (const std::string& argument : arguments) files.push_back(ExpandFileName(FileNameFromText(AnsiString(argument))));
  return files;
}

// A later start given a file: the running copy opens it and comes to the
// front, and this start ends.
int HandOver(const std::vector<AnsiString>& files) {
  if (files.size() > 1) {
    ShowMessage(TForm1::OneFileOnly);
    return 1;
  }
  if (TApplication::HandToRunningCopy("AppMutex", files.front())) return 0;
  ShowMessage("すでに起動しています。起動中のウィンドウにファイル \"" + files.front() + "\" を渡せませんでした。");
  return 1;
}

}  // namespace

int program::WinMain(const std::vector<std::string>& arguments) {
  // A file-size limit must come as a message, not end the window with the
  // player's edits.
  IgnoreFileSizeSignal();
  TApplication application;
  // Its state folder (savetool's too), the folder of its single-instance
  // marker and its window classes are named after it: set before the
  // widget set names the first window class.
  application.SetAppName("saveedit");
#ifdef SAVEEDIT_WINDOW_ICONS
  for (const char* size : {"16", "32", "48", "128", "256"})
    application.AddIconPicture(saveedit_icons(std::string("saveedit-") + size + ".png"));
#endif
  try {
    InstallWidgetSet(NewPlatformWidgetSet());
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s: %s\n", application.AppName().c_str(), e.Message().c_str());
    return 1;
  }
  application.SetExeName(ExecutablePath());

  const std::vector<AnsiString> files = FilesToOpen(arguments);
  if (AnotherCopyRuns()) {
    if (!files.empty()) return HandOver(files);
    ShowMessage("すでに起動しています");
    return 0;
  }
  try {
    Application->Initialize();
    // Opened at once, so that a later start finds it even while this one
    // is still building its window.
    Application->ServeOtherInstances("AppMutex");
    Application->CreateForm(Form1);
    Application->OnOtherInstance = [](TObject*, const AnsiString& fileName) {
      Form1->BringToFront();
      Form1->OpenSaveFile(fileName);
    };
    // Loaded once the window is shown, as if chosen in the dialog.
    if (!files.empty()) Application->QueueAsyncCall([files] { Form1->OpenSaveFiles(files); });
    Application->Run();
  } catch (const Exception& e) {
    Application->ShowException(e);
  } catch (const std::bad_alloc&) {
    Application->ShowException(EOutOfMemory("メモリが不足しています"));
  }
  return 0;
}
