// savetool restore FILE
//
// Copies FILE's backup back over it. The current FILE is first kept as
// FILE.restore-undo, so that the restore itself can be undone.

#include <cstdio>
#include <filesystem>
#include <string>

#include "classes/fileutil.h"
#include "cli/cliargs.h"
#include "cli/clitext.h"
#include "cli/commands.h"
#include "cli/failures.h"
#include "cli/output.h"
#include "cli/saveaccess.h"
#include "components/qorbkup.h"

namespace savetool {

namespace {

bool Exists(const std::string& utf8Path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end())), ec);
}

}  // namespace

int RunRestore(const TArgs& args) {
  const TParsedArgs parsed = ParseArgs(args, {});
  ExpectPositional(parsed, 1, "ファイル", "FILE");
  const std::string& file = parsed.Positional[0];

  TComponent owner(nullptr);
  auto* backup = new TQorBackUpFile(&owner);
  const std::string backupName = backup->MakeBackUpName(AnsiString(file)).str();
  if (backupName.empty()) {
    Report(ComponentFailure(backup->ErrMsg(), backup->LastError(), file, file));
    return ExitFailed;
  }
  if (!Exists(backupName)) {
    Report({"no_backup",
            std::string(Tr("バックアップ \"", "there is no backup \"")) + backupName +
                Tr("\" がありません。何も変更していません。", "\"; nothing was changed."),
            {{"path", JsonString(backupName)}}});
    return ExitFailed;
  }

  const std::string undoName = file + ".restore-undo";
  const bool hadFile = Exists(file);
  if (hadFile) {
    try {
      CopyFileSafely(AnsiString(file), TFileRole::UserFile, AnsiString(undoName), TFileRole::OwnFile);
    } catch (const Exception&) {
      TFailure failure = ExceptionFailure(std::current_exception(), file, undoName);
      failure.Message += std::string("\n") + Tr("現在のファイルを退避できなかったため、復元しませんでした。",
                                                "the current file could not be kept, so nothing was restored.");
      Report(failure);
      return ExitFailed;
    }
  }

  backup->SetOrgFileName(AnsiString(file));
  backup->SetBackUpFileName(AnsiString(backupName));
  if (!backup->Restore()) {
    Report(ComponentFailure(backup->ErrMsg(), backup->LastError(), backupName, file,
                            "an error occurred while restoring."));
    return ExitFailed;
  }
  std::string out = std::string(Tr("\"", "Restored \"")) + file + Tr("\" を \"", "\" from \"") + backupName +
                    Tr("\" から復元しました。\n", "\".\n");
  if (hadFile)
    out += std::string(Tr("復元前の内容は \"", "The content before the restore is in \"")) + undoName +
           Tr("\" にあります。\n", "\".\n");
  std::fputs(out.c_str(), stdout);
  return ExitOk;
}

}  // namespace savetool
