#pragma once
// Command-line parsing of savetool, as getopt_long reads a command line:
// positional arguments and long options ("--name value" or "--name=value")
// in any order, "--" ending the options.

#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace savetool {

// diff answers by its exit code as cmp and diff do: ExitOk for the same
// files, ExitDiffers for different ones, ExitTrouble when it could not tell,
// a usage error included.
enum TExitCode { ExitOk = 0, ExitFailed = 1, ExitDiffers = 1, ExitUsage = 2, ExitTrouble = 2 };

// A command line that cannot be understood; ends the program with ExitUsage.
class TUsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// "-h" or "--help" where an option may stand: the command shows the help
// instead of running.
struct THelpRequested {};

struct TOptionSpec {
  const char* Name;  // with its leading "--"
  bool TakesValue;
};

struct TParsedArgs {
  std::vector<std::string> Positional;
  std::map<std::string, std::string> Options;  // flags map to ""

  bool Has(const std::string& name) const { return Options.count(name) != 0; }
  const std::string* Value(const std::string& name) const;
};

// Parses the arguments after the command name. The value of an option is the
// next argument even when it begins with '-', so that "--level -1" reaches
// the range check, and "--char -h" names a character "-h". "--" ends the
// options. Every command also takes "-h" and "--help", and "--json"
// anywhere an option may stand makes a failure print its JSON document
// (UseJsonOutput), a refused command line too, even when "--json" comes
// after what was refused. The first of these that comes decides: raises
// TUsageError for an unknown or repeated option, a missing value, or a value
// given to a flag, and THelpRequested for a help option before any of them.
TParsedArgs ParseArgs(const std::vector<std::string>& args, std::span<const TOptionSpec> specs);

// Raises TUsageError unless exactly Count positional arguments were given.
void ExpectPositional(const TParsedArgs& parsed, std::size_t count, const char* whatJa, const char* whatEn);

}  // namespace savetool
