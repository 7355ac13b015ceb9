#pragma once
// Paths: the folder separator, a file's canonical path and a key made from
// it, and the user's folder for the program's own state.

#include "rtl/ansistring.h"

// The folder separator of the system.
#ifdef _WIN32
constexpr char PathDelim = '\\';
#else
constexpr char PathDelim = '/';
#endif

// The absolute path of Path with its links resolved, as far as the path
// exists: a file that does not exist keeps its name in its resolved folder.
// On Windows an existing file's path is spelt as the file system spells it.
AnsiString CanonicalPath(const AnsiString& path);

// 16 hex digits of a hash of Text (a resolved path, say): a name for what
// belongs to one file that does not spell out the file's path.
AnsiString PathKey(const AnsiString& text);

// The user's folder for the program's own state, named after the program
// (rtl/programname.h): $XDG_STATE_HOME/<name> where the variable holds an
// absolute path, else ~/.local/state/<name>; on Windows
// %LOCALAPPDATA%\<name>, asking the system for the folder where the
// variable is not an absolute path. "" when the user has no such folder (no
// home).
AnsiString ProgramStateFolder();
