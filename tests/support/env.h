#pragma once
// Sets (or, with nullptr, unsets) an environment variable for one scope.

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    Set(value);
  }
  ~ScopedEnv() { Set(FOld ? FOld->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  void Set(const char* value) {
#ifdef _WIN32
    ::_putenv_s(FName.c_str(), value ? value : "");  // an empty value removes it
#else
    if (value) ::setenv(FName.c_str(), value, 1);
    else ::unsetenv(FName.c_str());
#endif
  }
  std::string FName;
  std::optional<std::string> FOld;
};

}  // namespace testsupport
