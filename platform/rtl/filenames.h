#pragma once
// File names that come from outside the program as text: a command-line
// argument, a file dropped onto a window. Such a text is a path, or a URI
// ("file:///home/a%20b/savedata.dat") that stands for one.

#include <optional>
#include <vector>

#include "rtl/ansistring.h"
#include "rtl/sysutils.h"

// A text that names no file this program can open: a URI of another scheme
// or of another computer, or one whose escapes do not make a file name. The
// message names the text as it was given, and why.
class EFileNameError : public Exception { using Exception::Exception; };

// Whether the text is written as a URI: a scheme of two or more letters,
// digits, "+", "-" or "." (beginning with a letter) and a colon. One letter
// and a colon is a Windows drive, not a scheme.
bool IsURI(const AnsiString& text);

// The local path a file URI names, percent-decoded. A text that is no URI
// gives nullopt. A URI that names no file of this computer raises
// EFileNameError: another scheme, another host (on Windows, where a host
// names a share, \\host\share\...), no absolute path, a broken escape, an
// escaped NUL, or an escaped path separator (%2F, on Windows %5C too),
// which no file name can hold.
std::optional<AnsiString> FileNameFromURI(const AnsiString& text);

// The text as a path: a file URI decoded, anything else not written as a URI
// as it stands; EFileNameError as FileNameFromURI.
AnsiString FileNameFromText(const AnsiString& text);

// The files of a drop's text: one per line (a text/uri-list, or plain paths),
// comment lines ("#...") and blank lines left out, each through
// FileNameFromText, whose EFileNameError it passes on for the first line
// that names no file.
std::vector<AnsiString> DroppedFileNames(const AnsiString& text);

// Whether the path names its file wherever the program runs: "/..." on
// POSIX; a drive and a separator ("C:\...") or a share ("\\host\...") on
// Windows.
bool IsAbsoluteFileName(const AnsiString& path);

// Path made absolute against the current folder. Nothing is resolved: links
// stay as they are, and a file that does not exist keeps its name.
AnsiString ExpandFileName(const AnsiString& path);
