#pragma once
// The headless backend: no display, but a mirror of one. Its peers apply each
// change as a real widget would and keep only what reached them through the
// peer protocol, so a test reads what the screen would show (Shown), not what
// a control stores. Dialogs and message boxes take scripted answers and are
// logged, timers run on a manual clock, and canvases record their drawing
// calls. Tests drive forms through the same user-action entry points a real
// click uses (userinput.h), through THeadlessDriver (driver.h), which acts on
// the mirror as a user acts on the screen.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "forms/widgetset.h"

namespace headless {

// One message box as it was shown.
struct TShownMessage {
  std::string Text;
  std::string Caption;
  unsigned Icon = 0;     // MB_ICON* bits
  unsigned Buttons = 0;  // MB_OK, MB_YESNO, ...
  int Answer = 0;        // the button that answered it
  // A question's buttons (TQuestion), the one Enter presses, and the one
  // chosen; a message box has none.
  std::vector<std::string> Choices;
  std::string Default;
  std::string Chosen;
};

// One drawing call on a canvas.
struct TCanvasCall {
  enum class Kind { CopyRect, TextOut, FillRect };
  Kind What = Kind::TextOut;
  int X = 0, Y = 0;
  std::string Text;
  TColor FontColor = 0;
  std::string FontName;
  int FontHeight = 0;
  TFontStyles FontStyle = 0;
  TBrushStyle BrushStyle = TBrushStyle::bsSolid;
  int BkMode = 0;
  TRect Dest, Source;
  const TBitmap* Bitmap = nullptr;
};

// What one control's widget shows: what its peer has been told, and nothing
// else. A field a kind of widget has no use for stays as it started.
struct TShownControl {
  std::string Text;  // the caption or the text in the box
  std::string Hint;  // the tip over it, "" for none
  bool Visible = false;
  bool Enabled = false;
  TRect Bounds{};
  std::string FontName;
  int FontHeight = 0;
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  TColor Color = 0;
  std::vector<std::string> Items;  // a radio group's or a list box's items,
  int Columns = 0;                 // in so many columns,
  int ItemIndex = -1;              // the one checked
  std::vector<std::string> Tabs;   // a tab control's captions,
  int TabIndex = -1;               // the selected one
  std::vector<std::string> Panels; // a status bar's panel texts
  std::vector<std::string> Lines;  // a memo's lines
};

// Something the program did that a test may want to see.
struct TEvent {
  std::string What;  // "message", "opendialog", "help", "modal", "show"
  std::string Detail;
};

class THeadlessWidgetSet : public TWidgetSet {
public:
  THeadlessWidgetSet();
  ~THeadlessWidgetSet() override;

  void ShowForm(TForm& form) override;
  void ControlDestroyed(TControl& control) override;
  void RunLoop() override;
  void RunModal(TForm& form) override;
  bool ExecuteOpenDialog(TOpenDialog& dialog, TForm* owner) override;
  // Logs the event "help" with "HelpFile#Context".
  bool ShowHelp(TForm* owner, const AnsiString& helpFile, int context) override;
  void UpdateTimer(TTimer& timer) override;
  void RemoveTimer(TTimer& timer) override;
  int ScreenWidth() const override { return FScreenWidth; }
  int ScreenHeight() const override { return FScreenHeight; }
  void WatchDescriptor(int descriptor, std::function<void()> ready) override { FWatched[descriptor] = std::move(ready); }
  void UnwatchDescriptor(int descriptor) override { FWatched.erase(descriptor); }
  int PixelsPerInch() const override { return FPixelsPerInch; }
  // A scripted source instead of the system's: the test says when the
  // system would report a change (FileChanged).
  std::unique_ptr<TFileChangeWatch> WatchFileChanges(const AnsiString& fileName,
                                                     std::function<void()> changed) override;

  // --- the test's side ---
  void SetScreenSize(int w, int h) { FScreenWidth = w; FScreenHeight = h; }
  void SetPixelsPerInch(int ppi) { FPixelsPerInch = ppi; }
  // The next message box is answered with Button (IDOK, IDYES, IDNO...).
  // Unscripted boxes get what Escape gives: Cancel where the box has it, No
  // for a Yes/No question, else OK.
  void AnswerMessage(int button) { FMessageAnswers.push_back(button); }
  // The next question is answered with the button of that caption (a
  // question without it raises std::logic_error). Unscripted questions get
  // what Escape gives: their cancel button.
  void AnswerQuestion(std::string caption) { FQuestionAnswers.push_back(std::move(caption)); }
  // The next open-file dialog returns Path; nullopt stands for Cancel.
  // Unscripted dialogs are cancelled.
  void AnswerOpenDialog(std::optional<std::string> path) { FDialogAnswers.push_back(std::move(path)); }
  // Runs while the next modal form is shown; it should end the form (a
  // click on OK, the close box). A form still open afterwards is cancelled.
  void WhileModal(std::function<void(TForm&)> script) { FModalScripts.push_back(std::move(script)); }
  // Called by RunLoop (the main loop) once, if set.
  std::function<void()> OnRunLoop;

  // The descriptors watched for reading; the test finds one ready and lets
  // the loop serve it.
  std::vector<int> WatchedDescriptors() const;
  void DescriptorReady(int descriptor);

  // The files watched for changes, as they were given.
  std::vector<std::string> WatchedFiles() const;
  // The system reports a change of the file at Path (the file on disk is
  // the test's to change first): every watch of it hears of it, as from the
  // event loop. Ended, the system reports that the folder went, and stops.
  void FileChanged(const std::string& path, bool ended = false);

  // The manual clock: moves it forward, firing every timer that falls due,
  // in time order.
  void Advance(unsigned milliseconds);
  uint64_t Now() const noexcept { return FNow; }

  // What the control's widget shows. Raises std::logic_error when it has
  // none (its form was never shown).
  const TShownControl& Shown(const TControl& control) const;
  // The widget and every widget it lies in are visible.
  bool OnScreen(const TControl& control) const;
  // Visible on the screen and enabled, with every widget it lies in: where a
  // user can click.
  bool Usable(const TControl& control) const;
  // The control whose widget was last given the keyboard focus, or nullptr.
  TControl* Focused() const noexcept { return FFocused; }

  const std::vector<TShownMessage>& Messages() const noexcept { return FMessages; }
  // The folder each open-file dialog opened in (its InitialDir), in order.
  const std::vector<std::string>& DialogFolders() const noexcept { return FDialogFolders; }
  void ClearMessages() { FMessages.clear(); }
  const std::vector<TEvent>& Events() const noexcept { return FEvents; }
  // The calls recorded on a canvas since it was last cleared.
  std::vector<TCanvasCall>& CanvasCalls(TCanvas& canvas);
  void AddEvent(std::string what, std::string detail) { FEvents.push_back({std::move(what), std::move(detail)}); }

  // Kept by the peers; the driver changes a widget as a user's action does.
  TShownControl& Widget(const TControl& control);
  void Focus(TControl* control) noexcept { FFocused = control; }

protected:
  int DoMessageBox(TForm* owner, const AnsiString& text, const AnsiString& caption, unsigned flags) override;
  // Logged with the message boxes (Choices, Default, Chosen).
  std::size_t DoAskQuestion(TForm* owner, const TQuestion& question) override;

private:
  int FScreenWidth = 1024, FScreenHeight = 768;
  int FPixelsPerInch = ScreenPixelsPerInch;
  std::deque<int> FMessageAnswers;
  std::deque<std::string> FQuestionAnswers;
  std::deque<std::optional<std::string>> FDialogAnswers;
  std::deque<std::function<void(TForm&)>> FModalScripts;
  std::vector<TShownMessage> FMessages;
  std::vector<std::string> FDialogFolders;
  std::vector<TEvent> FEvents;
  struct TimerState { uint64_t due; };
  std::map<const TTimer*, TimerState> FTimers;
  std::map<const TCanvas*, std::vector<TCanvasCall>> FCanvasCalls;
  std::map<const TControl*, TShownControl> FShown;
  TControl* FFocused = nullptr;
  uint64_t FNow = 0;
  std::map<int, std::function<void()>> FWatched;
  friend class TScriptedFileChangeWatch;
  std::vector<class TScriptedFileChangeWatch*> FFileWatches;
};

// Installs a fresh headless backend and returns it.
THeadlessWidgetSet& Install();
// The installed headless backend.
THeadlessWidgetSet& Instance();

}  // namespace headless
