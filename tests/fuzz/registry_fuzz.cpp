// The registry file reader on arbitrary bytes: it must never crash, and
// what it reads must write back as text that reads the same again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "classes/regfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string once = regfile::Format(regfile::Parse(text));
  const std::string twice = regfile::Format(regfile::Parse(once));
  if (once != twice) {
    std::fprintf(stderr, "written text does not read back the same:\n%s\n---\n%s\n", once.c_str(), twice.c_str());
    std::abort();
  }
  return 0;
}
