/*
 * Turns a Windows error code into a Japanese or English reason. Both public functions take the
 * same three steps: the file layer's own codes, then a fixed table, then the system's message text
 * put after the number. Because the table is searched before the system is asked, the errors it
 * lists read the same whatever language Windows runs in, and related codes can share one wording.
 */
#include <windows.h>

#include <string>

#include "rtl/sysutils.h"
#include "rtl/unicode.h"

// Newer than the headers of some mingw-w64 releases.
#ifndef ERROR_DIRECTORY_NOT_SUPPORTED
#define ERROR_DIRECTORY_NOT_SUPPORTED 336L
#endif
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace {

// The system's own text for a code, in the system's language (or in
// Language, where the system has that language's texts), without the line
// break and the full stop it ends with.
AnsiString SystemText(DWORD code, DWORD language = 0) {
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address here.
  // That is why the call takes the address of this pointer, cast to the type of a plain buffer,
  // and why LocalFree must follow.
  wchar_t* buffer = nullptr;
  // FORMAT_MESSAGE_IGNORE_INSERTS is needed because no arguments are passed: a placeholder such as
  // %1 stays in the text instead of making the call look for its value.
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // The call gives 0 for a code without a text or a language that is not installed; the callers
  // then show the number alone.
  if (n == 0 || !buffer) return AnsiString();
  std::wstring text(buffer, n);
  ::LocalFree(buffer);
  // Takes these characters off in whatever order they come, so "Access is denied.\r\n" becomes
  // "Access is denied". The last one tested is the ideographic full stop. The callers add their
  // own ending.
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.' || text.back() == L'\x3002'))
    text.pop_back();
  return WideToUtf8(text);
}

// One code with its wording in both languages. The pointers refer to string literals, so a row
// owns nothing.
struct TReason {
  DWORD Code;
  const char* Japanese;
  const char* English;  // as strerror() words a reason: no full stop
};

// Several codes may share a text, but a second row for the same code would never be reached, since
// the search stops at the first match. The success row has empty texts, so code 0 gives "" and not
// a system message.
const TReason Reasons[] = {
    {ERROR_SUCCESS, "", ""},
    {ERROR_FILE_NOT_FOUND, "指定されたファイルが見つかりません。", "The system cannot find the file specified"},
    {ERROR_PATH_NOT_FOUND, "指定されたパスが見つかりません。", "The system cannot find the path specified"},
    {ERROR_BAD_NETPATH, "ネットワーク上のパスが見つかりません。", "The network path was not found"},
    {ERROR_BAD_NET_NAME, "ネットワーク上のパスが見つかりません。", "The network path was not found"},
    {ERROR_INVALID_DRIVE, "指定されたドライブが見つかりません。", "The system cannot find the drive specified"},
    {ERROR_ACCESS_DENIED, "アクセスが拒否されました。", "Access is denied"},
    {ERROR_NETWORK_ACCESS_DENIED, "アクセスが拒否されました。", "Access is denied"},
    {ERROR_PRIVILEGE_NOT_HELD, "アクセスが拒否されました。", "Access is denied"},
    {ERROR_SHARING_VIOLATION, "ファイルは別のプロセスが使用中です。", "The file is being used by another process"},
    {ERROR_LOCK_VIOLATION, "ファイルは別のプロセスが使用中です。", "The file is being used by another process"},
    {ERROR_USER_MAPPED_FILE, "ファイルは別のプロセスが使用中です。", "The file is being used by another process"},
    {ERROR_WRITE_PROTECT, "読み取り専用の場所には書き込めません。", "The media is write protected"},
    {ERROR_DISK_FULL, "ディスクの空き領域が不足しています。", "There is not enough space on the disk"},
    {ERROR_HANDLE_DISK_FULL, "ディスクの空き領域が不足しています。", "There is not enough space on the disk"},
    {ERROR_DISK_QUOTA_EXCEEDED, "ディスクの使用量の制限を超えました。", "Disk quota exceeded"},
    {ERROR_FILE_TOO_LARGE, "ファイルが大きすぎます。", "File too large"},
    {ERROR_FILE_EXISTS, "同じ名前のファイルが既にあります。", "The file exists"},
    {ERROR_ALREADY_EXISTS, "同じ名前のファイルが既にあります。", "The file exists"},
    {ERROR_INVALID_NAME, "ファイル名、フォルダ名またはボリュームラベルの構文が正しくありません。",
     "The file name, directory name, or volume label syntax is incorrect"},
    {ERROR_BAD_PATHNAME, "ファイル名、フォルダ名またはボリュームラベルの構文が正しくありません。",
     "The file name, directory name, or volume label syntax is incorrect"},
    {ERROR_FILENAME_EXCED_RANGE, "ファイル名が長すぎます。", "The file name is too long"},
    {ERROR_DIRECTORY_NOT_SUPPORTED, "フォルダが指定されています。", "Is a directory"},
    {ERROR_DIRECTORY, "フォルダ名が無効です。", "The directory name is invalid"},
    {ERROR_NOT_READY, "デバイスの準備ができていません。", "The device is not ready"},
    {ERROR_CRC, "入出力エラーが発生しました。", "Input/output error"},
    {ERROR_IO_DEVICE, "入出力エラーが発生しました。", "Input/output error"},
    {ERROR_READ_FAULT, "入出力エラーが発生しました。", "Input/output error"},
    {ERROR_WRITE_FAULT, "入出力エラーが発生しました。", "Input/output error"},
    {ERROR_GEN_FAILURE, "入出力エラーが発生しました。", "Input/output error"},
    {ERROR_NOT_ENOUGH_MEMORY, "メモリが不足しています。", "Not enough memory"},
    {ERROR_OUTOFMEMORY, "メモリが不足しています。", "Not enough memory"},
    {ERROR_TOO_MANY_OPEN_FILES, "開いているファイルが多すぎます。", "Too many open files"},
    {ERROR_INVALID_PARAMETER, "無効な引数です。", "The parameter is incorrect"},
    {ERROR_NOT_SAME_DEVICE, "別のドライブへは移動できません。", "The file cannot be moved to a different disk drive"},
    {ERROR_NOT_SUPPORTED, "この操作はサポートされていません。", "The request is not supported"},
    {ERROR_UNABLE_TO_REMOVE_REPLACED, "ファイルを置き換えられません。", "The file cannot be replaced"},
    {ERROR_UNABLE_TO_MOVE_REPLACEMENT, "ファイルを置き換えられません。", "The file cannot be replaced"},
    {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, "ファイルを置き換えられません。", "The file cannot be replaced"},
    {ERROR_BADDB, "レジストリにアクセスできません。", "The registry cannot be accessed"},
    {ERROR_BADKEY, "レジストリにアクセスできません。", "The registry cannot be accessed"},
    {ERROR_CANTOPEN, "レジストリにアクセスできません。", "The registry cannot be accessed"},
    {ERROR_CANTREAD, "レジストリにアクセスできません。", "The registry cannot be accessed"},
    {ERROR_CANTWRITE, "レジストリにアクセスできません。", "The registry cannot be accessed"},
    {ERROR_REGISTRY_CORRUPT, "レジストリにアクセスできません。", "The registry cannot be accessed"},
};

// Compares as DWORD, the type of the table's codes, while callers hold the code as an int. nullptr
// means the table has no row for it; a found row lives as long as the program.
const TReason* FindReason(int code) {
  for (const auto& r : Reasons)
    if (r.Code == static_cast<DWORD>(code)) return &r;
  return nullptr;
}

}  // namespace

AnsiString SysErrorMessage(int code) {
  if (AnsiString own = FileLayerReason(code); !own.IsEmpty()) return own;
  // A row with empty texts still counts as found, so ERROR_SUCCESS returns here.
  if (const TReason* r = FindReason(code)) return r->Japanese;
  const AnsiString text = SystemText(static_cast<DWORD>(code));
  // The cast to DWORD comes before the widening to 64 bits, so a code with its top bit set prints
  // as a positive number: -2147467259 (0x80004005) appears as 2147500037.
  return "システムエラー (" + IntToStr(static_cast<DWORD>(code)) + (text.IsEmpty() ? "" : ": " + text) + ")。";
}

AnsiString SysErrorMessageEnglish(int code) {
  if (AnsiString own = FileLayerReasonEnglish(code); !own.IsEmpty()) return own;
  if (const TReason* r = FindReason(code)) return r->English;
  // A Japanese Windows may have no English texts; then the number alone.
  const AnsiString text = SystemText(static_cast<DWORD>(code), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  // Ends without a full stop, like the English texts of the table.
  return "System error " + IntToStr(static_cast<DWORD>(code)) + (text.IsEmpty() ? "" : ": " + text);
}
