#pragma once
// Text output of savetool: the language chosen by the locale, tables aligned
// by display width, and JSON strings.

#include <string>
#include <string_view>
#include <utility>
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

// Whether Text is valid UTF-8 throughout.
bool IsUtf8(std::string_view text);

// A path as the members of a JSON object, each a name and its JSON value:
// Name with the path as JsonString gives it, and where the path holds
// bytes that are not valid UTF-8 (whose U+FFFD no script can open),
// Name + "_base64" with the path's exact bytes in base64 (RFC 4648, with
// padding).
using TJsonMembers = std::vector<std::pair<std::string, std::string>>;
TJsonMembers JsonPathMembers(const std::string& name, std::string_view path);
// The same members as JSON text, "\"name\": ..., \"name_base64\": ...".
std::string JsonPath(const std::string& name, std::string_view path);

}  // namespace savetool
