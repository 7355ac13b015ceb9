#pragma once
// The command line and the standard streams of a console program, as UTF-8
// like every other text.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The arguments after the program's name. On Windows they are read from the
// wide command line: the narrow argv there is in the ANSI code page, which
// cannot hold every file name. Elsewhere they are argv itself.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The standard output (Error false) or standard error of the process:
// whether it has one. A windowed program on Windows has none unless it was
// started with them redirected.
bool HasStandardStream(bool error);
// Writes Text there whole (UTF-8; as wide text to a Windows console);
// false when it could not.
bool WriteStandardStream(bool error, std::string_view text);

// Writes UTF-8 text to Stream, standard output or error. A Windows console
// gets it as UTF-16 (WriteConsoleW), which shows every character whatever
// the console's code page; anything else (a file, a pipe, and every stream
// on other systems) gets the UTF-8 bytes. False when the text could not all
// be written, errno saying why.
bool WriteConsoleText(std::FILE* stream, std::string_view utf8);
