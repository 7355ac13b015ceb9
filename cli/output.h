#pragma once
// Standard output of savetool, its failures, and what the exit code says
// about them. A command that changed no file fails when its output cannot be
// written; a command that has changed the file succeeds all the same, and
// says on stderr that its report was lost.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Says that the command answers by its exit code (diff: ExitOk for the same
// files, ExitDiffers for different ones), so that both are outcomes and its
// own failures end with ExitTrouble.
void AnswerByExitCode();
// The exit code of a failure of the command: ExitFailed, or ExitTrouble for
// a command that answers by its exit code.
int FailureCode();

// One failure as savetool reports it: on stderr as text, and with --json
// also as an element of the document on stdout.
struct TFailure {
  std::string Kind;     // "usage", "value", "file", "name", "no_backup", "memory", "internal"
  std::string Message;  // in the locale's language; may hold several lines
  std::vector<std::pair<std::string, std::string>> Members = {};  // further members: name, JSON value
};
// Prints each line of the failure's message on stderr after "savetool: ",
// and keeps the failure for the JSON document.
void Report(const TFailure& failure);

// Makes a command that fails print, in place of its result, one JSON
// document on stdout besides its text on stderr:
// {"errors": [{"kind": .., "message": .., ...}, ...], "exit_status": N}.
void UseJsonOutput();

// Prints the JSON document of the failures when the command failed under
// --json, flushes and closes standard output and gives the exit code: Code
// when everything written arrived. Otherwise a command that changed the
// file ends with ExitOk and says on stderr that its report was lost; one
// that changed nothing says so too and ends with FailureCode() (or keeps the
// code of its own failure). When the reader of a pipe went away it says
// nothing, and a command that did not fail ends through SIGPIPE, as other
// programs in a pipeline do.
int FinishOutput(int code);

}  // namespace savetool
