#include "cli/clitext.h"
#include "cli/commands.h"

namespace savetool {

namespace {

constexpr const char* HelpJa = R"(使い方: savetool コマンド 引数...

ゲームのセーブデータ（savedata.dat）の能力値を、エディタのウィンドウと同じ
範囲チェックとバックアップで表示・変更します。
スロットは 1 から 8（画面の「１」～「８」）、キャラクターはタブの名前
（ザンベルク ミルダ エルシア タリム フェネラ ロザナ ガレス ユラン）か
タブの順の番号 1 から 8 で指定します。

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
      の番号か ID）をファイルに書き戻します。その前に現在のファイルを
      履歴に残し、そのコピーの ID とパスを表示します。

  savetool --help | --version

終了コード:
  0  成功。set と restore はファイルを書き換えたあとなら、結果を標準出力に
     書き込めなくても 0 で終わり、そのことを標準エラー出力に表示します。
  1  無効な値かファイル操作の失敗（ファイルはそのまま）、またはファイルを
     書き換えなかったコマンド（show、diff、--dry-run や変更のない set、
     --help）の出力を書き込めなかったとき。
  2  使い方の誤り（ファイルはそのまま）。
  出力先のパイプが先に閉じられたとき（savetool show ... | head -1）、
  ファイルを書き換えなかったコマンドは cat などと同じく何も表示せずに
  SIGPIPE で終わります。
)";

constexpr const char* HelpEn = R"(Usage: savetool COMMAND ARGUMENTS...

Shows and changes the statistics in the game's save file (savedata.dat) with
the same range checks and backup as the editor window.
Slots are 1 to 8 (shown as "１" to "８"); a character is given by its tab
caption (ザンベルク ミルダ エルシア タリム フェネラ ロザナ ガレス ユラン) or
by its number 1 to 8 in tab order.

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
      (a number or ID as backups lists them), back over FILE. The current
      FILE is first kept in the history; its ID and path are shown.

  savetool --help | --version

Exit codes:
  0  success. Once set or restore has changed the file it ends with 0 even
     when its report cannot be written to standard output, and says so on
     standard error.
  1  a refused value or a failed file operation (the file is as it was), or
     the output of a command that changed no file (show, diff, a set with
     --dry-run or nothing to change, --help) could not be written.
  2  a usage error (the file is as it was).
  When the reader of a pipe goes away early (savetool show ... | head -1),
  a command that changed no file ends quietly through SIGPIPE, as cat does.
)";

}  // namespace

const char* HelpText() { return Tr(HelpJa, HelpEn); }

}  // namespace savetool
