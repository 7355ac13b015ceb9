#pragma once
// The code page that the 8-bit strings are read in where a multi-byte
// character must not be split. It is a process-wide setting: UTF-8 by
// default; Shift-JIS can be chosen for texts from the original platform.

#include <cstddef>
#include <string_view>

enum TCodePage { cpUTF8 = 65001, cpShiftJIS = 932 };

TCodePage CodePage() noexcept;
void SetCodePage(TCodePage codePage) noexcept;

// Length in bytes of the character starting at Pos of S in the given code
// page: 1 for a single-byte character and for any byte that does not start a
// complete, well-formed multi-byte character. Pos must be below S.size().
std::size_t CharLength(TCodePage codePage, std::string_view s, std::size_t pos) noexcept;
std::size_t CharLength(std::string_view s, std::size_t pos) noexcept;

// The greatest length not above MaxBytes at which S can be cut without
// splitting a character of the code page in force.
std::size_t CharBoundary(std::string_view s, std::size_t maxBytes) noexcept;
