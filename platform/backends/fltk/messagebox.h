#pragma once
// The message box and the text wrapping it uses.

#include <string>
#include <vector>

#include "forms/msgbox.h"

class Fl_Window;

namespace fltkbackend {

// Shows a modal message box over Owner (centred on the screen without one)
// and returns the button pressed (IDOK, IDYES, IDNO, IDCANCEL); Escape and
// closing the box answer IDCANCEL where the box has that button.
int RunMessageBox(Fl_Window* owner, const std::string& text, const std::string& caption, unsigned flags);

// Asks Question in a box of the same kind, its buttons named by the
// question, the focus first on its default button; Escape and closing the
// box answer its cancel button. The index of the button chosen.
std::size_t RunQuestion(Fl_Window* owner, const TQuestion& question);

// Text broken into lines no wider than MaxWidth in the current font, at its
// line feeds and wherever a line grows too long.
std::vector<std::string> WrapText(const std::string& text, int maxWidth);

}  // namespace fltkbackend
