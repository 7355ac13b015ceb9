#pragma once
// Forms and the application object.

#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "forms/comctrls.h"
#include "forms/extctrls.h"
#include "forms/msgbox.h"
#include "forms/stdctrls.h"

enum class TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
                       poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// The window frame around the client area, for a border style: the classic
// metrics the layouts were designed with (a sizeable window's outer 547 x 377
// holds a client area of 539 x 350).
struct TFrameExtents { int Left, Top, Right, Bottom; };
TFrameExtents FrameExtents(TFormBorderStyle style);

class THandlerTable;

class TForm : public TCustomForm {
public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;
  const char* ClassName() const override { return "TForm"; }
  const std::type_info& PeerClass() const override { return typeid(TForm); }
  // The layout properties of this class (see layoutprop.h).
  bool ReadProperty(const TLayoutProperty& p) override;

  // Width and Height are the outer size; the client area is inside the frame.
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientWidth(int v);
  void SetClientHeight(int v);
  TRect ClientRect() const override { return TRect{0, 0, ClientWidth(), ClientHeight()}; }
  // Keeps the client area at least MinClientWidth x MinClientHeight.
  void SetBounds(int left, int top, int width, int height) override;
  // The smallest client area the window may have, whoever sizes it (the
  // user, a stored placement, the program): ReadLayout makes it the
  // layout's own, so that no control ever lies outside the window. 0 for
  // none.
  int MinClientWidth() const noexcept { return FMinClientWidth; }
  int MinClientHeight() const noexcept { return FMinClientHeight; }
  void SetMinClientWidth(int v);
  void SetMinClientHeight(int v);

  // The dots per inch the window is drawn at (see ScaleToPPI): its screen's
  // until the backend says otherwise (a window on another monitor). The
  // form keeps the layouts' units whatever it is.
  int CurrentPPI() const;
  void SetCurrentPPI(int v) { FCurrentPPI = v; }

  TPosition Position() const noexcept { return FPosition; }
  void SetPosition(TPosition v) { FPosition = v; }
  TFormBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle v);

  // The button that Enter (Default) or Escape (Cancel) presses: the first
  // such button that is showing and enabled, or nullptr.
  TButton* DefaultButton() const;
  TButton* CancelButton() const;
  // The first button with that short cut that is showing and enabled, or
  // nullptr.
  TButton* ShortCutButton(TShortCut key) const;
  // The control after (or before) Current in keyboard order, wrapping round.
  TWinControl* FindNextControl(TWinControl* current, bool forward) const;

  TNotifyEvent OnCreate;
  // Asked first when the form is to close (Close, the close box, Alt+F4);
  // it may keep the form open.
  TCloseQueryEvent OnCloseQuery;
  TCloseEvent OnClose;
  TNotifyEvent OnShow;

  // Whether files dragged from another program may be dropped onto the form;
  // a drop reaches OnDropFiles (see userinput::DropFiles).
  bool AllowDropFiles() const noexcept { return FAllowDropFiles; }
  void SetAllowDropFiles(bool v) { FAllowDropFiles = v; Changed(TChange::Appearance); }
  TDropFilesEvent OnDropFiles;

  // Raises the shown form above the other windows, as far as the system
  // lets a program do that.
  void BringToFront() { if (Peer()) Peer()->BringToFront(); }

  // Fires OnCreate once; called when the form is created through the
  // application, else before it is first shown.
  void AfterConstruction();

  void Show();
  void Hide() { SetVisible(false); }
  // Shows the form modally and returns its ModalResult once it has closed.
  TModalResult ShowModal();
  bool Modal() const noexcept { return FModal; }
  // Asks the form to close: OnCloseQuery, then OnClose decide; the main
  // form's close ends the program, a modal form's ends its ShowModal.
  void Close();
  // OnCloseQuery's answer: whether the form may close.
  bool CloseQuery();

  // Centres the form on a screen of that size when Position asks for it.
  void PlaceOnScreen(int screenWidth, int screenHeight);

  // Reads the layout text (see layout.h) into this form: creates its
  // controls, sets their properties and binds handlers through Handlers.
  void ReadLayout(std::string_view text, const std::string& fileName, const THandlerTable& handlers);

  // A control of this form by name and class; raises EComponentError when
  // the layout has no such control.
  template <class T>
  T* Find(const char* name) const {
    T* found = dynamic_cast<T*>(FindComponent(name));
    if (!found) MissingComponent(name);
    return found;
  }

private:
  [[noreturn]] void MissingComponent(const char* name) const;
  bool CloseModal();

  TPosition FPosition = TPosition::poDesigned;
  TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
  int FMinClientWidth = 0, FMinClientHeight = 0;
  int FCurrentPPI = 0;
  bool FAllowDropFiles = false;
  bool FCreated = false;
  bool FModal = false;
};

// The form Control lies on (itself for a form), or nullptr.
TForm* GetParentForm(const TControl& control);

class EComponentError : public Exception { using Exception::Exception; };

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  // The program's name for the places it keeps on the system (its state and
  // runtime folders, its window classes; see rtl/programname.h). Set it
  // first, before the widget set is installed and before anything is
  // stored.
  const AnsiString& AppName() const;
  void SetAppName(const AnsiString& name);

  // The executable's path; setting it sets the title by the classic rule:
  // the file name after the last path separator, cut at its first ".",
  // its first character as it is and the rest in lower case (SAVEEDIT.EXE
  // gives "Saveedit", saveedit gives "saveedit").
  const AnsiString& ExeName() const noexcept { return FExeName; }
  void SetExeName(const AnsiString& path);
  const AnsiString& Title() const noexcept { return FTitle; }
  void SetTitle(const AnsiString& v) { FTitle = v; }
  // The program's icon, for a system that takes a window's icon from the
  // program (X11): its sizes as the window property _NET_WM_ICON holds
  // them (width, height, then the pixels as ARGB; 32-bit little-endian
  // numbers), packed by zlib after the number of bytes they unpack to (as
  // resources/make_pictures.py writes them). On Windows it is the
  // executable's icon resource.
  void SetIcon(std::string_view packed) { FIcon = packed; }
  std::string_view Icon() const noexcept { return FIcon; }
  const AnsiString& HelpFile() const noexcept { return FHelpFile; }
  void SetHelpFile(const AnsiString& v) { FHelpFile = v; }
  // Shows topic Context of HelpFile through the widget set's help viewer.
  bool HelpContext(int context);

  // A message box owned by the main window; returns the button pressed.
  int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags);
  // A question over the main window (see TQuestion); the index of the
  // button chosen.
  std::size_t Ask(const TQuestion& question);

  template <class T>
  void CreateForm(T*& reference) {
    T* form = new T(this);
    reference = form;
    if (!FMainForm) FMainForm = form;
    form->AfterConstruction();
  }
  TForm* MainForm() const noexcept { return FMainForm; }

  void Initialize() {}
  // Shows the main form and serves events until it has closed.
  void Run();
  void Terminate() { FTerminated = true; }
  bool Terminated() const noexcept { return FTerminated; }

  // The default error report: the message followed by "." when its last
  // byte comes after "." in ASCII, as the classic library has it (not after
  // a full stop, a blank, "!", ")" or ","; after a letter, a digit or "。"
  // it does); error icon, the title as caption.
  void ShowException(const Exception& e);
  void HandleException(const Exception& e) { ShowException(e); }

  // Runs an event handler; an Exception escaping it is reported and the
  // program goes on.
  template <class F>
  void Guard(F&& handler) {
    try {
      handler();
    } catch (const Exception& e) {
      HandleException(e);
    }
  }

  // Runs Call on a later turn of the main loop, outside every event handler
  // and every modal dialog or form, under the error report.
  void QueueAsyncCall(std::function<void()> call);
  bool AsyncCallsPending() const noexcept { return !FAsyncCalls.empty(); }
  // Runs the calls queued so far; the backends' main loop calls it.
  void ProcessAsyncCalls();

private:
  friend class TForm;
  AnsiString FExeName, FTitle, FHelpFile;
  std::string_view FIcon;
  std::deque<std::function<void()>> FAsyncCalls;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
};

// The one application object; created by the entry function (or a test).
extern TApplication* Application;
