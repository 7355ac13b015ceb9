/*
 * Turns the state of the save lock and the save transaction into messages in the locale's
 * language. TakeSaveLock runs before a write and tells the command whether to go on;
 * ReportWriteFailure and WarnIfNotKept run after it and only read the transaction. Failures go
 * through Report, warnings through PrintError.
 */
#include "cli/savewrite.h"

#include "cli/clitext.h"
#include "cli/failures.h"
#include "cli/output.h"
#include "cli/saveaccess.h"
#include "rtl/sysutils.h"
#include "savecore/savelock.h"
#include "savecore/savetransaction.h"

namespace savetool {

namespace {

// Another writer kept the save's lock for the whole wait.
void ReportBusy(const TSaveLock& lock) {
  const std::string file = lock.FileName().str();
  // Milliseconds are rounded up to whole seconds, so that a short wait is not told as 0: 5000
  // gives 5, 5001 gives 6, 1 gives 1.
  const std::string seconds = std::to_string((lock.Waited().count() + 999) / 1000);
  Report({"lock",
          JapaneseLocale() ? lock.ErrMsg().str()
                           : "another write of \"" + file + "\" (the editor or savetool) is still going on after " +
                                 seconds + " seconds of waiting, so nothing was written.",
          JsonPathMembers("path", file)});
}

}  // namespace

bool TakeSaveLock(TSaveLock& lock, const std::string& file) {
  // Busy alone stops the command. True therefore means "go on" and does not prove that the lock is
  // held; a caller that needs to know must ask the lock itself.
  switch (lock.Acquire(AnsiString(file))) {
    case TSaveLock::TResult::Held: return true;
    case TSaveLock::TResult::Busy: ReportBusy(lock); return false;
    // No file to lock: reading it says so.
    case TSaveLock::TResult::Missing: return true;
    case TSaveLock::TResult::Unavailable: break;
  }
  PrintError(std::string(Tr("警告: ", "warning: ")) +
             (JapaneseLocale() ? lock.ErrMsg().str()
                               : "\"" + file + "\" cannot be locked against the other writers: " +
                                     SysErrorMessageEnglish(lock.ErrorCode()).str() + "."));
  return true;
}

void ReportWriteFailure(const TSaveTransaction& transaction) {
  // The transaction must have its image set: the pointer is followed unchecked.
  const std::string file = transaction.Image()->FileName().str();
  const std::string backup = transaction.BackUpFileName().str();
  using TStage = TSaveTransaction::TStage;
  switch (transaction.FailedAt()) {
    case TStage::Name:
    case TStage::BackUp: {
      TFailure failure = ComponentFailure(transaction.ErrMsg(), transaction.LastError(), file, backup,
                                          "an error occurred while backing up.");
      // Added after the cause, so that the message gives the reason first and then its consequence
      // for the save.
      failure.Message += std::string("\n") + Tr("バックアップを作れなかったため、書き込みませんでした。",
                                                "no backup could be made, so nothing was written.");
      Report(failure);
      return;
    }
    default:
      break;
  }
  // The exception is tested before the stage, so an error kept at any stage after the backup is
  // told with its own cause. The fixed texts below serve refusals that carry no exception.
  if (transaction.LastError()) {
    Report(ExceptionFailure(transaction.LastError(), file, file));
  } else if (transaction.FailedAt() == TStage::Gone) {
    Report({"file", JapaneseLocale() ? transaction.ErrMsg().str()
                                     : "\"" + file + "\" was deleted or moved away after it was read, so nothing was written.",
            {{"path", JsonString(file)}}});
  } else {
    // The one refusal of the transaction's own: a file that kept changing.
    Report({"file", JapaneseLocale() ? transaction.ErrMsg().str()
                                     : "\"" + file + "\" kept being changed while it was being written, so nothing was written.",
            JsonPathMembers("path", file)});
  }
}

void WarnIfNotKept(const TSaveTransaction& transaction) {
  if (!transaction.HistoryError()) return;
  const std::string file = transaction.Image()->FileName().str();
  const std::string root = transaction.HistoryRoot().str();
  // The English text ends in a space because the reason follows on the same line. An empty root
  // means there is no history folder to name, so the fixed text stands in for the exception's.
  PrintError(std::string(Tr("警告: バックアップ履歴にコピーできませんでした。",
                            "warning: no copy could be kept in the backup history. ")) +
             (root.empty() ? NoHistoryFolderText() : ExceptionFailure(transaction.HistoryError(), file, root).Message));
}

std::string NoHistoryFolderText() {
  return Tr("バックアップ履歴を置くフォルダがありません（ホームフォルダが見つかりません）。",
            "there is no folder for the backup history (no home folder).");
}

}  // namespace savetool
