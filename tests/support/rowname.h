// Names for the rows of a table run as a parameterized test, so that CTest
// lists, times and runs each row by a name a reader recognises.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace testsupport {

// The row's description as a test name: each word begins with a capital and
// whatever is neither a letter nor a digit goes ("link at the backup name to
// another user's file" gives LinkAtTheBackupNameToAnotherUsersFile); between
// two digits it leaves a "_", so that numbers stay apart ("2.5 GB" gives
// 2_5GB). GoogleTest refuses two rows of one name, so a clash cannot pass
// unseen.
inline std::string RowName(std::string_view description) {
  std::string name;
  bool wordStart = true;
  bool skipped = false;  // a mark since the last letter or digit
  for (const char c : description) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || !std::isalnum(u)) {
      if (c != '\'') wordStart = true;  // "user's" stays one word
      skipped = true;
      continue;
    }
    if (skipped && std::isdigit(u) && !name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name += '_';
    skipped = false;
    name += wordStart ? static_cast<char>(std::toupper(u)) : c;
    wordStart = false;
  }
  return name;
}

}  // namespace testsupport
