/*
 * Converts between numbers and text, and words the errors of the file layer. The conversions are
 * strict: StrToInt accepts a text whole or throws, and StrToIntDef and TypedStrToInt are built on
 * it, catching its EConvertError to give a default or to name the text as typed. The file messages
 * share one pattern, the quoted path followed by the reason SysErrorMessage gives for the code.
 */
#include "rtl/sysutils.h"

#include <charconv>
#include <string>

namespace {

EConvertError NotAnInteger(const AnsiString& s) { return EConvertError("'" + s + "' は有効な整数値ではありません"); }

}  // namespace

int32_t StrToInt(const AnsiString& s) {
  const std::string& text = s.str();
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;  // from_chars accepts '-' only
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(first, last, value, 10);
  // Taken after a "+" has been skipped, so "", "+" and "-" alone all count as having no digits.
  const bool digits = first != last && (*first != '-' || first + 1 != last);
  // from_chars stops at the first character it cannot use, so "12a" fails because end is not last,
  // and 2147483648 fails through ec. The last test refuses "+-5", which would otherwise read as -5
  // once the plus is skipped.
  if (!digits || ec != std::errc() || end != last || (text.size() > 1 && text[0] == '+' && text[1] == '-'))
    throw NotAnInteger(s);
  return value;
}

int32_t StrToIntDef(const AnsiString& s, int32_t def) {
  try {
    return StrToInt(s);
  } catch (const EConvertError&) {
    return def;
  }
}

// Works byte by byte: a recognized three-byte form becomes one ASCII byte, and every other byte is
// copied, so a sequence cut short at the end stays as it is. "１" is EF BC 91, and 0x91 - 0x90
// gives the digit 1.
AnsiString HalfWidthDigits(const AnsiString& s) {
  // Each form is three bytes of UTF-8 whose lead byte can be nothing else,
  // so a plain search finds only whole characters.
  const std::string& t = s.str();
  std::string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
    if (i + 2 < t.size() && at(i) == 0xEF && at(i + 1) == 0xBC) {
      const unsigned char c = at(i + 2);
      char ascii = 0;
      if (c >= 0x90 && c <= 0x99) ascii = static_cast<char>('0' + (c - 0x90));  // U+FF10..FF19
      else if (c == 0x8B) ascii = '+';                                         // U+FF0B
      else if (c == 0x8D) ascii = '-';                                         // U+FF0D
      else if (c == 0x8F) ascii = '/';                                         // U+FF0F
      // Other characters that begin with the same two bytes leave ascii at 0 and fall through to
      // the plain copy.
      if (ascii) {
        out += ascii;
        // Two bytes are skipped here and the loop's own step passes the third.
        i += 2;
        continue;
      }
    }
    if (i + 2 < t.size() && at(i) == 0xE2 && at(i + 1) == 0x88 && at(i + 2) == 0x92) {  // U+2212
      out += '-';
      i += 2;
      continue;
    }
    out += t[i];
  }
  return AnsiString(std::move(out));
}

int32_t TypedStrToInt(const AnsiString& s) {
  try {
    return StrToInt(HalfWidthDigits(s));
  } catch (const EConvertError&) {
    // Thrown anew because the inner error would name the text after its full-width forms were
    // replaced.
    throw NotAnInteger(s);
  }
}

AnsiString IntToStr(int64_t value) { return AnsiString(std::to_string(value)); }

// The bytes are compared as unsigned: where char is signed, the bytes of a multi-byte character
// would be negative and be stripped as control codes. A text of nothing but blanks gives "", as
// the two ends meet.
AnsiString Trim(const AnsiString& s) {
  const std::string& t = s.str();
  std::size_t b = 0, e = t.size();
  while (b < e && static_cast<unsigned char>(t[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(t[e - 1]) <= 32) --e;
  return AnsiString(t.substr(b, e - b));
}

// The codes handled here must match those in FileLayerReasonEnglish; a code added to one alone
// would give "" in the other language.
AnsiString FileLayerReason(int code) {
  switch (code) {
    case ErrorNotRegularFile: return "通常のファイルではありません（FIFO やデバイスは読み書きできません）。";
    case ErrorSymbolicLink: return "シンボリックリンクになっています（プログラムが作るファイルはリンクを通して読み書きしません）。";
    case ErrorSameFile: return "コピー元とコピー先が同じファイルです。";
    case ErrorNotPrivate:
      return "このユーザーだけのフォルダではありません（持ち主が別のユーザーか、他のユーザーも書き込めるため、中身を入れ替えられるおそれがあります）。";
    default: return AnsiString();
  }
}

AnsiString FileLayerReasonEnglish(int code) {
  switch (code) {
    case ErrorNotRegularFile: return "Not a regular file (FIFOs and devices are neither read nor written)";
    case ErrorSymbolicLink: return "Is a symbolic link (files the program makes are never read or written through a link)";
    case ErrorSameFile: return "Source and destination are the same file";
    case ErrorNotPrivate:
      return "Not a folder of this user's alone (another user owns it or may write in it, and could change what it holds)";
    default: return AnsiString();
  }
}

AnsiString FileOpenErrorText(const AnsiString& path, int code) {
  return "ファイル \"" + path + "\" を開けません。" + SysErrorMessage(code);
}
AnsiString FileCreateErrorText(const AnsiString& path, int code) {
  return "ファイル \"" + path + "\" を作成できません。" + SysErrorMessage(code);
}
AnsiString FileReadErrorText(const AnsiString& path, int code) {
  return "ファイル \"" + path + "\" の読み込み中にエラーが発生しました。" + SysErrorMessage(code);
}
AnsiString FileWriteErrorText(const AnsiString& path, int code) {
  return "ファイル \"" + path + "\" の書き込み中にエラーが発生しました。" + SysErrorMessage(code);
}
// Carries no system reason, since the limit is the reader's own; the message states it in bytes.
AnsiString FileTooLargeText(const AnsiString& path, uint64_t maxSize) {
  return "ファイル \"" + path + "\" は大きすぎて読み込めません（最大 " + AnsiString(std::to_string(maxSize)) + " バイト）。";
}
