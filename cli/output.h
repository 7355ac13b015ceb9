#pragma once
// Standard output of savetool, and what the exit code says about it. A
// command that changed no file fails when its output cannot be written; a
// command that has changed the file succeeds all the same, and says on
// stderr that its report was lost.

#include <string_view>

namespace savetool {

// Lets a closed pipe arrive as a write error instead of a signal, which
// could otherwise end the program after the file was written but before it
// could say so.
void PrepareOutput();

// Writes Text to standard output, keeping the reason of the first failure.
void Print(std::string_view text);

// Says that the file on disk has been changed: from now on the command
// ends with ExitOk, whatever becomes of its report.
void NoteFileChanged();

// Flushes and closes standard output and gives the exit code: Code when
// everything written arrived. Otherwise a command that changed the file
// ends with ExitOk and says on stderr that its report was lost; one that
// changed nothing says so too and fails with ExitFailed (or keeps the code
// of its own failure). When the reader of a pipe went away it says nothing,
// and a command that succeeded ends through SIGPIPE, as other programs in a
// pipeline do.
int FinishOutput(int code);

}  // namespace savetool
