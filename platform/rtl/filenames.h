#pragma once
// File names that come from outside the program as text: a command-line
// argument, a file dropped onto a window. Such a text is a path, or a file
// URI ("file:///home/a%20b/savedata.dat") that stands for one.

#include <optional>
#include <vector>

#include "rtl/ansistring.h"

// The local path a file URI names, percent-decoded; nullopt for a text that
// is no file URI naming a file of this computer (another scheme, another
// host, a broken or NUL escape).
std::optional<AnsiString> FileNameFromURI(const AnsiString& uri);

// The text as a path: a file URI decoded, anything else as it stands.
AnsiString FileNameFromText(const AnsiString& text);

// The files of a drop's text: one per line (a text/uri-list, or plain paths),
// comment lines ("#...") and blank lines left out, each through
// FileNameFromText.
std::vector<AnsiString> DroppedFileNames(const AnsiString& text);

// Path made absolute against the current folder. Nothing is resolved: links
// stay as they are, and a file that does not exist keeps its name.
AnsiString ExpandFileName(const AnsiString& path);
