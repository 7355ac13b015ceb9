#include "backends/fltk/backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "backends/fltk/controls.h"
#include "backends/fltk/fonts.h"
#include "backends/fltk/formpeer.h"
#include "backends/fltk/helpviewer.h"
#include "backends/fltk/listbox.h"
#include "backends/fltk/messagebox.h"
#include "backends/fltk/opendialog.h"
#include "backends/fltk/paintbox.h"
#include "backends/fltk/radiogroup.h"
#include "backends/fltk/scale.h"
#include "backends/fltk/statusbar.h"
#include "backends/fltk/tabcontrol.h"
#include "backends/fltk/xerrors.h"
#include "forms/userinput.h"
#include "rtl/programname.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xresource.h>

namespace fltkbackend {

namespace {

TFltkWidgetSet* installed = nullptr;

void TimerFired(void* data) {
  auto* timer = static_cast<TTimer*>(data);
  // Rescheduled first: the handler may stop, change or destroy the timer,
  // and each of those removes this timeout again.
  Fl::repeat_timeout(timer->Interval() / 1000.0, &TimerFired, data);
  userinput::TimerTick(*timer);
}

// The key of a keyboard event as a short cut (Ctrl+O, F1), 0 for a key
// that is none.
TShortCut ShortCutOfEvent() {
  const int key = Fl::event_key();
  TShortCut code = 0;
  if (key >= 'a' && key <= 'z') code = static_cast<TShortCut>(key - 'a' + 'A');
  else if (key >= '0' && key <= '9') code = static_cast<TShortCut>(key);
  else if (key > FL_F && key <= FL_F + 12) code = static_cast<TShortCut>(KeyF1 + key - FL_F - 1);
  if (!code) return 0;
  const int state = Fl::event_state();
  if (state & FL_CTRL) code |= scCtrl;
  if (state & FL_SHIFT) code |= scShift;
  if (state & FL_ALT) code |= scAlt;
  return code;
}

bool IsEnterKey() { return Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter; }

// A form's short cuts come before its widgets: a key pressed in an edit
// box presses the button as a click would, rather than reach the box.
// Enter that no widget took presses the form's default button, or nothing:
// FLTK's groups would move the focus down on it, past an edit box that
// refuses to be left (each box below in turn is tried until one lets the
// focus go), and the form layer alone moves the focus. A form whose window
// another client destroyed closes as by its close box
// (TFltkWidgetSet::FormWindowDestroyed); FLTK would close it too, but in the
// X window that is gone, and then make a new one if the form stays.
int Dispatch(int event, Fl_Window* window) {
  if (event == FL_CLOSE && window && fl_xevent && fl_xevent->type == DestroyNotify)
    if (TForm* form = FormOfWindow(window)) {
      Backend().FormWindowDestroyed(*form);
      return 1;
    }
  if (TForm* form = window ? FormOfWindow(window) : nullptr) {
    if (event == FL_KEYBOARD)
      if (const TShortCut key = ShortCutOfEvent(); key && userinput::ShortCut(*form, key)) return 1;
    if (event == FL_SHORTCUT && IsEnterKey()) {
      if (TButton* button = form->DefaultButton()) userinput::Click(*button);
      return 1;
    }
  }
  return Fl::handle_(event, window);
}

// The desktop's text resolution, the resource Xft.dpi; "" when it has none.
std::string XftDpi(Display* display) {
  const char* resources = XResourceManagerString(display);
  if (!resources) return "";
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(resources);
  std::string dpi;
  char* type = nullptr;
  XrmValue value{};
  if (db && XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
    dpi.assign(value.addr, value.size > 0 && value.addr[value.size - 1] == '\0' ? value.size - 1 : value.size);
  if (db) XrmDestroyDatabase(db);
  return dpi;
}

}  // namespace

TFltkWidgetSet& Backend() { return *installed; }

TFltkWidgetSet::TFltkWidgetSet() {
  // As FLTK opens the display itself: the user's locale for the input
  // method (Japanese input in the file dialog), then the connection, which
  // is tested here so that a missing display is an error and not an exit.
  setlocale(LC_CTYPE, "");
  XSetLocaleModifiers("");
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    const char* name = std::getenv("DISPLAY");
    throw EOSError(AnsiString("ディスプレイに接続できません（DISPLAY=") + (name && *name ? name : "未設定") + "）");
  }
  HandleXErrors(display);
  fl_open_display(display);
  SetScreenPPI(ScreenPPIFrom(std::getenv("SAVEEDIT_SCALE"), std::getenv("GDK_SCALE"), XftDpi(display).c_str()));
  // The X class of every window, its own dialogs' too.
  Fl_Window::default_xclass(ProgramName().c_str());
  SetUpDefaults();
  // The tips over the controls ("0～3"), in the Japanese face at the scale.
  Fl_Tooltip::font(FL_HELVETICA);
  Fl_Tooltip::size(Px(12));
  Fl::event_dispatch(&Dispatch);
  installed = this;
  RegisterPeer<TForm, TFormPeer>();
  RegisterPeer<TButton, TButtonPeer>();
  RegisterPeer<TEdit, TEditPeer>();
  RegisterPeer<TLabel, TLabelPeer>();
  RegisterPeer<TMemo, TMemoPeer>();
  RegisterPeer<TListBox, TListBoxPeer>();
  RegisterPeer<TPanel, TPanelPeer>();
  RegisterPeer<TRadioGroup, TRadioGroupPeer>();
  RegisterPeer<TTabControl, TTabControlPeer>();
  RegisterPeer<TStatusBar, TStatusBarPeer>();
  RegisterPeer<TImage, TImagePeer>();
  RegisterPeer<TPaintBox, TPaintBoxPeer>();
}

TFltkWidgetSet::~TFltkWidgetSet() {
  if (FWakeRead >= 0) {
    UnwatchDescriptor(FWakeRead);
    ::close(FWakeRead);
    ::close(FWakeWrite);
  }
  if (installed == this) installed = nullptr;
}

void TFltkWidgetSet::WakeMainLoop() {
  if (FWakeRead < 0) {
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;
    FWakeRead = ends[0];
    FWakeWrite = ends[1];
    WatchDescriptor(FWakeRead, [this] {
      char drained[64];
      while (::read(FWakeRead, drained, sizeof drained) > 0) {
      }
    });
  }
  const char byte = 1;
  // A full pipe wakes the loop already.
  (void)!::write(FWakeWrite, &byte, 1);
}

void TFltkWidgetSet::ShowForm(TForm& form) {
  // A window that is shown already comes to the front.
  form.Changed(TChange::Visible);
}

void TFltkWidgetSet::RunLoop() {
  while (!Application || !Application->Terminated()) {
    if (!Fl::first_window() && Application && !Application->MainForm()) break;
    if (Application && Application->AsyncCallsPending()) {
      Fl::check();  // what is waiting to be drawn (a window just shown) goes first
      Application->ProcessAsyncCalls();
      continue;
    }
    Fl::wait(1e20);
  }
}

void TFltkWidgetSet::RunModal(TForm& form) {
  DialogShown();
  // Its window was destroyed and the form stayed open (its close was
  // refused): in a new one.
  if (form.Visible() && !OwnerWindow(&form)) form.Changed(TChange::Visible);
  while (form.ModalResult() == mrNone && !(Application && Application->Terminated()) && form.Visible())
    Fl::wait(1e20);
  if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
}

void TFltkWidgetSet::FormWindowDestroyed(TForm& form) {
  if (auto* peer = dynamic_cast<TFormPeer*>(PeerOf(form))) peer->WindowDestroyed();
  // A modal form closes at once: its modal loop is what waits for that.
  if (form.Modal()) return userinput::CloseBox(form);
  // Any other (the main window) on the main loop's next turn, outside every
  // dialog that may be open over it, which could not take its question.
  if (!Application) return;
  FClosePending.insert(&form);
  Application->QueueAsyncCall([this] { ClosePending(); });
}

void TFltkWidgetSet::ClosePending() {
  while (!FClosePending.empty()) {
    TForm& form = **FClosePending.begin();
    FClosePending.erase(FClosePending.begin());
    userinput::CloseBox(form);
    // Kept open (the question about unsaved edits was cancelled): the form
    // goes on in a new window, where the old one was.
    if (form.Visible() && !(Application && Application->Terminated())) form.Changed(TChange::Visible);
  }
}

void TFltkWidgetSet::FormDestroyed(TForm& form) { FClosePending.erase(&form); }

bool TFltkWidgetSet::DisplayLost() const { return fltkbackend::DisplayLost(); }

Fl_Window* TFltkWidgetSet::OwnerWindow(TForm* owner) const {
  TForm* form = owner ? owner : (Application ? Application->MainForm() : nullptr);
  if (!form) return nullptr;
  TPeer* peer = PeerOf(*form);
  auto* window = peer ? dynamic_cast<Fl_Window*>(peer->Widget()) : nullptr;
  return window && window->shown() ? window : nullptr;
}

int TFltkWidgetSet::DoMessageBox(TForm* owner, const AnsiString& text, const AnsiString& caption, unsigned flags) {
  // A modal form open over the main window owns the box instead.
  Fl_Window* window = OwnerWindow(owner);
  if (Fl_Window* modal = Fl::modal()) window = modal;
  return RunMessageBox(window, text.str(), caption.str(), flags);
}

std::size_t TFltkWidgetSet::DoAskQuestion(TForm* owner, const TQuestion& question) {
  Fl_Window* window = OwnerWindow(owner);
  if (Fl_Window* modal = Fl::modal()) window = modal;
  return RunQuestion(window, question);
}

bool TFltkWidgetSet::ExecuteOpenDialog(TOpenDialog& dialog, TForm* owner) {
  return RunOpenDialog(dialog, FLastDirectory, OwnerWindow(owner));
}

void TFltkWidgetSet::UpdateTimer(TTimer& timer) {
  Fl::remove_timeout(&TimerFired, &timer);
  if (timer.Enabled() && timer.Interval() > 0) Fl::add_timeout(timer.Interval() / 1000.0, &TimerFired, &timer);
}

void TFltkWidgetSet::RemoveTimer(TTimer& timer) { Fl::remove_timeout(&TimerFired, &timer); }

void TFltkWidgetSet::WatchDescriptor(int descriptor, std::function<void()> ready) {
  UnwatchDescriptor(descriptor);
  auto& call = FWatched[descriptor];
  call = std::make_unique<std::function<void()>>(std::move(ready));
  Fl::add_fd(descriptor, FL_READ, [](int, void* data) { (*static_cast<std::function<void()>*>(data))(); }, call.get());
}

void TFltkWidgetSet::UnwatchDescriptor(int descriptor) {
  if (FWatched.erase(descriptor)) Fl::remove_fd(descriptor, FL_READ);
}

int TFltkWidgetSet::ScreenWidth() const { return Design(Fl::w()); }
int TFltkWidgetSet::ScreenHeight() const { return Design(Fl::h()); }
int TFltkWidgetSet::PixelsPerInch() const { return ScreenPPI(); }

bool TFltkWidgetSet::ShowHelp(TForm* owner, const AnsiString& helpFile, int context) {
  if (!FHelp) FHelp = std::make_unique<THelpViewer>();
  return FHelp->Show(OwnerWindow(owner), helpFile.str(), static_cast<unsigned>(context));
}

}  // namespace fltkbackend

std::unique_ptr<TWidgetSet> NewPlatformWidgetSet() { return std::make_unique<fltkbackend::TFltkWidgetSet>(); }
