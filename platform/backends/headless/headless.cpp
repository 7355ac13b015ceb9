#include "backends/headless/headless.h"

#include "forms/userinput.h"

namespace headless {

namespace {

THeadlessWidgetSet* current = nullptr;

// A peer that keeps nothing: the headless backend shows what the neutral
// controls hold. It exists so that the store-then-push path runs in tests.
class TNullPeer : public TControlPeer {
public:
  void Changed(TChange) override {}
};

class TRecordingCanvas : public TCanvasPeer {
public:
  explicit TRecordingCanvas(std::vector<TCanvasCall>& calls) : FCalls(calls) {}
  void CopyRect(const TRect& dest, const TBitmap& source, const TRect& sourceRect) override {
    TCanvasCall c;
    c.What = TCanvasCall::Kind::CopyRect;
    c.Dest = dest;
    c.Source = sourceRect;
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

}  // namespace

THeadlessWidgetSet::THeadlessWidgetSet() { current = this; }

THeadlessWidgetSet::~THeadlessWidgetSet() {
  if (current == this) current = nullptr;
}

void THeadlessWidgetSet::CreatePeers(TControl& control) {
  if (!control.Peer()) control.SetPeer(std::make_unique<TNullPeer>());
  if (auto* box = dynamic_cast<TPaintBox*>(&control); box && !box->Canvas()->Peer())
    box->Canvas()->SetPeer(std::make_unique<TRecordingCanvas>(FCanvasCalls[box->Canvas()]));
  if (auto* w = dynamic_cast<TWinControl*>(&control))
    for (int i = 0; i < w->ControlCount(); ++i) CreatePeers(*w->Controls(i));
}

void THeadlessWidgetSet::ShowForm(TForm& form) {
  CreatePeers(form);
  AddEvent("show", form.Name().str());
}

void THeadlessWidgetSet::FormDestroyed(TForm&) {}

void THeadlessWidgetSet::ControlDestroyed(TControl& control) {
  if (auto* box = dynamic_cast<TPaintBox*>(&control)) FCanvasCalls.erase(box->Canvas());
}

void THeadlessWidgetSet::RunLoop() {
  if (Application) Application->ProcessAsyncCalls();
  if (OnRunLoop) {
    auto script = std::move(OnRunLoop);
    OnRunLoop = nullptr;
    script();
  }
}

void THeadlessWidgetSet::RunModal(TForm& form) {
  AddEvent("modal", form.Name().str());
  if (!FModalScripts.empty()) {
    auto script = std::move(FModalScripts.front());
    FModalScripts.pop_front();
    script(form);
  }
  if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
}

int THeadlessWidgetSet::MessageBox(TForm*, const AnsiString& text, const AnsiString& caption, unsigned flags) {
  TShownMessage m{text.str(), caption.str(), flags & MB_ICONMASK, flags & MB_BUTTONMASK, 0};
  if (!FMessageAnswers.empty()) {
    m.Answer = FMessageAnswers.front();
    FMessageAnswers.pop_front();
  } else {
    m.Answer = (m.Buttons == MB_YESNO) ? IDNO : IDOK;
  }
  FMessages.push_back(m);
  AddEvent("message", m.Text);
  return m.Answer;
}

bool THeadlessWidgetSet::ExecuteOpenDialog(TOpenDialog& dialog, TForm*) {
  std::optional<std::string> answer;
  if (!FDialogAnswers.empty()) {
    answer = FDialogAnswers.front();
    FDialogAnswers.pop_front();
  }
  AddEvent("opendialog", answer ? *answer : std::string("(cancel)"));
  if (!answer) return false;
  dialog.SetFileName(AnsiString(*answer));
  return true;
}

bool THeadlessWidgetSet::ShowHelp(TForm*, const AnsiString& helpFile, int context) {
  AddEvent("help", helpFile.str() + "#" + std::to_string(context));
  return true;
}

void THeadlessWidgetSet::UpdateTimer(TTimer& timer) {
  if (timer.Enabled() && timer.Interval() > 0) FTimers[&timer] = TimerState{FNow + timer.Interval()};
  else FTimers.erase(&timer);
}

void THeadlessWidgetSet::RemoveTimer(TTimer& timer) { FTimers.erase(&timer); }

void THeadlessWidgetSet::Advance(unsigned milliseconds) {
  const uint64_t until = FNow + milliseconds;
  for (;;) {
    const TTimer* next = nullptr;
    uint64_t due = until + 1;
    for (const auto& [timer, state] : FTimers)
      if (state.due < due) { due = state.due; next = timer; }
    if (!next) break;
    FNow = due;
    auto* timer = const_cast<TTimer*>(next);
    FTimers[next].due = due + timer->Interval();
    userinput::TimerTick(*timer);  // may stop or destroy timers
  }
  FNow = until;
}

std::vector<TCanvasCall>& THeadlessWidgetSet::CanvasCalls(TCanvas& canvas) { return FCanvasCalls[&canvas]; }

THeadlessWidgetSet& Install() {
  auto ws = std::make_unique<THeadlessWidgetSet>();
  THeadlessWidgetSet& ref = *ws;
  InstallWidgetSet(std::move(ws));
  return ref;
}

THeadlessWidgetSet& Instance() { return *current; }

void THeadlessDriver::Click(const char* name) {
  userinput::Click(*FForm.Find<TControl>(name));
}

void THeadlessDriver::Type(const char* editName, const std::string& text) {
  auto& edit = *FForm.Find<TEdit>(editName);
  if (!userinput::Focus(edit)) return;
  userinput::EditText(edit, AnsiString(text));
}

void THeadlessDriver::Tab(bool forward) { userinput::TabKey(FForm, forward); }

void THeadlessDriver::CtrlTab(bool forward) { userinput::NextTab(FForm, forward); }

void THeadlessDriver::SelectTab(const char* name, int index) {
  userinput::SelectTab(*FForm.Find<TTabControl>(name), index);
}

void THeadlessDriver::SelectRadio(const char* name, int index) {
  userinput::SelectRadio(*FForm.Find<TRadioGroup>(name), index);
}

void THeadlessDriver::CloseBox() { userinput::CloseBox(FForm); }

}  // namespace headless
