/*
 * Connects the form layer to Win32: it registers the window classes and peer types, gives controls
 * their native windows, and runs the message loops, timers and dialogs. Both loops take messages
 * without blocking and sleep in WaitForInput when the queue is empty, which is also where watched
 * handles are served. The constructor installs the object as the one Backend() returns; TimerProc,
 * a static function that gets no object, reaches the timer maps through it.
 */
#include "backends/win32/backend.h"

#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "backends/win32/controls.h"
#include "backends/win32/dpi.h"
#include "backends/win32/formpeer.h"
#include "backends/win32/helpviewer.h"
#include "backends/win32/listbox.h"
#include "backends/win32/messagebox.h"
#include "backends/win32/opendialog.h"
#include "backends/win32/paintbox.h"
#include "backends/win32/radiogroup.h"
#include "backends/win32/statusbar.h"
#include "backends/win32/tabcontrol.h"
#include "forms/userinput.h"
#include "rtl/programname.h"
#include "rtl/unicode.h"

namespace win32 {

namespace {

const wchar_t* const kTimerClass = L"Timer";

TWin32WidgetSet* theWidgetSet = nullptr;

}  // namespace

TWin32WidgetSet* Backend() noexcept { return theWidgetSet; }

// The program's name and the kind joined, so that each program has class names of its own: "demo"
// and "Timer" give "DemoTimer". Only a first letter from a to z is raised; an empty name leaves
// the kind alone.
std::wstring WindowClassName(const wchar_t* kind) {
  std::wstring name = Utf8ToWide(ProgramName());
  if (!name.empty() && name[0] >= L'a' && name[0] <= L'z') name[0] = static_cast<wchar_t>(name[0] - L'a' + L'A');
  return name + kind;
}

TWin32WidgetSet::TWin32WidgetSet() {
  theWidgetSet = this;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.hInstance = inst;
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpfnWndProc = &TFormPeer::Proc;
  // The class name is held in a local because wc keeps only a pointer to its characters, which
  // must live until RegisterClassExW has copied them.
  const std::wstring formClass = WindowClassName(kFormClass);
  wc.lpszClassName = formClass.c_str();
  wc.hIcon = ::LoadIconW(inst, MAKEINTRESOURCEW(1));
  ::RegisterClassExW(&wc);
  // The same structure serves the remaining classes, so the form's icon is taken out before they
  // are registered.
  wc.hIcon = nullptr;
  wc.lpfnWndProc = &TDrawnPeer::Proc;
  for (const wchar_t* kind : {kPanelClass, kImageClass, kPaintBoxClass}) {
    const std::wstring cls = WindowClassName(kind);
    wc.lpszClassName = cls.c_str();
    ::RegisterClassExW(&wc);
  }
  wc.lpfnWndProc = &TWin32WidgetSet::TimerProc;
  const std::wstring timerClass = WindowClassName(kTimerClass);
  wc.lpszClassName = timerClass.c_str();
  ::RegisterClassExW(&wc);
  // A message-only window: never shown, it exists to receive WM_TIMER and the empty message
  // WakeMainLoop posts. Its class has to be registered by then.
  FTimerWindow = ::CreateWindowExW(0, timerClass.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
  RegisterPeer<TForm, TFormPeer>();
  RegisterPeer<TButton, TButtonPeer>();
  RegisterPeer<TEdit, TEditPeer>();
  RegisterPeer<TMemo, TMemoPeer>();
  RegisterPeer<TListBox, TListBoxPeer>();
  RegisterPeer<TLabel, TLabelPeer>();
  RegisterPeer<TPanel, TPanelPeer>();
  RegisterPeer<TRadioGroup, TRadioGroupPeer>();
  RegisterPeer<TTabControl, TTabControlPeer>();
  RegisterPeer<TStatusBar, TStatusBarPeer>();
  RegisterPeer<TImage, TImagePeer>();
  RegisterPeer<TPaintBox, TPaintBoxPeer>();
}

TWin32WidgetSet::~TWin32WidgetSet() {
  if (FTimerWindow) ::DestroyWindow(FTimerWindow);
  // Cleared only if it still points here, so that a widget set created later stays installed.
  if (theWidgetSet == this) theWidgetSet = nullptr;
}

// A peer with its native window: a form's own, owned by the main form's (so
// that the about box stays over the editor); a control's inside its form's
// window. A control's window waits for the rest of its form's while the
// form is being made (TFormPeer::Build).
std::unique_ptr<TControlPeer> TWin32WidgetSet::NewPeer(TControl& control, const std::type_info& peerClass) const {
  std::unique_ptr<TControlPeer> made = TWidgetSet::NewPeer(control, peerClass);
  // The cast is unchecked: every peer class registered in the constructor has to derive from
  // TWinPeer.
  auto* peer = static_cast<TWinPeer*>(made.get());
  if (!peer) return made;
  if (control.PeerClass() == typeid(TForm)) {
    TForm* main = Application ? Application->MainForm() : nullptr;
    // The main form, and a form made while there is none, gets no owner.
    peer->Create(main && main != &control ? FormWindow(main) : nullptr);
  } else {
    // The control's form may be missing or have no peer yet; the window is then realized without a
    // parent instead of being deferred.
    auto* form = GetParentForm(control) ? static_cast<TFormPeer*>(GetParentForm(control)->Peer()) : nullptr;
    if (form && !form->Built()) form->Defer(*peer);
    else peer->Realize(form ? form->Handle() : nullptr);
  }
  return made;
}

HWND TWin32WidgetSet::FormWindow(const TForm* form) const {
  auto* peer = form ? dynamic_cast<TWinPeer*>(form->Peer()) : nullptr;
  return peer ? peer->Handle() : nullptr;
}

void TWin32WidgetSet::ShowForm(TForm& form) {
  auto* peer = static_cast<TFormPeer*>(form.Peer());
  if (!peer) return;
  // Build comes first: the windows of deferred controls have to exist before one of them can take
  // the focus below.
  peer->Build();
  ::ShowWindow(peer->Handle(), SW_SHOW);
  ::SetForegroundWindow(peer->Handle());
  if (!form.ActiveControl())
    if (TWinControl* first = form.FindNextControl(nullptr, true)) form.FocusControl(first);
  // Asked again, since FocusControl may just have set it. The native focus follows the layer's
  // choice, and only for a control that has a peer.
  if (TWinControl* active = form.ActiveControl())
    if (active->Peer()) active->Peer()->SetFocus();
}

void TWin32WidgetSet::WatchHandle(void* handle, std::function<void()> ready) {
  FWatchedHandles[static_cast<HANDLE>(handle)] = std::move(ready);
}

void TWin32WidgetSet::UnwatchHandle(void* handle) { FWatchedHandles.erase(static_cast<HANDLE>(handle)); }

// Sleeps until a message comes or a watched handle is signalled: never
// wakes while nothing happens.
void TWin32WidgetSet::WaitForInput() {
  std::vector<HANDLE> handles;
  // The wait takes at most MAXIMUM_WAIT_OBJECTS - 1 handles, as the message queue uses the last
  // place.
  for (const auto& [handle, ready] : FWatchedHandles)
    if (handles.size() < MAXIMUM_WAIT_OBJECTS - 1) handles.push_back(handle);
  const auto count = static_cast<DWORD>(handles.size());
  // MWMO_INPUTAVAILABLE also returns for input that an earlier peek saw but left in the queue;
  // without it the wait would sleep until something newer came.
  const DWORD woke = ::MsgWaitForMultipleObjectsEx(count, handles.data(), INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  // With two handles, results 0 and 1 are their places in the vector and 2 means a message, which
  // the calling loop then fetches.
  if (woke < WAIT_OBJECT_0 || woke >= WAIT_OBJECT_0 + count) return;
  const auto it = FWatchedHandles.find(handles[woke - WAIT_OBJECT_0]);
  if (it == FWatchedHandles.end()) return;
  auto ready = it->second;  // the call may unwatch it
  if (Application) Application->Guard(ready);
  else ready();
}

void TWin32WidgetSet::RunLoop() {
  MSG msg;
  while (!(Application && Application->Terminated())) {
    // Queued calls run before the next message. The loop then starts over, so that a call that
    // terminates the application ends it without another wait.
    if (Application && Application->AsyncCallsPending()) {
      Application->ProcessAsyncCalls();
      continue;
    }
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      WaitForInput();
      continue;
    }
    if (msg.message == WM_QUIT) break;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

void TWin32WidgetSet::RunModal(TForm& form) {
  // Every other window of the program takes no input while the form is up.
  std::vector<HWND> disabled;
  if (Application)
    for (int i = 0; i < Application->ComponentCount(); ++i)
      if (auto* other = dynamic_cast<TForm*>(Application->Components(i)); other && other != &form)
        if (HWND h = FormWindow(other); h && ::IsWindowEnabled(h)) {
          ::EnableWindow(h, FALSE);
          // Only windows that were enabled are noted. If form B is modal over A and opens C, C
          // disables just B, and closing C leaves A disabled for B.
          disabled.push_back(h);
        }
  MSG msg;
  // Ends once a handler sets a result. A form that arrives with a result other than mrNone gets no
  // loop at all.
  while (form.ModalResult() == mrNone) {
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      WaitForInput();
      continue;
    }
    // The quit message has been taken from the queue, so it is posted again with its exit code for
    // the loop outside, which may be that of another modal form.
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      form.SetModalResult(mrCancel);
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  for (HWND h : disabled) ::EnableWindow(h, TRUE);
  // Comes after the enabling, since a disabled window takes no input. The front one is the first
  // in component order, not necessarily the form's owner.
  if (!disabled.empty()) ::SetActiveWindow(disabled.front());
}

int TWin32WidgetSet::DoMessageBox(TForm* owner, const AnsiString& text, const AnsiString& caption, unsigned flags) {
  return RunMessageBox(FormWindow(owner), text, caption, flags);
}

std::size_t TWin32WidgetSet::DoAskQuestion(TForm* owner, const TQuestion& question) {
  return RunQuestion(FormWindow(owner), question);
}

bool TWin32WidgetSet::ExecuteOpenDialog(TOpenDialog& dialog, TForm* owner) {
  return RunOpenDialog(dialog, FormWindow(owner));
}

bool TWin32WidgetSet::ShowHelp(TForm* owner, const AnsiString& helpFile, int context) {
  // The qualifier is needed: inside the class the plain name finds this method, not the
  // namespace's function.
  return win32::ShowHelp(FormWindow(owner), helpFile, static_cast<unsigned>(context));
}

int TWin32WidgetSet::ScreenWidth() const { return ScaleFromPPI(::GetSystemMetrics(SM_CXSCREEN), SystemDpi()); }
int TWin32WidgetSet::ScreenHeight() const { return ScaleFromPPI(::GetSystemMetrics(SM_CYSCREEN), SystemDpi()); }
int TWin32WidgetSet::PixelsPerInch() const { return SystemDpi(); }

LRESULT CALLBACK TWin32WidgetSet::TimerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && theWidgetSet) {
    // KillTimer does not remove a WM_TIMER already posted. Ids are not reused, so such a late tick
    // finds no entry and is dropped.
    auto it = theWidgetSet->FTimers.find(static_cast<UINT_PTR>(wp));
    if (it != theWidgetSet->FTimers.end()) userinput::TimerTick(*it->second);
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

void TWin32WidgetSet::UpdateTimer(TTimer& timer) {
  // Any change starts the timer afresh under a new id, and the early return below leaves a
  // disabled timer or a zero interval stopped.
  RemoveTimer(timer);
  if (!timer.Enabled() || timer.Interval() == 0) return;
  const UINT_PTR id = FNextTimerId++;
  FTimers[id] = &timer;
  FTimerIds[&timer] = id;
  ::SetTimer(FTimerWindow, id, timer.Interval(), nullptr);
}

// Harmless for a timer that is not running. The maps hold plain pointers, so a timer has to be
// removed before it is destroyed.
void TWin32WidgetSet::RemoveTimer(TTimer& timer) {
  auto it = FTimerIds.find(&timer);
  if (it == FTimerIds.end()) return;
  ::KillTimer(FTimerWindow, it->second);
  FTimers.erase(it->second);
  // Last, because the id used above is read through this entry.
  FTimerIds.erase(it);
}

}  // namespace win32

std::unique_ptr<TWidgetSet> NewPlatformWidgetSet() { return std::make_unique<win32::TWin32WidgetSet>(); }
