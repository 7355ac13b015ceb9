/*
 * Sorts a command's arguments into positional ones and options in one pass from left to right,
 * checking each option against the specs the command passes in. Misuse is raised as TUsageError in
 * the language Tr picks. A command parses first and then has ExpectPositional check the count.
 */
#include "cli/cliargs.h"

#include "cli/clitext.h"

namespace savetool {

const std::string* TParsedArgs::Value(const std::string& name) const {
  const auto it = Options.find(name);
  return it == Options.end() ? nullptr : &it->second;
}

TParsedArgs ParseArgs(const std::vector<std::string>& args, std::span<const TOptionSpec> specs) {
  TParsedArgs parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument or a lone "-" counts as positional; after "--" everything does.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.Positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const auto eq = arg.find('=');
    // Without '=' eq is npos, so substr returns the whole argument.
    const std::string name = arg.substr(0, eq);
    const TOptionSpec* spec = nullptr;
    for (const auto& s : specs)
      if (name == s.Name) spec = &s;
    if (!spec) throw TUsageError(std::string(Tr("知らないオプションです: ", "unknown option: ")) + name);
    if (parsed.Has(name)) throw TUsageError(std::string(Tr("オプションが二度指定されています: ", "option given twice: ")) + name);

    std::string value;
    if (eq != std::string::npos) {
      if (!spec->TakesValue)
        throw TUsageError(std::string(Tr("値をとらないオプションです: ", "option takes no value: ")) + name);
      // "--name=" is accepted and gives an empty value.
      value = arg.substr(eq + 1);
    } else if (spec->TakesValue) {
      if (i + 1 == args.size())
        throw TUsageError(std::string(Tr("値がありません: ", "missing value for ")) + name);
      // Advancing i consumes the value, so the loop does not read it again as an option.
      value = args[++i];
    }
    parsed.Options.emplace(name, value);
  }
  return parsed;
}

void ExpectPositional(const TParsedArgs& parsed, std::size_t count, const char* whatJa, const char* whatEn) {
  if (parsed.Positional.size() < count)
    throw TUsageError(std::string(Tr("指定が足りません: ", "missing argument: ")) + Tr(whatJa, whatEn));
  // Positional[count] is the first surplus argument, and it exists because the size exceeds count.
  if (parsed.Positional.size() > count)
    throw TUsageError(std::string(Tr("余分な引数です: ", "unexpected argument: ")) + parsed.Positional[count]);
}

}  // namespace savetool
