#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "rtl/unicode.h"

namespace {

TEST(Unicode, ValidTextConvertsBothWays) {
  const struct { std::string utf8; std::u16string utf16; } cases[] = {
      {"", u""},
      {"savedata.dat", u"savedata.dat"},
      {"C:\\ゲーム\\セーブ\\savedata.dat", u"C:\\ゲーム\\セーブ\\savedata.dat"},
      {"\xC3\xA9\xE3\x80\x80\xEF\xBC\x91", u"\u00E9\u3000\uFF11"},          // 2- and 3-byte forms
      {"\xF0\x9F\x98\x80z", std::u16string{0xD83D, 0xDE00, u'z'}},            // U+1F600: a surrogate pair
      {"\xF4\x8F\xBF\xBF", std::u16string{0xDBFF, 0xDFFF}},                   // U+10FFFF, the last
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
  }
}

// A Windows file name may hold an unpaired surrogate; it must come back as
// the same units after a trip through UTF-8.
TEST(Unicode, EverySequenceOfUnitsSurvivesTheRoundTrip) {
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    const std::u16string one{static_cast<char16_t>(u), u'x'};
    ASSERT_EQ(Utf8ToUtf16(Utf16ToUtf8(one)), one) << std::hex << u;
  }
  for (uint32_t cp = 0x10000; cp <= 0x10FFFF; cp += 0x3FF) {
    const std::u16string pair{static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
                              static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
    ASSERT_EQ(Utf16ToUtf8(pair).size(), 4u) << std::hex << cp;
    ASSERT_EQ(Utf8ToUtf16(Utf16ToUtf8(pair)), pair) << std::hex << cp;
  }
  const std::u16string reversed{0xDC00, 0xD800};  // low before high: two unpaired units
  EXPECT_EQ(Utf16ToUtf8(reversed), "\xED\xB0\x80\xED\xA0\x80");
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(reversed)), reversed);
}

TEST(Unicode, EachBadByteBecomesOneReplacementCharacter) {
  const struct { std::string utf8; std::u16string utf16; } cases[] = {
      {"\xFF", u"\uFFFD"},
      {"a\x80" "b", u"a\uFFFDb"},                     // a lone continuation byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                  // overlong '/'
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},        // overlong '/' in three bytes
      {"\xE3\x81", u"\uFFFD\uFFFD"},                  // cut off at the end
      {"\xE3\x81z", u"\uFFFD\uFFFDz"},                // cut off before a letter
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\x82\xA0", u"\uFFFD\uFFFD"},                  // Shift-JIS, not UTF-8
      // U+1F600 as two surrogates of three bytes each: read as a pair, it
      // would be a second spelling of the character, as an overlong form is
      {"\xED\xA0\xBD\xED\xB8\x80", std::u16string(6, 0xFFFD)},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
}

}  // namespace
