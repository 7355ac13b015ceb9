/*
 * Turns text from outside into file names. DroppedFileNames splits a drop into lines and passes
 * each to FileNameFromText, which tries FileNameFromURI and falls back to the text itself. A URI
 * is split into host and path first and percent-decoded afterwards, so an encoded slash cannot
 * move the split.
 */
#include "rtl/filenames.h"

#include <string>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only text is lowered, and only in ASCII, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape cut off by the end of the text gives -1 here and fails the whole decoding. "%20"
    // gives 2 * 16 + 0 = 32, a space.
    const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    const char c = static_cast<char>(high * 16 + low);
    if (c == '\0') return std::nullopt;
    out += c;
    i += 2;
  }
  return out;
}

}  // namespace

std::optional<AnsiString> FileNameFromURI(const AnsiString& uri) {
  std::string_view rest = uri.view();
  if (!StartsWithNoCase(rest, "file:")) return std::nullopt;
  rest.remove_prefix(5);
  std::string_view host;
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    host = rest.substr(0, slash);
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest[0] != '/') return std::nullopt;
  // The size check keeps a longer name that merely begins with "localhost" from counting as local.
  const bool local = host.empty() || (host.size() == 9 && StartsWithNoCase(host, "localhost"));
  auto path = PercentDecoded(rest);
  if (!path) return std::nullopt;
#ifdef _WIN32
  // file:///C:/dir/x is C:\dir\x; file://server/share/x is \\server\share\x.
  std::string windows;
  if (local) {
    // The decoded path is "/C:/dir/x", so the colon is at index 2 and the leading slash is
    // dropped.
    if (path->size() >= 3 && (*path)[2] == ':') windows = path->substr(1);
    else return std::nullopt;
  } else {
    auto name = PercentDecoded(host);
    if (!name) return std::nullopt;
    windows = "//" + *name + *path;
  }
  for (char& c : windows)
    if (c == '/') c = '\\';
  return AnsiString(windows);
#else
  if (!local) return std::nullopt;
  return AnsiString(*path);
#endif
}

AnsiString FileNameFromText(const AnsiString& text) {
  if (auto path = FileNameFromURI(text)) return *path;
  return text;
}

std::vector<AnsiString> DroppedFileNames(const AnsiString& text) {
  std::vector<AnsiString> names;
  std::string_view rest = text.view();
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A last line without a line feed is taken whole, and the empty rest then ends the loop.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // A NUL cannot be part of a file name, so such a line is dropped.
    if (line.empty() || line.front() == '#' || line.find('\0') != std::string_view::npos) continue;
    names.push_back(FileNameFromText(AnsiString(line)));
  }
  return names;
}
