#include "rtl/unicode.h"

#include <cstdint>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

void AppendUtf16(std::u16string& out, uint32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

}  // namespace

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    const unsigned char b = *p;
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++p;
      continue;
    }
    int extra;
    uint32_t cp, min;
    if (b >= 0xC2 && b <= 0xDF) { extra = 1; cp = b & 0x1Fu; min = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { extra = 2; cp = b & 0x0Fu; min = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { extra = 3; cp = b & 0x07u; min = 0x10000; }
    else { out += kReplacement; ++p; continue; }
    if (end - p <= extra) { out += kReplacement; ++p; continue; }
    bool ok = true;
    for (int i = 1; i <= extra; ++i) {
      if (!IsContinuation(p[i])) { ok = false; break; }
      cp = (cp << 6) | (p[i] & 0x3Fu);
    }
    // Overlong forms and values past U+10FFFF are not UTF-8. Surrogates
    // (ED A0..BF xx) are let through: they are the unpaired units of a
    // Windows name written out by Utf16ToUtf8.
    if (!ok || cp < min || cp > 0x10FFFF) { out += kReplacement; ++p; continue; }
    // A lead surrogate directly followed by a trail surrogate is a pair
    // written in halves, which Utf16ToUtf8 never writes (it joins a pair
    // into one 4-byte form): read as a pair it would be a second spelling
    // of the character. All six bytes are bad.
    if (cp >= 0xD800 && cp <= 0xDBFF && end - p >= 6 && p[3] == 0xED && (p[4] & 0xF0) == 0xB0 &&
        IsContinuation(p[5])) {
      out.append(6, kReplacement);
      p += 6;
      continue;
    }
    AppendUtf16(out, cp);
    p += extra + 1;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const uint32_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00u));
      ++i;
    } else {
      AppendUtf8(out, u);  // an unpaired surrogate too, as three bytes
    }
  }
  return out;
}

#ifdef _WIN32
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring Utf8ToWide(const AnsiString& utf8) {
  const std::u16string u = Utf8ToUtf16(utf8.view());
  return std::wstring(u.begin(), u.end());
}

AnsiString WideToUtf8(std::wstring_view wide) {
  return AnsiString(Utf16ToUtf8(std::u16string(wide.begin(), wide.end())));
}
#endif
