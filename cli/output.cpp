/*
 * Collects what happens to standard output and to the command in a few file-wide variables, from
 * which FinishOutput works out the exit code at the end. PrepareOutput has to run before the first
 * Print, and FinishOutput comes last because it closes stdout. Failures go to stderr at once
 * through Report, while their JSON form waits for FinishOutput.
 */
#include "cli/output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cliargs.h"
#include "cli/clitext.h"
#include "cli/saveaccess.h"
#include "rtl/cmdline.h"
#include "rtl/sysutils.h"

namespace savetool {

namespace {

int FirstWriteError = 0;
bool FileChanged = false;
bool AnswersByExitCode = false;
bool JsonOutput = false;
std::vector<TFailure> Failures;

// SysErrorMessage takes GetLastError() codes on Windows, not errno.
std::string Reason(int error) {
#ifdef _WIN32
  return error ? std::strerror(error) : "";
#else
  return JapaneseLocale() ? SysErrorMessage(error).str() : SysErrorMessageEnglish(error).str() + ".";
#endif
}

// Depends on AnswerByExitCode: for diff, code 1 is an answer and no failure, while for show it is
// one.
bool IsFailure(int code) { return code == ExitUsage || code == FailureCode(); }

std::string FailureDocument(int code) {
  std::string out = "{\"errors\": [";
  for (std::size_t i = 0; i < Failures.size(); ++i) {
    const TFailure& f = Failures[i];
    out += std::string(i ? ",\n" : "\n") + "  {\"kind\": " + JsonString(f.Kind) + ", \"message\": " + JsonString(f.Message);
    // The value is inserted as it stands, so it must already be JSON: a number such as 2, or text
    // passed through JsonString.
    for (const auto& [name, value] : f.Members) out += ", " + JsonString(name) + ": " + value;
    out += "}";
  }
  return out + (Failures.empty() ? "]" : "\n]") + ", \"exit_status\": " + std::to_string(code) + "}\n";
}

}  // namespace

void PrepareOutput() {
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

void Print(std::string_view text) {
  if (!WriteConsoleText(stdout, text) && FirstWriteError == 0) FirstWriteError = errno;
}

void NoteFileChanged() { FileChanged = true; }

void AnswerByExitCode() { AnswersByExitCode = true; }

int FailureCode() { return AnswersByExitCode ? ExitTrouble : ExitFailed; }

void Report(const TFailure& failure) {
  PrintError(failure.Message);
  Failures.push_back(failure);
}

void UseJsonOutput() { JsonOutput = true; }

int FinishOutput(int code) {
  if (JsonOutput && !FileChanged && IsFailure(code)) Print(FailureDocument(code));
  errno = 0;
  // Asked before fclose, after which the stream may not be touched. Both tests are needed: an
  // earlier write can have failed although the close succeeds, and buffered text may fail only at
  // the close.
  const bool failedBefore = std::ferror(stdout) != 0;
  const bool closeFailed = std::fclose(stdout) != 0;
  if (!failedBefore && !closeFailed) return FileChanged ? ExitOk : code;
  const int error = FirstWriteError ? FirstWriteError : errno;
  if (FileChanged) {
    PrintError(Tr("ファイルは書き換えましたが、その報告を標準出力に書き込めませんでした。",
                  "the file was changed, but its report could not be written to standard output: ") +
               Reason(error));
    return ExitOk;
  }
#ifdef SIGPIPE
  // A failure said on stderr already keeps its exit code.
  if (error == EPIPE) {
    if (IsFailure(code)) return code;
    // PrepareOutput had the signal ignored, so without the default action raise would do nothing.
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
  }
#endif
  PrintError(Tr("標準出力に書き込めません。", "cannot write to standard output: ") + Reason(error));
  return IsFailure(code) ? code : FailureCode();
}

}  // namespace savetool
