/*
 * Measures characters in UTF-8 or Shift-JIS so that callers can step through or cut a string
 * without splitting one. The code page in force picks the measuring function, and malformed input
 * counts as single bytes, so a scan moves on by at least one.
 */
#include "rtl/codepage.h"

#include <atomic>

namespace {

// Relaxed access is enough: the value stands alone and publishes no other data.
std::atomic<TCodePage> codePageInForce{cpUTF8};

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

std::size_t Utf8Length(std::string_view s, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  std::size_t n;
  // 0xC0, 0xC1 and bytes above 0xF4 start no well-formed UTF-8 character, so they count as 1.
  if (lead >= 0xC2 && lead <= 0xDF) n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) n = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) n = 4;
  else return 1;
  if (s.size() - pos < n) return 1;
  for (std::size_t i = 1; i < n; ++i)
    if (!IsContinuation(static_cast<unsigned char>(s[pos + i]))) return 1;
  return n;
}

std::size_t ShiftJisLength(std::string_view s, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  // The gap from 0xA0 to 0xDF holds the single-byte half-width katakana.
  const bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
  if (!isLead || pos + 1 >= s.size()) return 1;
  const auto trail = static_cast<unsigned char>(s[pos + 1]);
  // The trail range includes 0x5C, the backslash.
  const bool isTrail = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC);
  return isTrail ? 2 : 1;
}

}  // namespace

TCodePage CodePage() noexcept { return codePageInForce.load(std::memory_order_relaxed); }

void SetCodePage(TCodePage codePage) noexcept { codePageInForce.store(codePage, std::memory_order_relaxed); }

std::size_t CharLength(TCodePage codePage, std::string_view s, std::size_t pos) noexcept {
  return codePage == cpShiftJIS ? ShiftJisLength(s, pos) : Utf8Length(s, pos);
}

std::size_t CharLength(std::string_view s, std::size_t pos) noexcept { return CharLength(CodePage(), s, pos); }

std::size_t CharBoundary(std::string_view s, std::size_t maxBytes) noexcept {
  if (s.size() <= maxBytes) return s.size();
  const TCodePage cp = CodePage();
  std::size_t pos = 0;
  // Scans from the start because a Shift-JIS trail byte can look like a lead byte. For a 1-byte
  // and then a 3-byte character with maxBytes 3, next goes 1, then 4, and the result is 1.
  while (pos < s.size()) {
    const std::size_t next = pos + CharLength(cp, s, pos);
    if (next > maxBytes) break;
    pos = next;
  }
  return pos;
}
