#pragma once
// The command line of a console program, as UTF-8 like every other text.

#include <string>
#include <string_view>
#include <vector>

// The arguments after the program's name. On Windows they are read from the
// wide command line: the narrow argv there is in the ANSI code page, which
// cannot hold every file name. Elsewhere they are argv itself.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Lets UTF-8 written to standard output and error show as such in a Windows
// console (its code page is put back at exit); nothing elsewhere.
void UseUtf8Console();

// The standard output (Error false) or standard error of the process:
// whether it has one. A windowed program on Windows has none unless it was
// started with them redirected.
bool HasStandardStream(bool error);
// Writes Text there whole (UTF-8; as wide text to a Windows console);
// false when it could not.
bool WriteStandardStream(bool error, std::string_view text);
