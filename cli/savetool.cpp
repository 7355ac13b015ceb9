// savetool: the editor's companion on the command line. Shows, sets, compares
// and restores the statistics of a save file through the same components
// and layout table as the window.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "classes/replacement.h"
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

int RunCommand(const std::string& command, const TArgs& args) {
  if (command == "show") return RunShow(args);
  if (command == "set") return RunSet(args);
  if (command == "diff") return RunDiff(args);
  if (command == "backups") return RunBackups(args);
  if (command == "restore") {
    const int code = RunRestore(args);
    if (code == ExitOk) NoteFileChanged();  // a restore that succeeds has replaced the file
    return code;
  }
  // A command line refused as a whole gets its document too.
  if (command == "--json") UseJsonOutput();
  for (const auto& arg : args) {
    if (arg == "--") break;
    if (arg == "--json") UseJsonOutput();
  }
  throw TUsageError(std::string(Tr("知らないコマンドです: ", "unknown command: ")) + command);
}

int Run(const std::vector<std::string>& argv) {
  if (argv.empty()) throw TUsageError(Tr("コマンドを指定してください。", "no command given."));
  const std::string& command = argv[0];
  if (command == "--help" || command == "-h" || command == "help") {
    Print(HelpText());
    return ExitOk;
  }
  if (command == "--version") {
    Print("savetool " SAVETOOL_VERSION "\n");
    return ExitOk;
  }
  try {
    return RunCommand(command, TArgs(argv.begin() + 1, argv.end()));
  } catch (const THelpRequested&) {
    Print(HelpText());
    return ExitOk;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The editor's name: the backup history and the registry file are in its
  // state folder.
  SetProgramName("saveedit");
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
