#pragma once
// The open-file dialog and message boxes.

#include "forms/controls.h"
#include "forms/layoutprop.h"

// Message box flags and results, with their familiar values.
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_OKCANCEL = 0x01;
constexpr unsigned MB_YESNOCANCEL = 0x03;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONSTOP = MB_ICONERROR;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_BUTTONMASK = 0x0F;
constexpr unsigned MB_ICONMASK = 0xF0;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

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

// A question of the program's own, in a box of the program's own on every
// system: its buttons are named by what each does, in the program's
// language, where a message box's would be the system's Yes and No.
struct TQuestion {
  AnsiString Caption;
  AnsiString Text;
  unsigned Icon = MB_ICONQUESTION;  // MB_ICONQUESTION, MB_ICONWARNING, ...
  std::vector<AnsiString> Buttons;  // left to right
  // The button Enter presses while the focus has not moved: the choice
  // that loses nothing.
  std::size_t DefaultButton = 0;
  // What Escape and the box's close box answer.
  std::size_t CancelButton = 0;
};

// Asks Question in a box over the main window; the index of the button
// chosen. Raises Exception for a question without buttons.
std::size_t AskQuestion(const TQuestion& question);
