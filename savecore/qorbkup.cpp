#include "savecore/qorbkup.h"

#include "classes/folder.h"
#include "classes/replacement.h"
#include "rtl/pathsplit.h"

TQorBackUpFile::TQorBackUpFile(TComponent* AOwner) : TComponent(AOwner) {}

AnsiString TQorBackUpFile::BackUpTarget() {
  const AnsiString org = Trim(FOrgFileName);
  if (org.IsEmpty()) {
    Fail("バックアップ対象のファイル名が指定されていません。");
    return AnsiString();
  }
  if (Trim(FBackUpFileName).IsEmpty()) FBackUpFileName = MakeBackUpName(org);
  return Trim(FBackUpFileName);
}

void TQorBackUpFile::FailBackUp(const AnsiString& reason, std::exception_ptr error) {
  // The reason goes on the next line: the fixed text alone leaves the user
  // no way to mend what stops every later write.
  Fail("バックアップ処理でエラーが発生しました。\n" + reason, std::move(error));
}

bool TQorBackUpFile::BackUp() {
  const AnsiString target = BackUpTarget();
  if (target.IsEmpty()) return false;
  // The original is the user's file, read through a link; the backup is a
  // name of ours, replaced whatever sits there.
  try {
    CopyFileSafely(Trim(FOrgFileName), TFileRole::UserFile, target, TFileRole::OwnFile);
  } catch (const EStreamError& e) {
    FailBackUp(e.Message(), std::current_exception());
    return false;
  }
  return true;
}

bool TQorBackUpFile::Restore() {
  const AnsiString org = Trim(FOrgFileName);
  const AnsiString bak = Trim(FBackUpFileName);
  if (org.IsEmpty()) {
    Fail("復元先のファイル名が指定されていません。");
    return false;
  }
  if (bak.IsEmpty()) {
    Fail("復元もとのファイル名が指定されていません。");
    return false;
  }
  // The other way round: the backup is ours (never read through a link)
  // and the original is the user's file, replaced as a save replaces it.
  try {
    CopyFileSafely(bak, TFileRole::OwnFile, org, TFileRole::UserFile);
  } catch (const Exception& e) {
    Fail("復元処理でエラーが発生しました。\n" + e.Message(), std::current_exception());
    return false;
  }
  return true;
}

bool TQorBackUpFile::DeleteBackUp() {
  const AnsiString bak = Trim(FBackUpFileName);
  if (bak.IsEmpty()) {
    Fail("削除するファイル名が指定されていません。");
    return false;
  }
  RemoveFile(bak);  // a backup that is already gone is fine
  return true;
}

AnsiString TQorBackUpFile::MakeBackUpName(const AnsiString& path) {
  // Split without the classic length cuts: a cut path would name a backup
  // somewhere other than beside the original, possibly an unrelated file.
  const TPathParts parts = SplitPath(Trim(path), TPathLimits::None);
  if (parts.Has(pfWildcards)) {
    Fail("ファイル名にワイルドカードが含まれています。");
    return AnsiString();
  }
  AnsiString name;
  if (parts.Has(pfDrive)) name += parts.Drive;
  if (parts.Has(pfDirectory)) name += parts.Dir;
  if (parts.Has(pfFileName)) name += parts.Name;
  if (name.IsEmpty()) name = "~QORBKUP";
  return name + ".BAK";
}

void TQorBackUpFile::Fail(const AnsiString& message, std::exception_ptr error) {
  FErrMsg = message;
  FLastError = std::move(error);
}

void RegisterQorBkup() { RegisterComponents("QOR", "TQorBackUpFile"); }
