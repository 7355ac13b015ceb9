// libFuzzer target for the layout reader: any bytes must give a tree or an
// EParserError, never a crash, a hang or unbounded recursion.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "forms/dfmparse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    dfm::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.dfm");
  } catch (const EParserError&) {
  }
  return 0;
}
