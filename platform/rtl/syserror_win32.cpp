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

// The system's own text for a code, in the system's language, without the
// line break and the full stop it ends with.
AnsiString SystemText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (n == 0 || !buffer) return AnsiString();
  std::wstring text(buffer, n);
  ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.' || text.back() == L'\x3002'))
    text.pop_back();
  return WideToUtf8(text);
}

}  // namespace

AnsiString SysErrorMessage(int code) {
  if (AnsiString own = FileLayerReason(code); !own.IsEmpty()) return own;
  switch (static_cast<DWORD>(code)) {
    case ERROR_SUCCESS: return "";
    case ERROR_FILE_NOT_FOUND: return "指定されたファイルが見つかりません。";
    case ERROR_PATH_NOT_FOUND: return "指定されたパスが見つかりません。";
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return "ネットワーク上のパスが見つかりません。";
    case ERROR_INVALID_DRIVE: return "指定されたドライブが見つかりません。";
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD: return "アクセスが拒否されました。";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return "ファイルは別のプロセスが使用中です。";
    case ERROR_WRITE_PROTECT: return "読み取り専用の場所には書き込めません。";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "ディスクの空き領域が不足しています。";
    case ERROR_DISK_QUOTA_EXCEEDED: return "ディスクの使用量の制限を超えました。";
    case ERROR_FILE_TOO_LARGE: return "ファイルが大きすぎます。";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "同じ名前のファイルが既にあります。";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return "ファイル名、フォルダ名またはボリュームラベルの構文が正しくありません。";
    case ERROR_FILENAME_EXCED_RANGE: return "ファイル名が長すぎます。";
    case ERROR_DIRECTORY_NOT_SUPPORTED: return "フォルダが指定されています。";
    case ERROR_DIRECTORY: return "フォルダ名が無効です。";
    case ERROR_NOT_READY: return "デバイスの準備ができていません。";
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE: return "入出力エラーが発生しました。";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "メモリが不足しています。";
    case ERROR_TOO_MANY_OPEN_FILES: return "開いているファイルが多すぎます。";
    case ERROR_INVALID_PARAMETER: return "無効な引数です。";
    case ERROR_NOT_SAME_DEVICE: return "別のドライブへは移動できません。";
    case ERROR_NOT_SUPPORTED: return "この操作はサポートされていません。";
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2: return "ファイルを置き換えられません。";
    case ERROR_BADDB:
    case ERROR_BADKEY:
    case ERROR_CANTOPEN:
    case ERROR_CANTREAD:
    case ERROR_CANTWRITE:
    case ERROR_REGISTRY_CORRUPT: return "レジストリにアクセスできません。";
    default: break;
  }
  const AnsiString text = SystemText(static_cast<DWORD>(code));
  return "システムエラー (" + IntToStr(static_cast<DWORD>(code)) + (text.IsEmpty() ? "" : ": " + text) + ")。";
}
