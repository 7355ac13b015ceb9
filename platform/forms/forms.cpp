/*
 * Sizes, shows and closes forms, finds the controls that keys lead to, and runs the application's
 * messages, main loop and queued calls. A form stores its outer size and works out the client area
 * from the border style's frame. Showing fires OnCreate if it is still due, places the form, then
 * creates its peers; closing asks OnCloseQuery and then OnClose, and either can refuse. Forms
 * reach the main form and the end of the program through the global Application. Many steps pass
 * over a missing widget set, but message boxes, questions, modal forms and the main loop need one.
 */
#include "forms/forms.h"

#include <algorithm>

#include "forms/widgetset.h"
#include "rtl/programname.h"
#include "rtl/saturate.h"

// Set by the first TApplication constructed and cleared by that object's destructor. Outside that
// time it is null, so forms test it before use.
TApplication* Application = nullptr;

TFrameExtents FrameExtents(TFormBorderStyle style) {
  switch (style) {
    case TFormBorderStyle::bsNone: return {0, 0, 0, 0};
    case TFormBorderStyle::bsSizeable:
    case TFormBorderStyle::bsSizeToolWin: return {4, 23, 4, 4};
    case TFormBorderStyle::bsSingle:
    case TFormBorderStyle::bsDialog: return {3, 22, 3, 3};
    case TFormBorderStyle::bsToolWindow: return {3, 18, 3, 3};
  }
  // Reached only by a value outside the enumerators, which counts as having no frame.
  return {0, 0, 0, 0};
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {
  SetVisible(false);
  SetBounds(0, 0, 320, 240);
}

// Peers go in the body, while the base classes they were made from still exist. Clearing FMainForm
// keeps the application from pointing at a form that is gone.
TForm::~TForm() {
  if (HasWidgetSet()) {
    DestroyPeers(*this);
    WidgetSet().FormDestroyed(*this);
  }
  if (Application && Application->FMainForm == this) Application->FMainForm = nullptr;
}

int TForm::ClientWidth() const {
  const auto f = FrameExtents(FBorderStyle);
  return SubSat(Width(), f.Left + f.Right);
}

// For the starting size of 320 x 240 with a sizeable frame, the client area is 320 - (4 + 4) = 312
// by 240 - (23 + 4) = 213.
int TForm::ClientHeight() const {
  const auto f = FrameExtents(FBorderStyle);
  return SubSat(Height(), f.Top + f.Bottom);
}

void TForm::SetClientWidth(int v) {
  const auto f = FrameExtents(FBorderStyle);
  SetWidth(AddSat(v, f.Left + f.Right));
}

void TForm::SetClientHeight(int v) {
  const auto f = FrameExtents(FBorderStyle);
  SetHeight(AddSat(v, f.Top + f.Bottom));
}

// The minimum is for the client area, so the frame is added before comparing: a minimum of 539 in
// a sizeable frame keeps the outer width at 547 or more.
void TForm::SetBounds(int left, int top, int width, int height) {
  const auto f = FrameExtents(FBorderStyle);
  if (FMinClientWidth > 0) width = std::max(width, AddSat(FMinClientWidth, f.Left + f.Right));
  if (FMinClientHeight > 0) height = std::max(height, AddSat(FMinClientHeight, f.Top + f.Bottom));
  TWinControl::SetBounds(left, top, width, height);
}

void TForm::SetMinClientWidth(int v) {
  FMinClientWidth = std::max(0, v);
  // Setting the present bounds again applies the new minimum at once; a form that is already large
  // enough keeps its size.
  SetBounds(Left(), Top(), Width(), Height());
}

void TForm::SetMinClientHeight(int v) {
  FMinClientHeight = std::max(0, v);
  SetBounds(Left(), Top(), Width(), Height());
}

int TForm::CurrentPPI() const {
  // 0 means that no value was set for this window, so the widget set's figure is used.
  if (FCurrentPPI > 0) return FCurrentPPI;
  return HasWidgetSet() ? WidgetSet().PixelsPerInch() : ScreenPixelsPerInch;
}

void TForm::SetBorderStyle(TFormBorderStyle v) {
  // The client area keeps its size; the frame around it changes.
  const int cw = ClientWidth(), ch = ClientHeight();
  // The client size must be read before this line, as the same outer size means another client
  // area under a new frame. A sizeable 320 x 240 form turned into a bsDialog becomes 318 x 238
  // around the same 312 x 213.
  FBorderStyle = v;
  SetClientWidth(cw);
  SetClientHeight(ch);
  Changed(TChange::Appearance);
}

namespace {
// Gathers the stops depth first, each control before its children. A hidden or disabled control is
// skipped together with everything inside it.
void CollectTabStops(const TWinControl& parent, std::vector<TWinControl*>& out) {
  for (TWinControl* c : parent.TabList()) {
    if (!c->Showing() || !c->EffectivelyEnabled()) continue;
    if (c->TakesFocus() && c->TabStop()) out.push_back(c);
    CollectTabStops(*c, out);
  }
}
}  // namespace

namespace {
template <class Wanted>
TButton* FindButton(const TWinControl& parent, const Wanted& wanted) {
  // Searches depth first, so a match inside a container comes before the container's later
  // siblings. A button that matches but is hidden or disabled does not end the search.
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    if (auto* b = dynamic_cast<TButton*>(c); b && wanted(*b) && b->Showing() && b->EffectivelyEnabled()) return b;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (TButton* found = FindButton(*w, wanted)) return found;
  }
  return nullptr;
}
}  // namespace

TButton* TForm::DefaultButton() const { return FindButton(*this, [](const TButton& b) { return b.Default(); }); }
TButton* TForm::CancelButton() const { return FindButton(*this, [](const TButton& b) { return b.Cancel(); }); }
// Key 0 means no short cut; without the test it would match any button whose ShortCut is 0.
TButton* TForm::ShortCutButton(TShortCut key) const {
  return key ? FindButton(*this, [key](const TButton& b) { return b.ShortCut() == key; }) : nullptr;
}

TWinControl* TForm::FindNextControl(TWinControl* current, bool forward) const {
  std::vector<TWinControl*> stops;
  CollectTabStops(*this, stops);
  if (stops.empty()) return nullptr;
  const int n = static_cast<int>(stops.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (stops[static_cast<std::size_t>(i)] == current) at = i;
  int next;
  // A current control that is not among the stops, or null, leads to the first stop going forward
  // and the last going back. With three stops, forward from 2 gives 3 % 3 = 0 and back from 0
  // gives (0 - 1 + 3) % 3 = 2; adding n keeps the remainder from being negative.
  if (at < 0) next = forward ? 0 : n - 1;
  else next = forward ? (at + 1) % n : (at - 1 + n) % n;
  return stops[static_cast<std::size_t>(next)];
}

void TForm::AfterConstruction() {
  if (FCreated) return;
  // Set before the handler runs, so that an OnCreate that shows the form does not fire itself
  // again.
  FCreated = true;
  if (OnCreate) OnCreate(this);
}

namespace {
// Where something of size Inner starts when centred on Outer (never overflows).
int CentredStart(int outer, int inner) { return static_cast<int>((int64_t{outer} - inner) / 2); }
}  // namespace

void TForm::PlaceOnScreen(int screenWidth, int screenHeight) {
  switch (FPosition) {
    case TPosition::poScreenCenter:
    case TPosition::poDesktopCenter:
      // A form larger than the screen sticks out equally on both sides: a width of 1000 on a
      // screen of 800 starts at -100.
      SetBounds(CentredStart(screenWidth, Width()), CentredStart(screenHeight, Height()), Width(), Height());
      break;
    case TPosition::poMainFormCenter:
    case TPosition::poOwnerFormCenter: {
      const TForm* over = nullptr;
      // An owner that is not a form, such as the application, leaves this null and the main form
      // is used. With no main form, or when this is the main form, the screen serves instead.
      if (FPosition == TPosition::poOwnerFormCenter) over = dynamic_cast<const TForm*>(Owner());
      if (!over && Application) over = Application->MainForm();
      if (over && over != this)
        SetBounds(AddSat(over->Left(), CentredStart(over->Width(), Width())),
                  AddSat(over->Top(), CentredStart(over->Height(), Height())), Width(), Height());
      else
        SetBounds(CentredStart(screenWidth, Width()), CentredStart(screenHeight, Height()), Width(), Height());
      break;
    }
    default: break;
  }
}

void TForm::Show() {
  AfterConstruction();
  // Only a hidden form is placed, so showing a visible one again does not move it. OnShow fires on
  // either path.
  if (!Visible()) {
    if (HasWidgetSet()) PlaceOnScreen(WidgetSet().ScreenWidth(), WidgetSet().ScreenHeight());
    SetVisible(true);
  }
  if (HasWidgetSet()) {
    CreatePeers(*this);
    WidgetSet().ShowForm(*this);
  }
  if (OnShow) OnShow(this);
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

bool TForm::CloseModal() {
  if (!CloseQuery()) {
    // A refusal clears the result, so the next round of ShowModal does not start with the old
    // answer.
    SetModalResult(mrNone);
    return false;
  }
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) {
    SetModalResult(mrNone);
    return false;
  }
  return true;
}

TModalResult TForm::ShowModal() {
  AfterConstruction();
  SetModalResult(mrNone);
  FModal = true;
  try {
    Show();
    // Each refusal by CloseModal starts another round. When the program is ending and no button
    // was chosen, mrCancel is given as the answer.
    do {
      WidgetSet().RunModal(*this);
      if (Application && Application->Terminated() && ModalResult() == mrNone) SetModalResult(mrCancel);
    } while (!CloseModal());
  } catch (...) {
    // An exception must not leave the form visible or marked as modal, as Close acts differently
    // on a modal form.
    FModal = false;
    Hide();
    throw;
  }
  FModal = false;
  Hide();
  return ModalResult();
}

void TForm::Close() {
  // Only the result is set here; ShowModal's loop asks the close handlers through CloseModal, so
  // they are not asked twice.
  if (FModal) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) return;
  if (Application && Application->MainForm() == this) Application->Terminate();
  Hide();
}

void TForm::MissingComponent(const char* name) const {
  throw EComponentError(AnsiString("コンポーネント \"") + name + "\" が " + Name() + " にありません");
}

TForm* GetParentForm(const TControl& control) { return dynamic_cast<TForm*>(control.ParentCustomForm()); }

TApplication::TApplication() : TComponent(nullptr) {
  if (!Application) Application = this;
}

// Components are deleted from the last back to the first, and the loop ends because a deleted
// component leaves its owner's list. Application is cleared only afterwards.
TApplication::~TApplication() {
  // Forms go first (their close handlers may still use the application).
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  if (Application == this) Application = nullptr;
}

const AnsiString& TApplication::AppName() const { return ProgramName(); }

void TApplication::SetAppName(const AnsiString& name) { SetProgramName(name); }

void TApplication::SetExeName(const AnsiString& path) {
  FExeName = path;
  std::string name = path.str();
  // The folders are cut off first, so that a dot in a folder's name cannot shorten the title. The
  // cut is then at the first dot of the file name: "Edit.v2.exe" gives "Edit".
  const auto sep = name.find_last_of("\\/");
  if (sep != std::string::npos) name = name.substr(sep + 1);
  const auto dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  for (std::size_t i = 0; i < name.size(); ++i) {
    char& c = name[i];
    if (i > 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  FTitle = AnsiString(name);
}

bool TApplication::HelpContext(int context) {
  return HasWidgetSet() && WidgetSet().ShowHelp(FMainForm, FHelpFile, context);
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) {
  return WidgetSet().MessageBox(FMainForm, text, caption, flags);
}

std::size_t TApplication::Ask(const TQuestion& question) {
  // This test must come first: with no buttons, size() - 1 would wrap round to the largest size_t
  // and limit nothing.
  if (question.Buttons.empty()) throw Exception("質問 \"" + question.Caption + "\" に答えのボタンがありません");
  // A copy is adjusted, as the caller's question is const. An index past the end becomes the last
  // button: with two buttons, 5 becomes 1. The answer is limited in the same way.
  TQuestion asked = question;
  asked.DefaultButton = std::min(asked.DefaultButton, asked.Buttons.size() - 1);
  asked.CancelButton = std::min(asked.CancelButton, asked.Buttons.size() - 1);
  return std::min(WidgetSet().AskQuestion(FMainForm, asked), asked.Buttons.size() - 1);
}

void TApplication::Run() {
  if (!FMainForm) return;
  FMainForm->Show();
  WidgetSet().RunLoop();
}

void TApplication::ShowException(const Exception& e) {
  AnsiString text = e.Message();
  // AnsiString counts from 1, so this is the last byte. The cast makes bytes from 128 up compare
  // as greater than "."; as signed chars they would be negative and get no full stop.
  if (!text.IsEmpty() && static_cast<unsigned char>(text[text.Length()]) > '.') text += ".";
  MessageBox(text, FTitle, MB_OK | MB_ICONERROR);
}

void TApplication::QueueAsyncCall(std::function<void()> call) {
  // The call is stored before the loop is woken, so that it is there when the loop looks. Without
  // a widget set it waits in the queue.
  FAsyncCalls.push_back(std::move(call));
  if (HasWidgetSet()) WidgetSet().WakeMainLoop();
}

void TApplication::ProcessAsyncCalls() {
  std::deque<std::function<void()>> calls;
  // The queue is emptied before anything runs, so a call that queues another leaves it for the
  // next turn instead of changing the deque being walked. Guard reports an Exception from one
  // call, and the rest still run.
  calls.swap(FAsyncCalls);
  for (auto& call : calls) Guard(call);
}

bool TForm::ReadProperty(const TLayoutProperty& p) {
  const std::string& n = p.Name();
  // SetBorderStyle keeps the client area, so a layout may give the client size and the border
  // style in either order.
  if (n == "ClientWidth") SetClientWidth(p.Int());
  else if (n == "ClientHeight") SetClientHeight(p.Int());
  else if (n == "Position")
    SetPosition(p.Enum<TPosition>({{"poDesigned", TPosition::poDesigned}, {"poDefault", TPosition::poDefault},
                                   {"poScreenCenter", TPosition::poScreenCenter},
                                   {"poDesktopCenter", TPosition::poDesktopCenter},
                                   {"poMainFormCenter", TPosition::poMainFormCenter},
                                   {"poOwnerFormCenter", TPosition::poOwnerFormCenter}}));
  else if (n == "BorderStyle")
    SetBorderStyle(p.Enum<TFormBorderStyle>(
        {{"bsNone", TFormBorderStyle::bsNone}, {"bsSingle", TFormBorderStyle::bsSingle},
         {"bsSizeable", TFormBorderStyle::bsSizeable}, {"bsDialog", TFormBorderStyle::bsDialog},
         {"bsToolWindow", TFormBorderStyle::bsToolWindow}, {"bsSizeToolWin", TFormBorderStyle::bsSizeToolWin}}));
  else if (n == "OnCreate") OnCreate = p.Handler();
  else if (n == "OnShow") OnShow = p.Handler();
  else if (n == "OnClose") OnClose = p.CloseHandler();
  else if (n == "OnCloseQuery") OnCloseQuery = p.CloseQueryHandler();
  else if (n == "AllowDropFiles") SetAllowDropFiles(p.Bool());
  else if (n == "OnDropFiles") OnDropFiles = p.DropFilesHandler();
  else return TWinControl::ReadProperty(p);
  return true;
}
