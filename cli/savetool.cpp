// savetool: the editor's companion on the command line. Shows, sets, compares
// and restores the statistics of a save file through the same components
// and layout table as the window.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "classes/fileutil.h"
#include "cli/cliargs.h"
#include "cli/clitext.h"
#include "cli/commands.h"
#include "cli/failures.h"
#include "cli/output.h"
#include "cli/saveaccess.h"
#include "rtl/cmdline.h"
#include "rtl/programname.h"

namespace {

using namespace savetool;

int Run(const std::vector<std::string>& argv) {
  if (argv.empty()) throw TUsageError(Tr("コマンドを指定してください。", "no command given."));
  const std::string& command = argv[0];
  const TArgs rest(argv.begin() + 1, argv.end());
  for (const auto& arg : argv) {
    if (arg == "--") break;
    // Seen before anything is parsed, so that a command line refused as a
    // whole gets its document too.
    if (arg == "--json") UseJsonOutput();
    if (arg == "--help" || arg == "-h") {
      Print(HelpText());
      return ExitOk;
    }
  }
  if (command == "--version") {
    Print("savetool " SAVETOOL_VERSION "\n");
    return ExitOk;
  }
  if (command == "help") {
    Print(HelpText());
    return ExitOk;
  }
  if (command == "show") return RunShow(rest);
  if (command == "set") return RunSet(rest);
  if (command == "diff") return RunDiff(rest);
  if (command == "backups") return RunBackups(rest);
  if (command == "restore") {
    const int code = RunRestore(rest);
    if (code == ExitOk) NoteFileChanged();  // a restore that succeeds has replaced the file
    return code;
  }
  throw TUsageError(std::string(Tr("知らないコマンドです: ", "unknown command: ")) + command);
}

}  // namespace

int main(int argc, char** argv) {
  // The editor's name: the backup history and the registry file are in its
  // state folder.
  SetProgramName("saveedit");
  UseUtf8Console();
  IgnoreFileSizeSignal();
  PrepareOutput();
  int code = ExitFailed;
  try {
    code = Run(CommandLineArguments(argc, argv));
  } catch (const TUsageError& e) {
    Report({"usage", e.what()});
    PrintError(Tr("使い方は savetool --help で表示できます。", "see savetool --help for the usage."));
    code = ExitUsage;
  } catch (const std::exception&) {
    Report(ExceptionFailure(std::current_exception(), "", ""));
    code = FailureCode();
  }
  return FinishOutput(code);
}
