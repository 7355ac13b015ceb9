#pragma once
// The backend interface. One backend is linked into each executable:
// headless (tests), fltk (X11) or win32; the entry function installs it.

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>

#include "forms/graphics.h"
#include "forms/peer.h"

// The form layer's classes, which all call on the widget set; it knows them
// only by name.
class TControl;
class TForm;
class TTimer;
class TOpenDialog;
struct TQuestion;
class TFileChangeWatch;

class TWidgetSet {
public:
  virtual ~TWidgetSet() = default;

  // The peer class of one neutral control class (Control::PeerClass()); a
  // backend registers one for each in its constructor:
  //   RegisterPeer<TEdit, TEditPeer>();
  // Peer is constructed from a Control&; its widget is to exist when the
  // constructor returns, inside the widget of the control's parent, unless
  // the backend's NewPeer makes it.
  template <class Control, class Peer>
  void RegisterPeer() {
    FPeerClasses[std::type_index(typeid(Control))] = [](TControl& control) -> std::unique_ptr<TControlPeer> {
      return std::make_unique<Peer>(static_cast<Control&>(control));
    };
  }
  // A new peer for Control, of the class registered for PeerClass (its
  // Control.PeerClass()), or nullptr when the backend has none for that
  // class. A backend that does more with every new peer, before the peers
  // of the control's children are made, overrides it and calls this one
  // first.
  virtual std::unique_ptr<TControlPeer> NewPeer(TControl& control, const std::type_info& peerClass) const;

  // The form's peers exist and have been told every stored value (the form
  // layer made them, CreatePeers): what else showing it takes here. A form
  // that is shown already comes to the front.
  virtual void ShowForm(TForm& form) { (void)form; }
  // The form is being destroyed, its peers are gone: drop anything else
  // that refers to it.
  virtual void FormDestroyed(TForm& form) { (void)form; }
  // A control is being destroyed.
  virtual void ControlDestroyed(TControl&) {}

  // Serves events until Application->Terminated().
  virtual void RunLoop() = 0;
  // Serves events until Form.ModalResult() is set; other windows of the
  // program take no input meanwhile.
  virtual void RunModal(TForm& form) = 0;

  // A message box over Owner (see msgbox.h); the button pressed.
  int MessageBox(TForm* owner, const AnsiString& text, const AnsiString& caption, unsigned flags) {
    ++FMessagesShown;
    return DoMessageBox(owner, text, caption, flags);
  }
  // Asks Question (it has buttons, and its default and cancel buttons are
  // among them) in a modal box of the backend's own over Owner; the index
  // of the button chosen, the cancel button's for Escape and the close box.
  std::size_t AskQuestion(TForm* owner, const TQuestion& question) {
    ++FMessagesShown;
    return DoAskQuestion(owner, question);
  }
  // How many message boxes and questions have been shown so far: a focus
  // move whose exit handler showed one is held back (TCustomForm::FocusControl).
  unsigned MessagesShown() const noexcept { return FMessagesShown; }
  // Runs the dialog; on OK stores the chosen path in its FileName.
  virtual bool ExecuteOpenDialog(TOpenDialog& dialog, TForm* owner) = 0;
  // Shows topic Context of HelpFile in a help viewer over Owner; false when
  // it cannot be shown (the viewer has told the user why).
  virtual bool ShowHelp(TForm* owner, const AnsiString& helpFile, int context) = 0;

  // The timer's Enabled, Interval or OnTimer changed: start, restart or stop it.
  virtual void UpdateTimer(TTimer& timer) = 0;
  virtual void RemoveTimer(TTimer& timer) = 0;

  // The screen's size in the layouts' units (its pixels at 96 dots per
  // inch, see PixelsPerInch).
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  // The screen's dots per inch, 96 to 384 in steps of 24: what a form's
  // window is drawn at unless the backend gives it its own (TForm::CurrentPPI).
  virtual int PixelsPerInch() const { return ScreenPixelsPerInch; }

  // Application has queued a call: the main loop is to take a turn soon.
  virtual void WakeMainLoop() {}
  // Calls Ready from the event loop whenever Descriptor can be read (POSIX
  // backends), until it is unwatched.
  virtual void WatchDescriptor(int descriptor, std::function<void()> ready) { (void)descriptor; (void)ready; }
  virtual void UnwatchDescriptor(int descriptor) { (void)descriptor; }
  // Calls Ready from the event loop whenever the event Handle is signalled
  // (Windows backends), until it is unwatched.
  virtual void WatchHandle(void* handle, std::function<void()> ready) { (void)handle; (void)ready; }
  virtual void UnwatchHandle(void* handle) { (void)handle; }
  // Calls Changed from the event loop whenever the system reports a change
  // of FileName (see TFileChangeSource), until the watch returned is
  // destroyed. By default the system's reports, waited on through
  // WatchDescriptor or WatchHandle; the headless backend has a test's
  // instead. Raises Exception when the file cannot be watched.
  virtual std::unique_ptr<TFileChangeWatch> WatchFileChanges(const AnsiString& fileName, std::function<void()> changed);

  // The connection to the window system is gone (the X server ended): the
  // event loops have ended, and nothing can be shown any more.
  virtual bool DisplayLost() const { return false; }

protected:
  // The backend's message box and question (MessageBox, AskQuestion).
  virtual int DoMessageBox(TForm* owner, const AnsiString& text, const AnsiString& caption, unsigned flags) = 0;
  virtual std::size_t DoAskQuestion(TForm* owner, const TQuestion& question) = 0;

private:
  std::map<std::type_index, std::function<std::unique_ptr<TControlPeer>(TControl&)>> FPeerClasses;
  unsigned FMessagesShown = 0;
};

void InstallWidgetSet(std::unique_ptr<TWidgetSet> widgetSet);
// The backend linked into the program (fltk on Linux, win32 on Windows):
// connects to the display, or raises Exception saying why it cannot.
std::unique_ptr<TWidgetSet> NewPlatformWidgetSet();
// The installed backend; raises Exception when none is.
TWidgetSet& WidgetSet();
bool HasWidgetSet();
