#pragma once
// The program's name for the places it keeps on the system: its state and
// runtime folders, the mark in its temporary files' names, its window
// classes. The program sets it once, first thing (Application->SetAppName);
// until then it is the executable's file name up to its first ".", in lower
// case, so that a test program keeps its files apart from the program's.

#include "rtl/ansistring.h"

// The name in force; never empty.
const AnsiString& ProgramName();
// Name is a plain file name of ASCII letters, digits, "-" and "_"; anything
// else leaves the name as it is.
void SetProgramName(const AnsiString& name);

// The full path of the running executable, "" when the system cannot tell.
AnsiString ExecutablePath();
