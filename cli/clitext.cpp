/*
 * Picks the language for messages and lays out text for a terminal or a JSON reader. Measuring,
 * escaping and validating text share one UTF-8 decoder, which moves its position forward by at
 * least one byte per call, so their loops end on any input. A table collects its rows first and is
 * measured as a whole when rendered. A path becomes a JSON string, joined by a base64 copy when
 * its bytes are not valid UTF-8.
 */
#include "cli/clitext.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace savetool {

namespace {

// Decodes one UTF-8 character at Pos, advancing Pos; nothing for an invalid
// sequence, in which case Pos moves past one byte.
std::optional<char32_t> DecodeUtf8(std::string_view s, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // The lead byte is read without a bounds check, so the caller must pass a position below the
  // size.
  const unsigned char lead = byte(pos);
  int length = 0;
  char32_t cp = 0, min = 0;
  if (lead < 0x80) { ++pos; return lead; }
  if ((lead & 0xE0) == 0xC0) { length = 2; cp = lead & 0x1F; min = 0x80; }
  else if ((lead & 0xF0) == 0xE0) { length = 3; cp = lead & 0x0F; min = 0x800; }
  else if ((lead & 0xF8) == 0xF0) { length = 4; cp = lead & 0x07; min = 0x10000; }
  else { ++pos; return std::nullopt; }
  // A sequence cut off by the end of the text is refused before its missing bytes are read. E3 81
  // at the end yields two failures, one per byte.
  if (pos + static_cast<std::size_t>(length) > s.size()) { ++pos; return std::nullopt; }
  for (int i = 1; i < length; ++i) {
    const unsigned char c = byte(pos + static_cast<std::size_t>(i));
    if ((c & 0xC0) != 0x80) { ++pos; return std::nullopt; }
    // Each continuation byte adds six bits: E3 81 82 gives 3, then 0xC1, then 0x3042.
    cp = cp << 6 | (c & 0x3F);
  }
  // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80. Surrogates and values past
  // 0x10FFFF are no characters either.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++pos; return std::nullopt; }
  pos += static_cast<std::size_t>(length);
  return cp;
}

// East Asian wide and full-width characters.
bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

bool JapaneseLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first variable that is set and not empty decides, even against Japanese: LC_ALL=C with
    // LANG=ja_JP gives false.
    if (value && *value) return value[0] == 'j' && value[1] == 'a';
  }
  return false;
}

const char* Tr(const char* ja, const char* en) {
  // The locale is read once, at the first call, so one run cannot mix languages.
  static const bool japanese = JapaneseLocale();
  return japanese ? ja : en;
}

int DisplayWidth(std::string_view utf8) {
  int width = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto cp = DecodeUtf8(utf8, pos);
    width += cp && IsWide(*cp) ? 2 : 1;
  }
  return width;
}

std::string TTextTable::Render() const {
  // The number of alignments fixes the number of columns: further cells in a row are left out, and
  // a shorter row simply ends early.
  std::vector<int> widths(FAligns.size(), 0);
  for (const auto& row : FRows)
    for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c)
      widths[c] = std::max(widths[c], DisplayWidth(row[c]));

  std::string out;
  for (const auto& row : FRows) {
    std::string line;
    for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) {
      // The difference cannot be negative, since the widths are the maxima over these same cells.
      const std::string pad(static_cast<std::size_t>(widths[c] - DisplayWidth(row[c])), ' ');
      if (c > 0) line += "  ";
      line += FAligns[c] == TAlign::Right ? pad + row[c] : row[c] + pad;
    }
    // For a line of blanks alone the search returns npos, and npos + 1 wraps to 0, which erases
    // the whole line.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    const auto cp = DecodeUtf8(utf8, pos);
    if (!cp) { out += "\\ufffd"; continue; }
    switch (*cp) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (*cp < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(*cp));
          out += buf;
        } else {
          out.append(utf8.substr(start, pos - start));
        }
    }
  }
  return out + "\"";
}

bool IsUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();)
    if (!DecodeUtf8(text, pos)) return false;
  return true;
}

namespace {

std::string Base64(std::string_view bytes) {
  static constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    // Missing bytes count as zero bits. The single byte 0x4D makes the group 0x4D0000, whose first
    // two digits are T and Q; the other two places are padding, giving "TQ==".
    for (std::size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? Digits[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

}  // namespace

TJsonMembers JsonPathMembers(const std::string& name, std::string_view path) {
  TJsonMembers members = {{name, JsonString(path)}};
  // Base64 text holds nothing that JSON must escape, so plain quotes are enough.
  if (!IsUtf8(path)) members.emplace_back(name + "_base64", "\"" + Base64(path) + "\"");
  return members;
}

std::string JsonPath(const std::string& name, std::string_view path) {
  std::string out;
  for (const auto& [member, value] : JsonPathMembers(name, path))
    out += (out.empty() ? "" : ", ") + JsonString(member) + ": " + value;
  return out;
}

}  // namespace savetool
