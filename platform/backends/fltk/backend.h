#pragma once
// The FLTK backend: real X11 windows. Forms become double-buffered FLTK
// windows with one widget per control; user actions reach the neutral layer
// through userinput.h.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "forms/forms.h"
#include "forms/widgetset.h"

class Fl_Window;

namespace fltkbackend {

class THelpViewer;

class TFltkWidgetSet : public TWidgetSet {
public:
  // Connects to the X display named by $DISPLAY; raises EOSError when that
  // fails.
  TFltkWidgetSet();
  ~TFltkWidgetSet() override;

  void ShowForm(TForm& form) override;
  void FormDestroyed(TForm& form) override;
  void RunLoop() override;
  void RunModal(TForm& form) override;
  bool ExecuteOpenDialog(TOpenDialog& dialog, TForm* owner) override;
  // The program's own viewer, centred over Owner's window.
  bool ShowHelp(TForm* owner, const AnsiString& helpFile, int context) override;
  void UpdateTimer(TTimer& timer) override;
  void RemoveTimer(TTimer& timer) override;
  int ScreenWidth() const override;
  int ScreenHeight() const override;
  // From the desktop's settings (scale.h).
  int PixelsPerInch() const override;
  void WatchDescriptor(int descriptor, std::function<void()> ready) override;
  void UnwatchDescriptor(int descriptor) override;
  bool DisplayLost() const override;

  // Another client destroyed Form's window: FLTK forgets it, and the form
  // closes as by its close box (a modal one at once, any other on the main
  // loop's next turn). A form that stays open gets a new window.
  void FormWindowDestroyed(TForm& form);
  // A call queued from inside FLTK's wait (a timer's, which FLTK runs just
  // before it sleeps) would wait for the next event: a byte down a pipe of
  // our own, which the loop watches, wakes it.
  void WakeMainLoop() override;

  // How many dialogs and modal forms have been run so far: a press that
  // brought one up (an exit handler's message) is not also a click.
  unsigned DialogsShown() const noexcept { return FDialogsShown; }
  void DialogShown() noexcept { ++FDialogsShown; }

  // The window a dialog for Owner belongs to: Owner's, else the main form's.
  Fl_Window* OwnerWindow(TForm* owner) const;

protected:
  int DoMessageBox(TForm* owner, const AnsiString& text, const AnsiString& caption, unsigned flags) override;
  std::size_t DoAskQuestion(TForm* owner, const TQuestion& question) override;

private:
  void ClosePending();

  unsigned FDialogsShown = 0;
  // Forms whose window is gone and whose close is still to come.
  std::set<TForm*> FClosePending;
  int FWakeRead = -1, FWakeWrite = -1;
  std::map<int, std::unique_ptr<std::function<void()>>> FWatched;
  std::string FLastDirectory;
  std::unique_ptr<THelpViewer> FHelp;
};

// The installed FLTK backend.
TFltkWidgetSet& Backend();

}  // namespace fltkbackend
