#pragma once
// The open-file dialog, and the simple message and question over the main
// window.

#include "forms/controls.h"
#include "forms/layoutprop.h"
#include "forms/msgbox.h"

// One entry of a dialog's filter: "description|pattern;pattern".
struct TFileFilter {
  AnsiString Description;
  std::vector<AnsiString> Patterns;
};

class TOpenDialog : public TComponent, public TLayoutReadable {
public:
  explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}
  const AnsiString& FileName() const noexcept { return FFileName; }
  void SetFileName(const AnsiString& v) { FFileName = v; }
  // "description|pattern|description|pattern..."; patterns within an entry
  // are separated by ';'.
  const AnsiString& Filter() const noexcept { return FFilter; }
  void SetFilter(const AnsiString& v) { FFilter = v; }
  std::vector<TFileFilter> Filters() const;
  int FilterIndex() const noexcept { return FFilterIndex; }
  void SetFilterIndex(int v) { FFilterIndex = v; }
  const AnsiString& InitialDir() const noexcept { return FInitialDir; }
  void SetInitialDir(const AnsiString& v) { FInitialDir = v; }
  // The dialog's caption; an empty one stands for DefaultTitle, on every
  // system (the system's own default would be in its language).
  static constexpr const char* DefaultTitle = "ファイルを開く";
  const AnsiString& Title() const noexcept { return FTitle; }
  void SetTitle(const AnsiString& v) { FTitle = v; }

  // Runs the dialog modally. True when the user chose a file; FileName then
  // holds its full path. On cancel FileName is left as it was.
  bool Execute();
  bool ReadProperty(const TLayoutProperty& p) override;

private:
  AnsiString FFileName, FFilter, FInitialDir, FTitle;
  int FFilterIndex = 1;
};

// Whether Name matches the wildcard Pattern ('*' and '?'), ignoring the case
// of ASCII letters, as save files copied from Windows are often upper case.
bool MatchesMask(const AnsiString& name, const AnsiString& pattern);

// The simple message: OK button, the application title as caption.
void ShowMessage(const AnsiString& text);

// Asks Question in a box over the main window; the index of the button
// chosen. Raises Exception for a question without buttons.
std::size_t AskQuestion(const TQuestion& question);
