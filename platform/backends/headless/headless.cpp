/*
 * Keeps a picture in memory of what a screen would show. The peers copy changes from their
 * controls into TShownControl entries held by the widget set, and canvases append their calls to
 * lists it holds too. The peers find the set through one global pointer, so it must exist before
 * they do. Modal forms, message boxes, questions and file dialogs don't wait: they take the next
 * scripted answer from a queue, or a cancelling default, and are logged. Timers, descriptors and
 * file watches act only when a test calls Advance, DescriptorReady or FileChanged.
 */
#include "backends/headless/headless.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "forms/dialogs.h"
#include "forms/filewatcher.h"
#include "forms/userinput.h"

namespace headless {

namespace {

// The set the peers and Instance work on: the one constructed last, or null once that one is
// destroyed. It doesn't own the set.
THeadlessWidgetSet* current = nullptr;

// Appends to a list owned by the widget set, so the record outlives this peer, but the peer must
// not draw after the list is erased.
class TRecordingCanvas : public TCanvasPeer {
public:
  explicit TRecordingCanvas(std::vector<TCanvasCall>& calls) : FCalls(calls) {}
  void CopyRect(const TRect& dest, const TBitmap& source, const TRect& sourceRect) override {
    TCanvasCall c;
    c.What = TCanvasCall::Kind::CopyRect;
    c.Dest = dest;
    c.Source = sourceRect;
    // Only the address is kept; it can be followed no longer than the bitmap lives.
    c.Bitmap = &source;
    FCalls.push_back(c);
  }
  void TextOut(int x, int y, const AnsiString& text, const TFont& font, const TBrush& brush, int bkMode) override {
    TCanvasCall c;
    c.What = TCanvasCall::Kind::TextOut;
    c.X = x;
    c.Y = y;
    c.Text = text.str();
    c.FontColor = font.Color();
    c.FontName = font.Name().str();
    c.FontHeight = font.Height();
    c.FontStyle = font.Style();
    c.BrushStyle = brush.Style();
    c.BkMode = bkMode;
    FCalls.push_back(c);
  }
  void FillRect(const TRect& rect, const TBrush& brush) override {
    TCanvasCall c;
    c.What = TCanvasCall::Kind::FillRect;
    c.Dest = rect;
    c.BrushStyle = brush.Style();
    FCalls.push_back(c);
  }

private:
  std::vector<TCanvasCall>& FCalls;
};

std::vector<std::string> Texts(const TStrings& strings) {
  std::vector<std::string> out;
  for (const auto& item : strings.Items()) out.push_back(item.str());
  return out;
}

// The mirror of one widget. Each change is copied from the control into
// what the widget shows, as a real widget takes it; what a kind of widget
// has no use for it ignores.
class TMirrorPeer : public TControlPeer {
public:
  // The reference stays good while other controls come and go, as a std::map doesn't move its
  // entries. It ends when ControlDestroyed erases this control's own entry.
  explicit TMirrorPeer(TControl& control) : FShown(current->Widget(control)), FControl(control) {}
  ~TMirrorPeer() override {
    // The set may be gone before the last peer, hence the test for null. Without this step Focused
    // would still name a control that has no widget.
    if (current && current->Focused() == &FControl) current->Focus(nullptr);
  }

  void Changed(TChange what) override {
    switch (what) {
      case TChange::Text: FShown.Text = FControl.Text().str(); break;
      case TChange::Visible: FShown.Visible = FControl.Visible(); break;
      case TChange::Enabled: FShown.Enabled = FControl.Enabled(); break;
      case TChange::Bounds: FShown.Bounds = FControl.BoundsRect(); break;
      case TChange::Color: FShown.Color = FControl.Color(); break;
      case TChange::Hint: FShown.Hint = FControl.ShownHint().str(); break;
      case TChange::Font: {
        const TFont& font = std::as_const(FControl).Font();
        FShown.FontName = font.Name().str();
        FShown.FontHeight = font.Height();
        FShown.FontStyle = font.Style();
        FShown.FontColor = font.Color();
        break;
      }
      // Changes that only some kinds of widget show go to the subclass; the base version of Other
      // drops them.
      default: Other(what); break;
    }
  }
  void SetFocus() override { current->Focus(&FControl); }

protected:
  virtual void Other(TChange) {}
  TShownControl& FShown;

private:
  TControl& FControl;
};

// A radio group's or a list box's lines, and the one chosen.
class TItemsMirror : public TMirrorPeer {
public:
  explicit TItemsMirror(TItemsControl& control) : TMirrorPeer(control), FControl(control) {}

protected:
  void Other(TChange what) override {
    if (what == TChange::Items) {
      FShown.Items = Texts(*FControl.Items());
      // The columns are read along with the items, so a new column count reaches the mirror only
      // through an Items change.
      if (const auto* group = dynamic_cast<const TRadioGroup*>(&FControl)) FShown.Columns = group->Columns();
    } else if (what == TChange::ItemIndex) {
      FShown.ItemIndex = FControl.ItemIndex();
    }
  }

private:
  TItemsControl& FControl;
};

class TTabControlMirror : public TMirrorPeer {
public:
  explicit TTabControlMirror(TTabControl& tabs) : TMirrorPeer(tabs), FTabs(tabs) {}

protected:
  void Other(TChange what) override {
    if (what == TChange::Tabs) FShown.Tabs = Texts(*FTabs.Tabs());
    else if (what == TChange::TabIndex) FShown.TabIndex = FTabs.TabIndex();
  }

private:
  TTabControl& FTabs;
};

class TStatusBarMirror : public TMirrorPeer {
public:
  explicit TStatusBarMirror(TStatusBar& bar) : TMirrorPeer(bar), FBar(bar) {}

protected:
  void Other(TChange what) override {
    if (what != TChange::Panels) return;
    // The list is rebuilt from scratch, so panels that were removed vanish from the mirror too.
    FShown.Panels.clear();
    for (int i = 0; i < FBar.Panels()->Count(); ++i) FShown.Panels.push_back(FBar.Panels()->Items(i)->Text().str());
  }

private:
  TStatusBar& FBar;
};

class TMemoMirror : public TMirrorPeer {
public:
  explicit TMemoMirror(TMemo& memo) : TMirrorPeer(memo), FMemo(memo) {}

protected:
  void Other(TChange what) override {
    if (what == TChange::Lines) FShown.Lines = Texts(*FMemo.Lines());
  }

private:
  TMemo& FMemo;
};

// A paint box draws on a canvas that records its calls.
class TPaintBoxMirror : public TMirrorPeer {
public:
  explicit TPaintBoxMirror(TPaintBox& box) : TMirrorPeer(box), FBox(box) {
    // CanvasCalls creates the list if there is none yet. The canvas belongs to the box, so the
    // peer put in here has to be taken out again by the destructor.
    box.Canvas()->SetPeer(std::make_unique<TRecordingCanvas>(current->CanvasCalls(*box.Canvas())));
  }
  ~TPaintBoxMirror() override { FBox.Canvas()->SetPeer(nullptr); }

private:
  TPaintBox& FBox;
};

}  // namespace

THeadlessWidgetSet::THeadlessWidgetSet() {
  // Comes first because the peers registered below read it in their constructors.
  current = this;
  RegisterPeer<TForm, TMirrorPeer>();
  RegisterPeer<TButton, TMirrorPeer>();
  RegisterPeer<TEdit, TMirrorPeer>();
  RegisterPeer<TLabel, TMirrorPeer>();
  RegisterPeer<TMemo, TMemoMirror>();
  RegisterPeer<TListBox, TItemsMirror>();
  RegisterPeer<TPanel, TMirrorPeer>();
  RegisterPeer<TRadioGroup, TItemsMirror>();
  RegisterPeer<TTabControl, TTabControlMirror>();
  RegisterPeer<TStatusBar, TStatusBarMirror>();
  RegisterPeer<TImage, TMirrorPeer>();
  RegisterPeer<TPaintBox, TPaintBoxMirror>();
}

THeadlessWidgetSet::~THeadlessWidgetSet() {
  // Install constructs the new set before handing it over, so when an older set is destroyed this
  // may already point to the newer one and must stay.
  if (current == this) current = nullptr;
}

// Creates an entry with the defaults (hidden, disabled) if the control has none, unlike Shown,
// which raises an error.
TShownControl& THeadlessWidgetSet::Widget(const TControl& control) { return FShown[&control]; }

const TShownControl& THeadlessWidgetSet::Shown(const TControl& control) const {
  if (!control.Peer()) throw std::logic_error("no widget shows " + control.Name().str() + ": its form was never shown");
  return FShown.at(&control);
}

// Walks from the control up to its outermost parent. A visible button in a hidden panel is not on
// the screen. The peer is tested before Shown is called, which would throw without one.
bool THeadlessWidgetSet::OnScreen(const TControl& control) const {
  for (const TControl* c = &control; c; c = c->Parent())
    if (!c->Peer() || !Shown(*c).Visible) return false;
  return true;
}

bool THeadlessWidgetSet::Usable(const TControl& control) const {
  // Once this has passed, every control up the chain has a peer, so Shown can't throw in the loop
  // below.
  if (!OnScreen(control)) return false;
  for (const TControl* c = &control; c; c = c->Parent())
    if (!Shown(*c).Enabled) return false;
  return true;
}

void THeadlessWidgetSet::ShowForm(TForm& form) { AddEvent("show", form.Name().str()); }

// The maps are keyed by address. An entry left behind could be taken over by a later control that
// happens to get the same address.
void THeadlessWidgetSet::ControlDestroyed(TControl& control) {
  if (auto* box = dynamic_cast<TPaintBox*>(&control)) FCanvasCalls.erase(box->Canvas());
  FShown.erase(&control);
  if (FFocused == &control) FFocused = nullptr;
}

// Returns instead of waiting for events: pending asynchronous calls run first, then the test's
// script.
void THeadlessWidgetSet::RunLoop() {
  if (Application) Application->ProcessAsyncCalls();
  if (OnRunLoop) {
    auto script = std::move(OnRunLoop);
    // Cleared before the call, so the script may set a new one or enter RunLoop again without
    // running itself twice. A moved-from std::function isn't certain to be empty, hence the
    // explicit null.
    OnRunLoop = nullptr;
    script();
  }
}

void THeadlessWidgetSet::RunModal(TForm& form) {
  AddEvent("modal", form.Name().str());
  if (!FModalScripts.empty()) {
    auto script = std::move(FModalScripts.front());
    // Removed before it runs, so a second modal form opened by the script takes the next script in
    // the queue and not this one again.
    FModalScripts.pop_front();
    script(form);
  }
  // Ensures that the form has a result on return, even with no script or with one that left the
  // form open.
  if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
}

int THeadlessWidgetSet::DoMessageBox(TForm*, const AnsiString& text, const AnsiString& caption, unsigned flags) {
  TShownMessage m;
  m.Text = text.str();
  m.Caption = caption.str();
  m.Icon = flags & MB_ICONMASK;
  m.Buttons = flags & MB_BUTTONMASK;
  if (!FMessageAnswers.empty()) {
    // Taken as given, without a look at the buttons the box offers; the test has to script one
    // that fits.
    m.Answer = FMessageAnswers.front();
    FMessageAnswers.pop_front();
  } else {
    m.Answer = m.Buttons == MB_YESNO ? IDNO : m.Buttons == MB_YESNOCANCEL || m.Buttons == MB_OKCANCEL ? IDCANCEL : IDOK;
  }
  FMessages.push_back(m);
  AddEvent("message", m.Text);
  return m.Answer;
}

std::size_t THeadlessWidgetSet::DoAskQuestion(TForm*, const TQuestion& question) {
  TShownMessage m;
  m.Text = question.Text.str();
  m.Caption = question.Caption.str();
  m.Icon = question.Icon & MB_ICONMASK;
  for (const AnsiString& b : question.Buttons) m.Choices.push_back(b.str());
  // Raises std::out_of_range if the question's default button isn't one of its buttons; the same
  // holds for the chosen one below.
  m.Default = m.Choices.at(question.DefaultButton);
  std::size_t chosen = question.CancelButton;
  if (!FQuestionAnswers.empty()) {
    const std::string answer = FQuestionAnswers.front();
    FQuestionAnswers.pop_front();
    const auto it = std::find(m.Choices.begin(), m.Choices.end(), answer);
    // Thrown before the question is logged, but after its answer has left the queue.
    if (it == m.Choices.end()) throw std::logic_error("the question \"" + m.Caption + "\" has no button " + answer);
    // The caption becomes its position: with the buttons Save, Discard and Cancel, the answer
    // "Discard" gives 1, which is also what the caller gets.
    chosen = static_cast<std::size_t>(it - m.Choices.begin());
  }
  m.Chosen = m.Choices.at(chosen);
  m.Answer = static_cast<int>(chosen);
  FMessages.push_back(m);
  AddEvent("question", m.Text);
  return chosen;
}

bool THeadlessWidgetSet::ExecuteOpenDialog(TOpenDialog& dialog, TForm*) {
  std::optional<std::string> answer;
  if (!FDialogAnswers.empty()) {
    answer = FDialogAnswers.front();
    FDialogAnswers.pop_front();
  }
  // The folder is recorded for cancelled dialogs too, so the list has one entry for each dialog
  // run.
  FDialogFolders.push_back(dialog.InitialDir().str());
  AddEvent("opendialog", answer ? *answer : std::string("(cancel)"));
  // An empty queue and a scripted nullopt end alike here, and the dialog's file name stays
  // untouched.
  if (!answer) return false;
  dialog.SetFileName(AnsiString(*answer));
  return true;
}

bool THeadlessWidgetSet::ShowHelp(TForm*, const AnsiString& helpFile, int context) {
  AddEvent("help", helpFile.str() + "#" + std::to_string(context));
  return true;
}

void THeadlessWidgetSet::UpdateTimer(TTimer& timer) {
  // Each call starts the interval afresh from the present time. An interval of 0 must not get in:
  // Advance would find the timer due again at the same moment and never finish.
  if (timer.Enabled() && timer.Interval() > 0) FTimers[&timer] = TimerState{FNow + timer.Interval()};
  else FTimers.erase(&timer);
}

void THeadlessWidgetSet::RemoveTimer(TTimer& timer) { FTimers.erase(&timer); }

// With timers of 100 and 250 ms started at 0, Advance(300) fires at 100, 200, 250 and 300, and
// leaves the first due at 400 and the second at 500.
void THeadlessWidgetSet::Advance(unsigned milliseconds) {
  const uint64_t until = FNow + milliseconds;
  for (;;) {
    const TTimer* next = nullptr;
    // One past the end, so a timer due exactly at the end still fires. Of timers due together, the
    // first in the map's order goes first.
    uint64_t due = until + 1;
    for (const auto& [timer, state] : FTimers)
      if (state.due < due) { due = state.due; next = timer; }
    if (!next) break;
    // The clock stands at the due time during the tick, so a timer started by the handler counts
    // from there.
    FNow = due;
    auto* timer = const_cast<TTimer*>(next);
    // Set before the tick: afterwards the timer may be stopped or destroyed, and this line would
    // enter it again.
    FTimers[next].due = due + timer->Interval();
    userinput::TimerTick(*timer);  // may stop or destroy timers
  }
  FNow = until;
}

std::vector<int> THeadlessWidgetSet::WatchedDescriptors() const {
  std::vector<int> descriptors;
  for (const auto& [descriptor, ready] : FWatched) descriptors.push_back(descriptor);
  return descriptors;
}

void THeadlessWidgetSet::DescriptorReady(int descriptor) {
  const auto it = FWatched.find(descriptor);
  if (it == FWatched.end()) return;
  auto ready = it->second;  // the call may unwatch it
  ready();
}

// A watch that hears of changes only when the test says so.
class TScriptedFileChangeWatch : public TFileChangeWatch {
public:
  // The caller owns the watch and the set only lists its address. Since the destructor takes it
  // off that list, the set must outlive its watches.
  TScriptedFileChangeWatch(THeadlessWidgetSet& owner, const AnsiString& fileName, std::function<void()> changed)
      : Owner(owner), FileName(fileName.str()), Changed(std::move(changed)) {
    Owner.FFileWatches.push_back(this);
  }
  ~TScriptedFileChangeWatch() override { std::erase(Owner.FFileWatches, this); }
  bool Watching() const override { return Active; }

  THeadlessWidgetSet& Owner;
  std::string FileName;
  std::function<void()> Changed;
  bool Active = true;
};

std::unique_ptr<TFileChangeWatch> THeadlessWidgetSet::WatchFileChanges(const AnsiString& fileName,
                                                                       std::function<void()> changed) {
  return std::make_unique<TScriptedFileChangeWatch>(*this, fileName, std::move(changed));
}

std::vector<std::string> THeadlessWidgetSet::WatchedFiles() const {
  std::vector<std::string> files;
  for (const TScriptedFileChangeWatch* watch : FFileWatches)
    if (watch->Active) files.push_back(watch->FileName);
  return files;
}

// Goes through a copy of the list, so watches started by a callback don't hear of this change.
void THeadlessWidgetSet::FileChanged(const std::string& path, bool ended) {
  // Each call may end watches, or start new ones.
  const std::vector<TScriptedFileChangeWatch*> watches = FFileWatches;
  for (TScriptedFileChangeWatch* watch : watches) {
    // An earlier callback may have destroyed this watch. Its address is only compared with the
    // live list until it is known to be there.
    if (std::find(FFileWatches.begin(), FFileWatches.end(), watch) == FFileWatches.end()) continue;
    if (!watch->Active || watch->FileName != path) continue;
    // Set before the callback, which therefore already sees Watching() return false.
    if (ended) watch->Active = false;
    // A copy, because the callback may destroy the watch and with it the function being run.
    auto changed = watch->Changed;
    changed();
  }
}

// The same list the recording canvas appends to, so a test that clears it starts the record anew.
std::vector<TCanvasCall>& THeadlessWidgetSet::CanvasCalls(TCanvas& canvas) { return FCanvasCalls[&canvas]; }

THeadlessWidgetSet& Install() {
  auto ws = std::make_unique<THeadlessWidgetSet>();
  // Taken before the pointer is moved away; the object itself stays where it is, so the reference
  // holds as long as the set is installed.
  THeadlessWidgetSet& ref = *ws;
  InstallWidgetSet(std::move(ws));
  return ref;
}

// Needs a living set: the pointer is followed without a test, so Install must have run first.
THeadlessWidgetSet& Instance() { return *current; }

}  // namespace headless
