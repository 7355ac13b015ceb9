#pragma once
// AnsiString: the 8-bit string of the component library. The bytes are UTF-8
// text everywhere inside the program; conversion to another encoding happens
// only at a boundary that needs it (UTF-16 for the Win32 API).
//
// Index-based members count from 1, as the classic string type does.

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

class AnsiString {
public:
  AnsiString() = default;
  AnsiString(const char* s) : FData(s ? s : "") {}
  AnsiString(std::string s) : FData(std::move(s)) {}
  AnsiString(std::string_view s) : FData(s) {}
  AnsiString(const char* s, std::size_t n) : FData(s, n) {}

  const char* c_str() const noexcept { return FData.c_str(); }
  const std::string& str() const noexcept { return FData; }
  std::string_view view() const noexcept { return FData; }
  operator std::string_view() const noexcept { return FData; }

  bool IsEmpty() const noexcept { return FData.empty(); }
  int Length() const noexcept { return static_cast<int>(FData.size()); }

  // Byte at 1-based index; out-of-range indices give '\0'.
  char operator[](int index) const noexcept;
  // Count bytes starting at 1-based Start; clipped to the string.
  AnsiString SubString(int start, int count) const;
  // 1-based index of the first occurrence of Sub, or 0.
  int Pos(const AnsiString& sub) const noexcept;

  AnsiString& operator+=(const AnsiString& rhs) { FData += rhs.FData; return *this; }
  friend AnsiString operator+(AnsiString lhs, const AnsiString& rhs) { lhs += rhs; return lhs; }
  friend AnsiString operator+(AnsiString lhs, const char* rhs) { lhs.FData += rhs; return lhs; }
  friend AnsiString operator+(const char* lhs, const AnsiString& rhs) { return AnsiString(lhs) + rhs; }

  friend bool operator==(const AnsiString& a, const AnsiString& b) noexcept { return a.FData == b.FData; }
  friend bool operator==(const AnsiString& a, const char* b) noexcept { return a.FData == (b ? b : ""); }
  friend std::strong_ordering operator<=>(const AnsiString& a, const AnsiString& b) noexcept {
    return a.FData <=> b.FData;
  }

private:
  std::string FData;
};

// For GoogleTest and other stream users.
#include <iosfwd>
std::ostream& operator<<(std::ostream& os, const AnsiString& s);
