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
#include "cli/saveaccess.h"
#include "rtl/cmdline.h"

namespace {

using namespace savetool;

int Run(const std::vector<std::string>& argv) {
  if (argv.empty()) throw TUsageError(Tr("コマンドを指定してください。", "no command given."));
  const std::string& command = argv[0];
  const TArgs rest(argv.begin() + 1, argv.end());
  for (const auto& arg : argv) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      std::fputs(HelpText(), stdout);
      return ExitOk;
    }
  }
  if (command == "--version") {
    std::fputs("savetool " SAVETOOL_VERSION "\n", stdout);
    return ExitOk;
  }
  if (command == "help") {
    std::fputs(HelpText(), stdout);
    return ExitOk;
  }
  if (command == "show") return RunShow(rest);
  if (command == "set") return RunSet(rest);
  if (command == "diff") return RunDiff(rest);
  if (command == "restore") return RunRestore(rest);
  throw TUsageError(std::string(Tr("知らないコマンドです: ", "unknown command: ")) + command);
}

}  // namespace

int main(int argc, char** argv) {
  UseUtf8Console();
  IgnoreFileSizeSignal();
  try {
    const int code = Run(CommandLineArguments(argc, argv));
    if (std::fflush(stdout) != 0) {
      PrintError(Tr("標準出力に書き込めません。", "cannot write to standard output."));
      return ExitFailed;
    }
    return code;
  } catch (const TUsageError& e) {
    PrintError(e.what());
    PrintError(Tr("使い方は savetool --help で表示できます。", "see savetool --help for the usage."));
    return ExitUsage;
  } catch (const std::exception& e) {
    PrintError(e.what());
    return ExitFailed;
  }
}
