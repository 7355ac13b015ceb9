#pragma once
// Integer sums and differences that stop at the ends of int instead of
// overflowing. Window coordinates and sizes may hold any 32-bit value (a
// damaged stored placement, a program's own SetBounds); adding a frame or an
// origin to them must never be undefined.

#include <cstdint>
#include <limits>

constexpr int ClampToInt(int64_t v) noexcept {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

constexpr int AddSat(int a, int b) noexcept { return ClampToInt(int64_t{a} + b); }
constexpr int SubSat(int a, int b) noexcept { return ClampToInt(int64_t{a} - b); }
