#pragma once
// Numbers as a player types them with a Japanese input method in full-width
// mode, and what each reads as once blanks are stripped: one table for
// every place that reads a typed number (the runtime's conversion, the
// editor's boxes, savetool's options), so that they cannot drift apart.

#include <optional>

namespace testsupport {

struct TTypedNumber {
  const char* Typed;
  std::optional<int> Value;  // nothing: no integer at all
};

inline const TTypedNumber TypedNumbers[] = {
    {"７", 7},
    {"１２", 12},
    {"９９", 99},
    {"１００", 100},
    {"－１", -1},   // U+FF0D, the minus of Shift-JIS text
    {"−１", -1},    // U+2212, the minus sign
    {"＋５", 5},
    {"０８", 8},
    {"1２", 12},    // half and full width mixed
    {" ３ ", 3},
    {"７ａ", std::nullopt},
    {"　７", std::nullopt},  // the full-width space is no blank
    {"１．５", std::nullopt},
    {"－", std::nullopt},
    {"ー１", std::nullopt},  // the long vowel mark, not a minus
    {"１ ２", std::nullopt},
};

}  // namespace testsupport
