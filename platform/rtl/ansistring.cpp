/*
 * Implements the 1-based byte access, slicing and search of AnsiString on top of a 0-based
 * std::string.
 */
#include "rtl/ansistring.h"

#include <ostream>

char AnsiString::operator[](int index) const noexcept {
  if (index < 1 || index > Length()) return '\0';
  return FData[static_cast<std::size_t>(index - 1)];
}

AnsiString AnsiString::SubString(int start, int count) const {
  // A start before the string uses up count: SubString(-1, 4) becomes start 1, count 2.
  if (start < 1) { count += start - 1; start = 1; }
  if (count <= 0 || start > Length()) return AnsiString();
  return AnsiString(FData.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

int AnsiString::Pos(const AnsiString& sub) const noexcept {
  // Without this, find would match at 0 and give 1.
  if (sub.FData.empty()) return 0;
  const auto at = FData.find(sub.FData);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

std::ostream& operator<<(std::ostream& os, const AnsiString& s) { return os << s.str(); }
