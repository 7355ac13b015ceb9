#pragma once
// Sets (or, with nullptr, unsets) an environment variable for one scope.
// Names and values are UTF-8; on Windows they reach the process's (wide)
// environment as UTF-16.

#include <cstdlib>
#include <optional>
#include <string>

#ifdef _WIN32
#include "rtl/unicode.h"
#endif

namespace testsupport {

class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : FName(name) {
#ifdef _WIN32
    if (const wchar_t* old = ::_wgetenv(Utf8ToWide(name).c_str())) FOld = WideToUtf8(old).str();
#else
    if (const char* old = std::getenv(name)) FOld = old;
#endif
    Set(value);
  }
  ~ScopedEnv() { Set(FOld ? FOld->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  void Set(const char* value) {
#ifdef _WIN32
    // An empty value removes it.
    ::_wputenv_s(Utf8ToWide(FName.c_str()).c_str(), Utf8ToWide(value ? value : "").c_str());
#else
    if (value) ::setenv(FName.c_str(), value, 1);
    else ::unsetenv(FName.c_str());
#endif
  }
  std::string FName;
  std::optional<std::string> FOld;
};

}  // namespace testsupport
