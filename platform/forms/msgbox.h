#pragma once
// What a message box and a question are made of: the flags and answers of a
// message box, and the question of the program's own. The application shows
// them (TApplication::MessageBox, Ask), a backend draws them
// (TWidgetSet::MessageBox, AskQuestion).

#include <cstddef>
#include <vector>

#include "rtl/ansistring.h"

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
