#include "backends/fltk/helpviewer.h"

#include <cerrno>
#include <cstdio>

#include "backends/fltk/messagebox.h"
#include "backends/fltk/x11props.h"
#include "forms/dialogs.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Help_View.H>
#include <FL/fl_utf8.h>

namespace fltkbackend {

class THelpWindow : public Fl_Double_Window {
public:
  THelpWindow() : Fl_Double_Window(600, 520, "ヘルプ") {
    FView = new Fl_Help_View(0, 0, w(), h());
    FView->textfont(FL_HELVETICA);
    FView->textsize(14);
    end();
    resizable(FView);
    size_range(240, 160);
    xclass("saveedit");
    position((Fl::w() - w()) / 2, (Fl::h() - h()) / 2);
  }
  Fl_Help_View* View() const { return FView; }

private:
  Fl_Help_View* FView;
};

THelpViewer::THelpViewer() = default;
THelpViewer::~THelpViewer() = default;

bool THelpViewer::Show(Fl_Window* owner, const std::string& file, unsigned context) {
  FILE* f = fl_fopen(file.c_str(), "rb");
  if (!f) {
    const int error = errno;
    RunMessageBox(owner, "ヘルプファイル「" + file + "」を開けません。\n" + SysErrorMessage(error).str(), "ヘルプ",
                  MB_OK | MB_ICONERROR);
    return false;
  }
  fclose(f);
  if (!FWindow) {
    Fl_Group::current(nullptr);
    FWindow = std::make_unique<THelpWindow>();
  }
  if (FWindow->View()->load(file.c_str()) != 0) {
    RunMessageBox(owner, "ヘルプファイル「" + file + "」を読み込めません。", "ヘルプ", MB_OK | MB_ICONERROR);
    return false;
  }
  const char* title = FWindow->View()->title();
  FWindow->copy_label(title && *title ? title : "ヘルプ");
  if (context != 0) FWindow->View()->topline(std::to_string(context).c_str());
  FWindow->show();
  FixTitleEncoding(*FWindow);
  return true;
}

}  // namespace fltkbackend
