/*
 * Holds the complete help text twice, in Japanese and in English, and hands out the one that fits
 * the locale. The text goes to Print in one piece, both for a help command and when a command
 * raises THelpRequested. Nothing in it is computed: the ranges, the JSON shape and the exit codes
 * are copies of rules that other code enforces, so a change to one of those rules has to be
 * carried into both texts by hand.
 */
#include "cli/clitext.h"
#include "cli/commands.h"

namespace savetool {

namespace {

// A raw string: quotes and the backslashes of the Windows path stand as typed, and the text ends
// at the first closing parenthesis directly followed by a quote, so that pair must not occur
// inside it. The text starts right after the opening parenthesis so that no blank line comes
// first, and it brings its own last newline because Print adds none. The negative values it
// mentions come from ReadField taking the byte as signed: a stored 200 shows as 200 - 256 = -56.
constexpr const char* HelpJa = R"(使い方: savetool コマンド 引数...

ゲームのセーブデータ（savedata.dat）の能力値を、エディタのウィンドウと同じ
範囲チェックとバックアップで表示・変更します。
スロットは 1 から 8（画面の「１」～「８」）、キャラクターはタブの名前
（ザンベルク ミルダ エルシア タリム フェネラ ロザナ ガレス ユラン）か
タブの順の番号 1 から 8 で指定します。スロット、番号と値は全角数字
（「７」「１５」）でも指定でき、--vitality の区切りには「／」も使えます。

  savetool show ファイル [--slot N] [--char 名前|番号] [--json]
      全スロット（または一つのスロット）の全キャラクターの能力値を表で
      表示します。128～255 のバイトはウィンドウと同じく負の値になります。

  savetool set ファイル (--slot N | --all-slots) --char 名前|番号
               [--level V] [--vitality V/V] [--att V] [--def V]
               [--dex V] [--mov V] [--dry-run] [--json]
      値を変更します。有効値は Level が 0～3、ほかは 0～99 です。
      --vitality は左右の値を「/」で区切ります（片方だけなら 50/ か /99）。
      一つでも無効な値があれば何も書き込みません。書き込む前にファイルを
      バックアップ（拡張子 .BAK）にコピーし、コピーできなければ書き込み
      ません。--dry-run は変更一覧を表示するだけです。--all-slots は
      全スロットのそのキャラクターを変更します。

  savetool diff A B [--json]
      二つのセーブデータで異なる能力値と、それ以外に異なるバイトの数を
      表示します（片方にしかない位置も異なるバイトに数えます）。
      終了コードで違いの有無を返します（下記）。

  savetool backups ファイル [--json]
      ファイルのバックアップ履歴を新しい順に表示します（番号、ID、日時、
      サイズ、現在のファイルと異なる能力値の数）。書き込みのたびに、
      .BAK とは別に書き込み前の内容が履歴に残ります。直前のコピーと
      同じ内容は一度だけ残し、ファイルごとに新しい 30 個、全体で 200 MiB
      を超えると古いものから消えます。履歴の場所は
      $XDG_STATE_HOME/saveedit/backups/（既定は ~/.local/state/saveedit/
      backups/、Windows では %LOCALAPPDATA%\saveedit\backups）で、
      ファイルはその絶対パス（リンクは解決）で区別します。移動した
      ファイルは新しい履歴になり、元の履歴は元のパスで表示できます。

  savetool restore ファイル [--from 番号|ID]
      バックアップ（.BAK）を、--from を付けると履歴のそのコピー（backups
      の番号か ID、空白や先頭の 0 を付けずに）をファイルに書き戻します。
      その前に現在のファイルを履歴に残し、そのコピーの ID とパスを表示
      します。

  savetool --help | --version
      この使い方か版を表示します。-h と --help はどのコマンドにも、
      オプションを置ける位置（オプションの値でも -- の後でもないところ）に
      付けられます。

メッセージの言語はロケールに従います: LC_ALL、LC_MESSAGES、LANG の
うち最初に設定されているものが ja で始まれば日本語、それ以外は英語です。

--json を付けると結果を JSON で標準出力に書きます。拒否や失敗のときは
結果の代わりに、標準エラー出力のメッセージとは別に次の JSON を一つ
書きます:
  {"errors": [{"kind": 種類, "message": メッセージ, ...}], "exit_status": N}
種類は usage（使い方の誤り）、value（無効な値。option、value、statistic
付き）、file（ファイル操作の失敗。operation が open、create、read、write
のいずれか、path、システムのエラーコード code 付き）、name（ワイルド
カードを含むファイル名など）、no_backup（バックアップがない。path 付き）、
memory、internal のいずれかです。UTF-8 として正しくないパスには、同じ
名前に _base64 を付けたメンバーが続き、パスのバイトを base64 で表します。

終了コード:
  0  成功。set と restore はファイルを書き換えたあとなら、結果を標準出力に
     書き込めなくても 0 で終わり、そのことを標準エラー出力に表示します。
  1  無効な値かファイル操作の失敗（ファイルはそのまま）、またはファイルを
     書き換えなかったコマンド（show、--dry-run や変更のない set、--help）
     の出力を書き込めなかったとき。
  2  使い方の誤り（ファイルはそのまま）。
  出力先のパイプが先に閉じられたとき（savetool show ... | head -1）、
  失敗していないコマンドは cat などと同じく何も表示せずに SIGPIPE で
  終わります。

diff の終了コード（cmp や diff と同じく違いの有無を表します）:
  0  二つのファイルは同じ。
  1  違いがある（能力値、その他のバイト、長さのいずれか）。
  2  比べられなかった: 使い方の誤り、ファイルを読めなかった、または出力を
     書き込めなかったとき。
)";

// Has to say the same as HelpJa, section by section. The character names stay Japanese here
// because ParseCharacter compares them exactly with savelayout::TabCaptions and knows no other
// spelling. The kinds are the strings put into TFailure::Kind, and the frame around them is built
// by FailureDocument. Exit code 2 covers more for diff than for the other commands: 1 already
// means that the files differ, so FailureCode gives ExitTrouble once AnswerByExitCode has been
// called. An unreadable file thus ends show with 1 but diff with 2.
constexpr const char* HelpEn = R"(Usage: savetool COMMAND ARGUMENTS...

Shows and changes the statistics in the game's save file (savedata.dat) with
the same range checks and backup as the editor window.
Slots are 1 to 8 (shown as "１" to "８"); a character is given by its tab
caption (ザンベルク ミルダ エルシア タリム フェネラ ロザナ ガレス ユラン) or
by its number 1 to 8 in tab order. Slots, numbers and values may be typed
in full-width digits ("７", "１５"), and --vitality takes "／" as its slash.

  savetool show FILE [--slot N] [--char NAME|NUMBER] [--json]
      Shows the statistics of every character in every slot (or one slot)
      as a table. Bytes 128 to 255 show as negative values, as in the window.

  savetool set FILE (--slot N | --all-slots) --char NAME|NUMBER
               [--level V] [--vitality V/V] [--att V] [--def V]
               [--dex V] [--mov V] [--dry-run] [--json]
      Changes values. Level accepts 0 to 3, the others 0 to 99.
      --vitality takes the values left and right of the slash (50/ or /99
      changes one). When any value is refused nothing is written. Before
      writing, the file is copied to its backup (extension .BAK); when that
      copy fails nothing is written. --dry-run only lists the changes.
      --all-slots changes the character in every slot.

  savetool diff A B [--json]
      Lists the statistics that differ between two save files and counts
      the other bytes that differ (a position only one file has counts too).
      Its exit code tells whether the files differ (below).

  savetool backups FILE [--json]
      Lists the backup history of FILE, newest first: number, ID, time,
      size, and how many statistics differ from the current FILE. Besides
      the .BAK, every write keeps the content before it in the history; a
      copy equal to the one before it is kept once, and beyond the newest
      30 copies of a file or 200 MiB in all the oldest go first. The
      history is in $XDG_STATE_HOME/saveedit/backups/ (by default
      ~/.local/state/saveedit/backups/; on Windows
      %LOCALAPPDATA%\saveedit\backups), and a file is known by its absolute
      path with links resolved: a file that is moved starts a new history,
      and its old one is listed under the old path.

  savetool restore FILE [--from NUMBER|ID]
      Copies the backup (.BAK), or with --from that copy of the history
      (a number or ID exactly as backups lists them), back over FILE. The
      current FILE is first kept in the history; its ID and path are shown.

  savetool --help | --version
      Shows this help or the version. -h and --help may be given to every
      command, wherever an option may stand (not as an option's value, not
      after --).

Messages follow the locale: Japanese when the first of LC_ALL, LC_MESSAGES
and LANG that is set begins with "ja", English otherwise.

With --json the result is a JSON document on standard output. A command
that is refused or fails prints instead, besides its messages on standard
error, one document:
  {"errors": [{"kind": KIND, "message": TEXT, ...}], "exit_status": N}
KIND is usage, value (a refused value, with option, value and statistic),
file (a failed file operation, with operation open, create, read or write,
path, and the system's error code), name (a file name with wildcards, or
none), no_backup (with path), memory or internal. A path that is not valid
UTF-8 is followed by a member of the same name ending in _base64 with the
path's exact bytes in base64.

Exit codes:
  0  success. Once set or restore has changed the file it ends with 0 even
     when its report cannot be written to standard output, and says so on
     standard error.
  1  a refused value or a failed file operation (the file is as it was), or
     the output of a command that changed no file (show, a set with
     --dry-run or nothing to change, --help) could not be written.
  2  a usage error (the file is as it was).
  When the reader of a pipe goes away early (savetool show ... | head -1),
  a command that did not fail ends quietly through SIGPIPE, as cat does.

Exit codes of diff, which tell whether the files differ, as those of cmp
and diff do:
  0  the files are the same.
  1  they differ (a statistic, another byte or the length).
  2  trouble: a usage error, a file that could not be read, or output that
     could not be written.
)";

}  // namespace

// Tr takes the Japanese text first and the English one second; both are plain pointers, so
// swapping them would compile without complaint. The result points to a string literal, which
// lives as long as the program, and the caller must not free it.
const char* HelpText() { return Tr(HelpJa, HelpEn); }

}  // namespace savetool
