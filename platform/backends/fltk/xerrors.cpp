#include "backends/fltk/xerrors.h"

#include <cstdio>
#include <set>
#include <string>
#include <tuple>

#include "forms/forms.h"
#include "rtl/cmdline.h"
#include "rtl/programname.h"

// After the project's headers: X11 declares a global "Font".
#include <X11/Xlib.h>

namespace fltkbackend {

namespace {

bool lost = false;

std::string Hex(unsigned long value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", value);
  return text;
}

// A request of the core protocol by its name in Xlib's error database; one
// of an extension by its numbers (major.minor).
std::string RequestName(Display* display, const XErrorEvent& e) {
  const std::string code = std::to_string(e.request_code);
  if (e.request_code >= 128) return code + "." + std::to_string(e.minor_code);
  char name[128] = "";
  XGetErrorDatabaseText(display, "XRequest", code.c_str(), "", name, sizeof name);
  return *name ? std::string(name) + " (" + code + ")" : code;
}

// Xlib calls this for every request the server refused, while it reads the
// connection; it must make no request itself. Only the first error of each
// kind is worth a line: a window that is gone makes every request on it
// fail the same way.
int ReportError(Display* display, XErrorEvent* e) {
  static std::set<std::tuple<int, int, int>> reported;
  if (!reported.insert({e->error_code, e->request_code, e->minor_code}).second) return 0;
  char text[256] = "";
  XGetErrorText(display, e->error_code, text, sizeof text);
  WriteStandardStream(true, ProgramName().str() + ": X のエラーを無視して続けます: " + text + "（要求 " +
                                RequestName(display, *e) + "、ID " + Hex(e->resourceid) +
                                "）。同じ種類のエラーはこれ以降表示しません。\n");
  return 0;
}

// The connection is gone. Xlib calls the exit handler below next, so this
// one may return (libX11 1.7 and later).
int ReportConnectionLost(Display* display) {
  if (!lost)
    WriteStandardStream(true, ProgramName().str() + ": ディスプレイ " + DisplayString(display) +
                                  " との接続が切れたので終了します。\n");
  lost = true;
  return 0;
}

// Instead of Xlib's exit(1), which would leave the program's markers
// behind: every event loop ends (they stop at Terminated, or at
// DisplayLost), and the entry function returns. Xlib makes no more requests
// on a display it has marked broken, so what the program does on its way
// out is harmless.
void EndAfterConnectionLost(Display*, void*) {
  lost = true;
  if (Application) Application->Terminate();
}

}  // namespace

void HandleXErrors(Display* display) {
  XSetErrorHandler(&ReportError);
  XSetIOErrorHandler(&ReportConnectionLost);
  XSetIOErrorExitHandler(display, &EndAfterConnectionLost, nullptr);
}

bool DisplayLost() noexcept { return lost; }

}  // namespace fltkbackend
