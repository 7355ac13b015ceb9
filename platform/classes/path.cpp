/*
 * Turns a string into a fixed-length hexadecimal key by hashing its bytes.
 */
#include "classes/path.h"

#include <cstdint>
#include <cstdio>

AnsiString PathKey(const AnsiString& text) {
  // 64-bit FNV-1a.
  uint64_t hash = 14695981039346656037ull;
  for (const char c : text.str()) {
    // Without the cast, a byte above 0x7F could sign-extend into the upper bits.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return AnsiString(digits);
}
