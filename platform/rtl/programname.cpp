/*
 * Keeps one process-wide name, worked out from the executable's path on first use and replaced
 * only by a name that passes the plain-character check.
 */
#include "rtl/programname.h"

#include <string>

namespace {

bool PlainCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool Plain(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!PlainCharacter(c)) return false;
  return true;
}

AnsiString NameOfExecutable() {
  std::string name = ExecutablePath().str();
  const auto sep = name.find_last_of("\\/");
  if (sep != std::string::npos) name.erase(0, sep + 1);
  const auto dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  // Works byte by byte: "My App.exe" gives "my_app", and a multi-byte character gives one "_" per
  // byte.
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    else if (!PlainCharacter(c)) c = '_';
  }
  // Nothing is left when the path is unknown or the file name starts with a dot.
  return AnsiString(name.empty() ? std::string("program") : name);
}

AnsiString& Stored() {
  static AnsiString name = NameOfExecutable();
  return name;
}

}  // namespace

const AnsiString& ProgramName() { return Stored(); }

void SetProgramName(const AnsiString& name) {
  if (Plain(name.str())) Stored() = name;
}
