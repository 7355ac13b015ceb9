// savetool restore FILE [--from ID]
//
// Copies FILE's backup back over it: the ".BAK", or with --from a copy of
// FILE's backup history, named by its number or ID as `savetool backups`
// lists them. The current FILE is first kept in the history, so that the
// restore itself can be undone and no earlier undo is lost.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/cliargs.h"
#include "cli/clitext.h"
#include "cli/commands.h"
#include "cli/failures.h"
#include "cli/savewrite.h"
#include "cli/output.h"
#include "cli/saveaccess.h"
#include "savecore/backuphistory.h"
#include "savecore/qorbkup.h"
#include "savecore/savelock.h"

namespace savetool {

namespace {

constexpr TOptionSpec RestoreOptions[] = {{"--from", true}};

// Goes through u8string because a plain std::string would be read in the platform's narrow
// encoding, which on Windows need not be UTF-8. The error_code overload reports instead of
// throwing, so a path whose state can't be determined answers false like a missing one.
bool Exists(const std::string& utf8Path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end())), ec);
}

}  // namespace

int RunRestore(const TArgs& args) {
  const TParsedArgs parsed = ParseArgs(args, RestoreOptions);
  ExpectPositional(parsed, 1, "ファイル", "FILE");
  const std::string& file = parsed.Positional[0];
  const std::string* from = parsed.Value("--from");
  if (from && !TBackUpHistory::IsEntryId(AnsiString(*from)))
    throw TUsageError(std::string(Tr("--from には savetool backups の番号か ID を指定してください: ",
                                     "--from takes a number or an ID as savetool backups lists them, not: ")) +
                      *from);

  if (RefusedForItsEnds(file)) return ExitFailed;
  TBackUpHistory history;
  if (history.Root().IsEmpty()) {
    Report({"file", NoHistoryFolderText() + "\n" + Tr("何も変更していません。", "nothing was changed.")});
    return ExitFailed;
  }
  // Held across the undo copy and the restore, as a write holds it.
  TSaveLock lock;
  if (!TakeSaveLock(lock, file)) return ExitFailed;
  TComponent owner(nullptr);
  auto* backup = new TQorBackUpFile(&owner);
  std::string source;
  std::optional<THistoryEntry> entry;
  if (from) {
    try {
      entry = history.Find(AnsiString(file), AnsiString(*from));
    } catch (const Exception&) {
      Report(ExceptionFailure(std::current_exception(), history.Root().str(), history.Root().str()));
      return ExitFailed;
    }
    if (!entry) {
      Report({"no_backup",
              std::string(Tr("\"", "the backup history of \"")) + file + Tr("\" のバックアップ履歴に \"", "\" has no \"") +
                  *from + Tr("\" はありません。何も変更していません。", "\"; nothing was changed.") + "\n" +
                  Tr("一覧は savetool backups ", "savetool backups ") + file + Tr(" で表示できます。", " lists it."),
              {{"id", JsonString(*from)}}});
      return ExitFailed;
    }
    source = entry->FileName.str();
  } else {
    source = backup->MakeBackUpName(AnsiString(file)).str();
    if (source.empty()) {
      Report(ComponentFailure(backup->ErrMsg(), backup->LastError(), file, file));
      return ExitFailed;
    }
    if (!Exists(source)) {
      Report({"no_backup",
              std::string(Tr("バックアップ \"", "there is no backup \"")) + source +
                  Tr("\" がありません。何も変更していません。", "\"; nothing was changed."),
              JsonPathMembers("path", source)});
      return ExitFailed;
    }
  }

  // The copy being restored is spared when the undo copy makes the history
  // drop its oldest.
  std::optional<THistoryEntry> undo;
  if (Exists(file)) {
    try {
      undo = history.Keep(AnsiString(file), entry ? entry->Id : AnsiString()).Entry;
    } catch (const Exception&) {
      TFailure failure = ExceptionFailure(std::current_exception(), file, history.Root().str());
      failure.Message += std::string("\n") + Tr("現在のファイルを退避できなかったため、復元しませんでした。",
                                                "the current file could not be kept, so nothing was restored.");
      Report(failure);
      return ExitFailed;
    }
  }

  backup->SetOrgFileName(AnsiString(file));
  backup->SetBackUpFileName(AnsiString(source));
  if (!backup->Restore()) {
    Report(ComponentFailure(backup->ErrMsg(), backup->LastError(), source, file, "an error occurred while restoring."));
    return ExitFailed;
  }
  std::string out =
      entry ? std::string(Tr("\"", "Restored \"")) + file + Tr("\" をバックアップ履歴の ", "\" from ") +
                  entry->Id.str() + Tr(" から復元しました。\n", " of the backup history.\n")
            : std::string(Tr("\"", "Restored \"")) + file + Tr("\" を \"", "\" from \"") + source +
                  Tr("\" から復元しました。\n", "\".\n");
  if (undo)
    out += std::string(Tr("復元前の内容はバックアップ履歴の ", "The content before the restore is in the backup history as ")) +
           undo->Id.str() + Tr(" にあります: ", ": ") + undo->FileName.str() + "\n";
  Print(out);
  return ExitOk;
}

}  // namespace savetool
