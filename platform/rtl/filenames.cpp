/*
 * Turns text from outside into file names. DroppedFileNames feeds each line to FileNameFromText,
 * which tries FileNameFromURI and keeps the text itself when that finds no scheme. A URI is split
 * into scheme, host and path before anything is decoded, so an escape cannot change where the
 * parts begin. Every refusal goes through Refuse, which throws with the text as it was given.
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

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Folds ASCII letters of the first text only, so the second must be given in lower case.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// The length of the text's URI scheme, 0 when it has none.
std::size_t SchemeLength(std::string_view text) {
  if (text.empty() || !IsLetter(text[0])) return 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    // The colon's index is the scheme's length: "file:" gives 4, while "C:\x" has its colon at 1
    // and gives 0, which leaves drive paths as plain paths.
    if (c == ':') return i >= 2 ? i : 0;
    if (!IsLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

[[noreturn]] void Refuse(const AnsiString& text, const std::string& reason) {
  throw EFileNameError("ファイル \"" + text + "\" を開けません。" + reason);
}

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// Part of a URI with its escapes decoded. An escape may not stand for a NUL
// byte or a path separator: neither can be part of a file name, and an
// escaped separator would split one name into folders.
std::string PercentDecoded(const AnsiString& text, std::string_view part) {
  // The escapes are decoded in a single pass, so "%2541" becomes "%41" and not "A".
  std::string out;
  out.reserve(part.size());
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (part[i] != '%') {
      out += part[i];
      continue;
    }
    // A digit beyond the end counts as -1, so a text ending in "%" or "%4" is refused like one
    // with wrong digits.
    const int high = i + 1 < part.size() ? HexDigit(part[i + 1]) : -1;
    const int low = i + 2 < part.size() ? HexDigit(part[i + 2]) : -1;
    if (high < 0 || low < 0) Refuse(text, "URI の \"%\" の後に16進数2桁がありません。");
    // For "%20" the digits 2 and 0 give 32, a space. Bytes above 127 pass through singly, so a
    // UTF-8 character is rebuilt from its successive escapes.
    const char c = static_cast<char>(high * 16 + low);
    if (c == '\0') Refuse(text, "ファイル名にヌル文字（%00）が含まれています。");
    if (IsSeparator(c))
      Refuse(text, "ファイル名にパスの区切り（%" + std::string(part.substr(i + 1, 2)) + "）が含まれています。");
    out += c;
    i += 2;
  }
  return out;
}

}  // namespace

bool IsURI(const AnsiString& text) { return SchemeLength(text.view()) > 0; }

std::optional<AnsiString> FileNameFromURI(const AnsiString& text) {
  std::string_view rest = text.view();
  const std::size_t scheme = SchemeLength(rest);
  if (scheme == 0) return std::nullopt;
  if (!EqualNoCase(rest.substr(0, scheme), "file"))
    Refuse(text, "ファイルの URI（file:）ではありません。");
  rest.remove_prefix(scheme + 1);
  std::string_view host;
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    // With no slash after the host, substr takes all that is left and the path becomes empty,
    // which the check below refuses.
    host = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  if (rest.empty() || rest[0] != '/') Refuse(text, "URI にファイルの絶対パスがありません。");
  const bool local = host.empty() || EqualNoCase(host, "localhost");
  const std::string path = PercentDecoded(text, rest);
#ifdef _WIN32
  // file:///C:/dir/x is C:\dir\x; file://server/share/x is \\server\share\x.
  std::string windows;
  if (local) {
    // The decoded path still has its leading slash, so in "/C:/dir/x" the drive letter is at 1 and
    // the colon at 2. The slash is dropped once the drive is confirmed.
    if (path.size() < 3 || !IsLetter(path[1]) || path[2] != ':') Refuse(text, "URI にドライブ名がありません。");
    windows = path.substr(1);
  } else {
    windows = "//" + PercentDecoded(text, host) + path;
  }
  for (char& c : windows)
    if (c == '/') c = '\\';
  return AnsiString(windows);
#else
  if (!local) Refuse(text, "別のコンピュータ（" + PercentDecoded(text, host) + "）のファイルです。");
  return AnsiString(path);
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
    // The rest moves past the line before any test, so the continue below cannot repeat a line.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // A line holding a NUL byte is passed over without an error, unlike an escaped NUL in a URI,
    // which raises one.
    if (line.empty() || line.front() == '#' || line.find('\0') != std::string_view::npos) continue;
    names.push_back(FileNameFromText(AnsiString(line)));
  }
  return names;
}

bool IsAbsoluteFileName(const AnsiString& path) {
  const std::string_view p = path.view();
#ifdef _WIN32
  if (p.size() >= 3 && IsLetter(p[0]) && p[1] == ':' && IsSeparator(p[2])) return true;
  // The third character must not be a separator, so "\\\x" is no share. "C:x" fails the test above
  // too, since it depends on the drive's current folder.
  return p.size() >= 3 && IsSeparator(p[0]) && IsSeparator(p[1]) && !IsSeparator(p[2]);
#else
  return !p.empty() && p[0] == '/';
#endif
}
