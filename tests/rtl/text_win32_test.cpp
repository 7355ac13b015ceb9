/*
 * Holds the text routines against Windows itself. The UTF-8 conversion must give what
 * MultiByteToWideChar gives, and converting back must restore the original. SysErrorMessage must
 * word the common codes in Japanese; other codes get their number, with the system's own text
 * where there is one.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "rtl/sysutils.h"
#include "rtl/unicode.h"

namespace {

TEST(WideText, AgreesWithTheSystemForValidText) {
  for (const char* text : {"", "savedata.dat", "C:\\ゲーム\\セーブ\\savedata.BAK", "すでに起動しています",
                           "\xF0\x9F\x98\x80 \xC3\xA9\xEF\xBC\x91"}) {
    // With length -1 the count includes the terminating null, so even "" gives 1 and 0 can only
    // mean failure. The null is cut off again below: 13 units for "savedata.dat" become 12.
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    ASSERT_GT(n, 0) << text;
    std::wstring system(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, system.data(), n);
    system.resize(static_cast<std::size_t>(n - 1));
    EXPECT_EQ(Utf8ToWide(text), system) << text;
    EXPECT_EQ(WideToUtf8(system), text);
  }
}

TEST(SysErrorMessage, JapaneseReasonsForTheCommonCodes) {
  const struct { DWORD code; const char* text; } cases[] = {
      {ERROR_FILE_NOT_FOUND, "見つかりません"},  {ERROR_PATH_NOT_FOUND, "見つかりません"},
      {ERROR_ACCESS_DENIED, "アクセスが拒否"},   {ERROR_SHARING_VIOLATION, "使用中"},
      {ERROR_DISK_FULL, "空き領域が不足"},       {ERROR_HANDLE_DISK_FULL, "空き領域が不足"},
      {ERROR_WRITE_PROTECT, "読み取り専用"},     {ERROR_FILE_EXISTS, "既にあります"},
      {ERROR_INVALID_NAME, "構文が正しくありません"},
  };
  for (const auto& c : cases) EXPECT_NE(SysErrorMessage(static_cast<int>(c.code)).Pos(c.text), 0) << c.code;
  EXPECT_EQ(SysErrorMessage(ERROR_SUCCESS), "");
}

TEST(SysErrorMessage, OtherCodesGiveTheNumberAndTheSystemsText) {
  const AnsiString known = SysErrorMessage(ERROR_INVALID_FUNCTION);
  EXPECT_EQ(known.Pos("システムエラー (1: "), 1) << known;
  EXPECT_GT(known.Length(), AnsiString("システムエラー (1: )。").Length()) << known;
  EXPECT_EQ(known.Pos(".)"), 0) << known;  // the system's full stop and line break are cut
  EXPECT_EQ(known.Pos("\n"), 0) << known;
  // Bit 29 marks codes reserved for applications, so the system has no text for this one and the
  // colon is dropped too.
  EXPECT_EQ(SysErrorMessage(0x2000FFFF), "システムエラー (536936447)。");
}

}  // namespace
