#pragma once
// The commands of savetool. Each takes the arguments after its name and
// returns the exit code; a command line it cannot understand raises
// TUsageError.

#include <string>
#include <vector>

namespace savetool {

using TArgs = std::vector<std::string>;

int RunShow(const TArgs& args);
int RunSet(const TArgs& args);
int RunDiff(const TArgs& args);
int RunRestore(const TArgs& args);
int RunBackups(const TArgs& args);

// The help text in the locale's language.
const char* HelpText();

}  // namespace savetool
