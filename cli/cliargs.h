#pragma once
// Command-line parsing of savetool: positional arguments and long options,
// "--name value" or "--name=value".

#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace savetool {

// diff answers by its exit code as cmp does: ExitOk for the same files,
// ExitDiffers for different ones, ExitTrouble when it could not tell.
enum TExitCode { ExitOk = 0, ExitFailed = 1, ExitDiffers = 1, ExitUsage = 2, ExitTrouble = 3 };

// A command line that cannot be understood; ends the program with ExitUsage.
class TUsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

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
// the range check. "--" ends the options. Raises TUsageError for an unknown
// or repeated option, a missing value, or a value given to a flag.
TParsedArgs ParseArgs(const std::vector<std::string>& args, std::span<const TOptionSpec> specs);

// Raises TUsageError unless exactly Count positional arguments were given.
void ExpectPositional(const TParsedArgs& parsed, std::size_t count, const char* whatJa, const char* whatEn);

}  // namespace savetool
