#pragma once
// The backend interface. One backend is linked into each executable:
// headless (tests), fltk (X11) or win32; the entry function installs it.

#include <memory>

#include "forms/forms.h"

class TWidgetSet {
public:
  virtual ~TWidgetSet() = default;

  // Creates the native window and peers of the form's controls (replaying
  // every stored property) if not done yet, and shows it.
  // Hiding goes through the form's Visible, which its peer follows.
  virtual void ShowForm(TForm& form) = 0;
  // The form is being destroyed: drop anything that refers to it.
  virtual void FormDestroyed(TForm& form) = 0;
  // A control is being destroyed.
  virtual void ControlDestroyed(TControl&) {}

  // Serves events until Application->Terminated().
  virtual void RunLoop() = 0;
  // Serves events until Form.ModalResult() is set; other windows of the
  // program take no input meanwhile.
  virtual void RunModal(TForm& form) = 0;

  virtual int MessageBox(TForm* owner, const AnsiString& text, const AnsiString& caption, unsigned flags) = 0;
  // Runs the dialog; on OK stores the chosen path in its FileName.
  virtual bool ExecuteOpenDialog(TOpenDialog& dialog, TForm* owner) = 0;
  // Shows topic Context of HelpFile in a help viewer over Owner; false when
  // it cannot be shown (the viewer has told the user why).
  virtual bool ShowHelp(TForm* owner, const AnsiString& helpFile, int context) = 0;

  // The timer's Enabled, Interval or OnTimer changed: start, restart or stop it.
  virtual void UpdateTimer(TTimer& timer) = 0;
  virtual void RemoveTimer(TTimer& timer) = 0;

  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;

  // Application has queued a call: the main loop is to take a turn soon.
  virtual void WakeMainLoop() {}
  // Calls Ready from the event loop whenever Descriptor can be read (POSIX
  // backends), until it is unwatched.
  virtual void WatchDescriptor(int descriptor, std::function<void()> ready) { (void)descriptor; (void)ready; }
  virtual void UnwatchDescriptor(int descriptor) { (void)descriptor; }
};

void InstallWidgetSet(std::unique_ptr<TWidgetSet> widgetSet);
// The backend linked into the program (fltk on Linux, win32 on Windows):
// connects to the display, or raises Exception saying why it cannot.
std::unique_ptr<TWidgetSet> NewPlatformWidgetSet();
// The installed backend; raises Exception when none is.
TWidgetSet& WidgetSet();
bool HasWidgetSet();
