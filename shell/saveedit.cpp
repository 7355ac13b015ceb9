// The program's entry function: its options, one running copy, the editor
// window as the main window, the message loop, and the report of errors
// that escape it. A later start hands its file to the running copy before
// it connects to the display: it needs one only for a message. Returns 0
// once a window system is there (2 for an unknown option); without one,
// where a window or a message was needed, or when the display went away
// while it ran, it says why on the standard error and returns 1.

#include <new>
#include <string>
#include <string_view>
#include <vector>

#ifdef SAVEEDIT_WINDOW_ICONS
#include "embedded/saveedit_icons.h"
#endif
#include "classes/replacement.h"
#include "editor/Unit1.h"
#include "forms/appentry.h"
#include "forms/dialogs.h"
#include "forms/singleinstance.h"
#include "forms/widgetset.h"
#include "rtl/cmdline.h"
#include "rtl/filenames.h"
#include "sys/handover.h"

namespace {

// The marker that the running copy holds, and the name of the channel
// beside it through which a later start hands over its file.
constexpr const char* InstanceName = "AppMutex";

AnsiString ExecutablePath() {
  char path[4096];
  if (sys::GetModuleFileNameA(nullptr, path, sizeof path) > 0) return AnsiString(path);
  return Application->AppName();
}

// Connects to the window system the first time a window or a message box
// is needed; false, having said why on the standard error, when it cannot.
bool OpenWindowSystem() {
  if (HasWidgetSet()) return true;
  try {
    InstallWidgetSet(NewPlatformWidgetSet());
    return true;
  } catch (const Exception& e) {
    WriteStandardStream(true, Application->AppName() + ": " + e.Message() + "\n");
    return false;
  }
}

// A simple message; without a window system, on the standard error.
void Say(const AnsiString& text) {
  if (OpenWindowSystem()) ShowMessage(text);
  else WriteStandardStream(true, Application->AppName() + ": " + text + "\n");
}

// Text for someone at a command line, on the standard output or error; a
// program started without them (a Windows program started from Explorer)
// shows it in a message box. Returns ExitCode, or 1 when the text could not
// be shown.
int Tell(const AnsiString& text, bool error, int exitCode) {
  if (HasStandardStream(error)) return WriteStandardStream(error, text) ? exitCode : 1;
  if (!OpenWindowSystem()) return 1;
  Application->MessageBox(text, Application->Title(), MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
  return exitCode;
}

AnsiString Usage() {
  const AnsiString name = Application->AppName();
  return "使い方: " + name + " [ファイル]\n"
         "        " + name + " --help | --version\n"
         "セーブファイル（savedata.dat）を編集するウィンドウを開きます。\n"
         "ファイルを指定すると、それを読み込みます（file: の URI も可）。\n"
         "すでに起動しているときは、そのウィンドウにファイルを渡します。\n"
         "\n"
         "  --help     この使い方を表示して終了します\n"
         "  --version  版数を表示して終了します\n"
         "  --         以降の引数はすべてファイル名です（\"-\" で始まっても）\n";
}

// The command line as getopt reads it: before "--", an argument beginning
// with "-" (other than "-" itself) is an option, wherever it stands;
// everything else, and everything after "--", names a file.
//
// --handover-wait-ms=N, which the usage leaves out, is how long a later
// start waits for the running copy to take its file (sys::HandOverWaitMs):
// the tests of a copy that answers nobody shorten it.
struct TCommandLine {
  enum { Run, Help, Version, Unknown } Action = Run;
  std::string UnknownOption;
  std::vector<std::string> Files;
  sys::DWORD HandOverWaitMs = sys::DefaultHandOverWaitMs;
};

constexpr std::string_view HandOverWaitOption = "--handover-wait-ms=";

TCommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
  TCommandLine line;
  bool options = true;
  for (const std::string& argument : arguments) {
    if (!options || argument.size() < 2 || argument[0] != '-') {
      line.Files.push_back(argument);
    } else if (argument == "--") {
      options = false;
    } else if (argument == "--help" || argument == "--version") {
      if (line.Action == TCommandLine::Run) line.Action = argument == "--help" ? TCommandLine::Help : TCommandLine::Version;
    } else if (argument.rfind(HandOverWaitOption, 0) == 0) {
      line.HandOverWaitMs = sys::HandOverWaitMs(argument.c_str() + HandOverWaitOption.size());
    } else if (line.Action != TCommandLine::Unknown) {
      line.Action = TCommandLine::Unknown;
      line.UnknownOption = argument;
    }
  }
  return line;
}

// The files named on the command line, as paths: a file URI is decoded, and
// a relative path made absolute, so that it still names the same file when
// it is handed to a copy running in another folder. A text that names no
// file of this computer (another scheme or host) is the refusal's message.
struct TFilesToOpen {
  std::vector<AnsiString> Paths;
  AnsiString Refusal;
};

TFilesToOpen FilesToOpen(const std::vector<std::string>& texts) {
  TFilesToOpen files;
  if (texts.size() > 1) files.Refusal = TForm1::OneFileOnly;
  else
    try {
      for (const std::string& text : texts) files.Paths.push_back(ExpandFileName(FileNameFromText(AnsiString(text))));
    } catch (const EFileNameError& e) {
      files.Refusal = e.Message();
    }
  return files;
}

// A later start: a file goes to the running copy, which opens it and comes
// to the front, and this start ends. Only a message needs the display.
int LaterStart(const TSingleInstance& instance, const TFilesToOpen& files, sys::DWORD waitMs) {
  if (!files.Refusal.IsEmpty()) {
    Say(files.Refusal);
    return 1;
  }
  if (files.Paths.empty()) {
    // Once the player has read why nothing new opens, the running window
    // comes to the front, where they can go on.
    Say("すでに起動しています");
    instance.HandOver("", waitMs);
    return 0;
  }
  if (instance.HandOver(files.Paths.front(), waitMs)) return 0;
  Say("すでに起動しています。起動中のウィンドウにファイル \"" + files.Paths.front() + "\" を渡せませんでした。");
  return 1;
}

}  // namespace

int program::WinMain(const std::vector<std::string>& arguments) {
  // A file-size limit must come as a message, not end the window with the
  // player's edits.
  IgnoreFileSizeSignal();
  // Given up last, once everything else has ended: until then a later
  // start finds this copy running.
  TSingleInstance instance(InstanceName);
  TApplication application;
  // Its state folder (savetool's too), the folder of its single-instance
  // marker and its window classes are named after it: set before the
  // widget set names the first window class.
  application.SetAppName("saveedit");
#ifdef SAVEEDIT_WINDOW_ICONS
  application.SetIcon(saveedit_icons("saveedit-icon.argb.zlib"));
#endif
  application.SetExeName(ExecutablePath());

  const TCommandLine line = ReadCommandLine(arguments);
  switch (line.Action) {
    case TCommandLine::Help: return Tell(Usage(), false, 0);
    case TCommandLine::Version: return Tell(application.AppName() + " " SAVEEDIT_VERSION "\n", false, 0);
    case TCommandLine::Unknown:
      return Tell(application.AppName() + ": 不明なオプションです: " + line.UnknownOption + "\n" + Usage(), true, 2);
    case TCommandLine::Run: break;
  }

  const TFilesToOpen files = FilesToOpen(line.Files);
  if (!instance.Claim()) return LaterStart(instance, files, line.HandOverWaitMs);
  if (!OpenWindowSystem()) return 1;
  try {
    Application->Initialize();
    // Opened at once, so that a later start finds it even while this one
    // is still building its window.
    instance.ServeOtherInstances();
    Application->CreateForm(Form1);
    // Without a private run folder this copy stands alone: no later start
    // is refused or handed over, and the status bar says why.
    Form1->ShowRunFolderProblem(TSingleInstance::Problem());
    instance.OnOtherInstance = [](TObject*, const AnsiString& fileName) {
      Form1->BringToFront();
      Form1->OpenHandedFile(fileName);
    };
    // Opened once the window is shown, as if chosen in the dialog.
    if (!files.Refusal.IsEmpty()) Application->QueueAsyncCall([message = files.Refusal] { ShowMessage(message); });
    else if (!files.Paths.empty()) Application->QueueAsyncCall([paths = files.Paths] { Form1->OpenSaveFiles(paths); });
    Application->Run();
    // Once the window has closed no later start's file is taken.
    instance.StopServing();
    // The display went away (the X server ended): nothing could be asked
    // or shown any more. The program ends as a failure, having said so.
    if (WidgetSet().DisplayLost()) {
      if (Form1->HasUnsavedEdits())
        WriteStandardStream(true, application.AppName() + ": 書き込んでいない変更は失われました。\n");
      return 1;
    }
  } catch (const Exception& e) {
    Application->ShowException(e);
  } catch (const std::bad_alloc&) {
    Application->ShowException(EOutOfMemory("メモリが不足しています"));
  }
  return 0;
}
