/*
 * Pins down how text becomes a 32-bit integer and how AnsiString counts its characters. StrToInt
 * is strict and takes an optional sign and ASCII digits, nothing else; TypedStrToInt also reads
 * full-width forms, with Trim run beforehand because blanks are refused. A refusal is an
 * EConvertError that quotes the text as it was passed in.
 */
#include <gtest/gtest.h>

#include "rtl/sysutils.h"
#include "support/typednumbers.h"

namespace {

TEST(StrToInt, AcceptsSignedDecimalsInRange) {
  const struct { const char* text; int32_t value; } cases[] = {
      {"0", 0}, {"7", 7}, {"-56", -56}, {"+12", 12}, {"007", 7}, {"-0", 0},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

// 2147483648 and -2147483649 lie one past either end of the range: overflow is refused, never
// wrapped or clamped.
TEST(StrToInt, RefusesEverythingElseWithTheConversionError) {
  for (const char* text : {"", " ", "abc", "12a", " 7", "7 ", "+", "-", "+-1", "--1", "0x10", "$10",
                           "2147483648", "-2147483649", "99999999999", "1.5", "７"}) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), AnsiString("'") + text + "' は有効な整数値ではありません") << text;
    }
  }
}

// Read as the boxes read them: blanks stripped, then the number.
TEST(TypedStrToInt, ReadsFullWidthDigitsAndSignsAsTheirAsciiForms) {
  for (const auto& c : testsupport::TypedNumbers) {
    const AnsiString typed = Trim(c.Typed);
    try {
      const int32_t value = TypedStrToInt(typed);
      // An empty c.Value marks text that must be refused, so accepting it fails here; the handler
      // below catches the opposite mistake.
      EXPECT_EQ(std::optional<int>(value), c.Value) << c.Typed;
    } catch (const EConvertError& e) {
      EXPECT_FALSE(c.Value) << c.Typed;
      EXPECT_EQ(e.Message(), "'" + typed + "' は有効な整数値ではありません") << "names the text as typed";
    }
  }
  // Only whole characters: other three-byte forms around them stay.
  EXPECT_EQ(HalfWidthDigits("５０／９９ＡＢ－"), "50/99ＡＢ-");
  // The first two bytes of a full-width digit without the third are left alone.
  EXPECT_EQ(HalfWidthDigits("\xEF\xBC"), "\xEF\xBC");
}

TEST(Trim, StripsCodesUpToSpaceButNotFullWidthSpace) {
  EXPECT_EQ(Trim(" \t\r\n 7 \x01\x1f"), "7");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim("\xE3\x80\x80" "7"), "\xE3\x80\x80" "7");  // U+3000 stays
  EXPECT_EQ(Trim("a b"), "a b");
}

TEST(AnsiString, BasicsCountFromOne) {
  AnsiString s("savedata.dat");
  EXPECT_FALSE(s.IsEmpty());
  EXPECT_TRUE(AnsiString().IsEmpty());
  EXPECT_EQ(s.Length(), 12);
  EXPECT_EQ(s[1], 's');
  // One past the twelfth character reads the terminating null.
  EXPECT_EQ(s[13], '\0');
  EXPECT_EQ(s.SubString(10, 3), "dat");
  EXPECT_EQ(s.SubString(10, 99), "dat");
  EXPECT_EQ(s.Pos("."), 9);
  EXPECT_EQ(s.Pos("x"), 0);
  EXPECT_EQ(s.Pos(""), 0);
  EXPECT_EQ(IntToStr(-56) + "/" + IntToStr(3), "-56/3");
}

}  // namespace
