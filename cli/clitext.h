#pragma once
// Text output of savetool: the language chosen by the locale, tables aligned
// by display width, and JSON strings.

#include <string>
#include <string_view>
#include <vector>

namespace savetool {

// True when the locale (LC_ALL, else LC_MESSAGES, else LANG) names Japanese.
bool JapaneseLocale();
// The Japanese or the English text, by the locale.
const char* Tr(const char* ja, const char* en);

// Columns a UTF-8 text takes on a terminal: wide and full-width characters
// take two, every other character (and every byte that is not valid UTF-8)
// takes one.
int DisplayWidth(std::string_view utf8);

// A table printed with its columns aligned by display width. The first row
// added is the header.
class TTextTable {
public:
  enum class TAlign { Left, Right };
  explicit TTextTable(std::vector<TAlign> aligns) : FAligns(std::move(aligns)) {}
  void AddRow(std::vector<std::string> cells) { FRows.push_back(std::move(cells)); }
  // One line per row, columns two spaces apart, no trailing blanks.
  std::string Render() const;

private:
  std::vector<TAlign> FAligns;
  std::vector<std::vector<std::string>> FRows;
};

// A JSON string literal (with its quotes) for UTF-8 text. Bytes that are not
// valid UTF-8 (a path may hold any bytes) become U+FFFD.
std::string JsonString(std::string_view utf8);

}  // namespace savetool
