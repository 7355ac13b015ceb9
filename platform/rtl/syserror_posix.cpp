/*
 * Turns an errno value into a Japanese or English reason. Both functions try the file layer's own
 * codes first, since errno has no text for those, and end with a generic message carrying the
 * number when nothing more specific is found.
 */
#include <cerrno>
#include <cstring>

#include "rtl/sysutils.h"

AnsiString SysErrorMessage(int code) {
  if (AnsiString own = FileLayerReason(code); !own.IsEmpty()) return own;
  switch (code) {
    case 0: return "";
    case ENOENT: return "指定されたファイルまたはフォルダが見つかりません。";
    case EACCES:
    case EPERM: return "アクセスが拒否されました。";
    case EISDIR: return "フォルダが指定されています。";
    case ENOTDIR: return "パスの途中にフォルダでないものがあります。";
    case ENOSPC: return "ディスクの空き領域が不足しています。";
    case EDQUOT: return "ディスクの使用量の制限を超えました。";
    case EFBIG: return "ファイルが大きすぎます。";
    case EROFS: return "読み取り専用の場所には書き込めません。";
    case EEXIST: return "同じ名前のファイルが既にあります。";
    case ENAMETOOLONG: return "ファイル名が長すぎます。";
    case ELOOP: return "シンボリックリンクが多すぎます。";
    case EIO: return "入出力エラーが発生しました。";
    case ENOMEM: return "メモリが不足しています。";
    case EMFILE:
    case ENFILE: return "開いているファイルが多すぎます。";
    case EBUSY:
    case ETXTBSY: return "ファイルは使用中です。";
    case EINVAL: return "無効な引数です。";
    case EXDEV: return "別のドライブへは移動できません。";
    case EPIPE: return "パイプの読み手がいません。";
    default: break;
  }
  // strerror's text follows the locale, so it may not be Japanese; the number still identifies the
  // error.
  return "システムエラー (" + IntToStr(code) + ": " + std::strerror(code) + ")。";
}

AnsiString SysErrorMessageEnglish(int code) {
  if (AnsiString own = FileLayerReasonEnglish(code); !own.IsEmpty()) return own;
  // Without this, code 0 would come back as the library's text for success.
  if (code == 0) return "";
  // strerrordesc_np is strerror's English whatever the locale.
  if (const char* text = ::strerrordesc_np(code)) return text;
  return "System error " + IntToStr(code);
}
