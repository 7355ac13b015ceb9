/*
 * Runs the history's Keep on a file about to be written and turns an Exception from it into a
 * warning on stderr, so that the command can still write.
 */
#include "cli/history.h"

#include "cli/clitext.h"
#include "cli/failures.h"
#include "cli/saveaccess.h"
#include "components/backuphistory.h"
#include "rtl/sysutils.h"

namespace savetool {

void KeepBeforeWrite(const std::string& file) {
  try {
    // An exception that is not an Exception passes on to the caller.
    TBackUpHistory().Keep(AnsiString(file));
  } catch (const Exception&) {
    // A warning only: the write goes on.
    PrintError(std::string(Tr("警告: バックアップ履歴にコピーできませんでした。",
                              "warning: no copy could be kept in the backup history. ")) +
               ExceptionFailure(std::current_exception(), file, TBackUpHistory().Root().str()).Message);
  }
}

std::string NoHistoryFolderText() {
  return Tr("バックアップ履歴を置くフォルダがありません（ホームフォルダが見つかりません）。",
            "there is no folder for the backup history (no home folder).");
}

}  // namespace savetool
