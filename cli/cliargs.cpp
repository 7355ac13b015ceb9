/*
 * Turns a command's arguments into positionals and an option map in one left-to-right pass,
 * checked against the command's option specs. Errors are held back during the pass and thrown
 * after it, so callers get a TParsedArgs only from an accepted line. Counting the positionals is a
 * separate step, made on that result.
 */
#include "cli/cliargs.h"

#include <optional>

#include "cli/clitext.h"
#include "cli/output.h"

namespace savetool {

// The pointer leads into Options, so it must not outlive this object; a given flag yields an empty
// string, not null.
const std::string* TParsedArgs::Value(const std::string& name) const {
  const auto it = Options.find(name);
  return it == Options.end() ? nullptr : &it->second;
}

TParsedArgs ParseArgs(const std::vector<std::string>& args, std::span<const TOptionSpec> specs) {
  TParsedArgs parsed;
  // The whole line is read even after a refusal, so that a "--json" after it
  // still asks for the document; the first refusal or help option decides.
  std::optional<TUsageError> refusal;
  bool help = false;
  bool json = false;
  const auto refuse = [&](const char* ja, const char* en, const std::string& what) {
    if (!refusal && !help) refusal.emplace(std::string(Tr(ja, en)) + what);
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as positional.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.Positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      help = help || !refusal;
      continue;
    }
    // Splits at the first '=' only: "--name=a=b" gives the value "a=b".
    const auto eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    if (name == "--json" && eq == std::string::npos) json = true;
    const TOptionSpec* spec = nullptr;
    for (const auto& s : specs)
      if (name == s.Name) spec = &s;
    if (!spec) {
      refuse("知らないオプションです: ", "unknown option: ", name);
      continue;
    }
    // No continue here: the repeated option's value must still be consumed, or it would be read as
    // an argument itself.
    if (parsed.Has(name)) refuse("オプションが二度指定されています: ", "option given twice: ", name);

    std::string value;
    if (eq != std::string::npos) {
      if (!spec->TakesValue) refuse("値をとらないオプションです: ", "option takes no value: ", name);
      value = arg.substr(eq + 1);
    } else if (spec->TakesValue) {
      if (i + 1 == args.size()) {
        refuse("値がありません: ", "missing value for ", name);
        continue;
      }
      // Skips the value, so in "--char --json" the second word does not ask for JSON.
      value = args[++i];
    }
    parsed.Options.emplace(name, value);
  }
  // Must precede the throws, which leave the function.
  if (json) UseJsonOutput();
  if (refusal) throw *refusal;
  if (help) throw THelpRequested();
  return parsed;
}

void ExpectPositional(const TParsedArgs& parsed, std::size_t count, const char* whatJa, const char* whatEn) {
  if (parsed.Positional.size() < count)
    throw TUsageError(std::string(Tr("指定が足りません: ", "missing argument: ")) + Tr(whatJa, whatEn));
  if (parsed.Positional.size() > count)
    throw TUsageError(std::string(Tr("余分な引数です: ", "unexpected argument: ")) + parsed.Positional[count]);
}

}  // namespace savetool
