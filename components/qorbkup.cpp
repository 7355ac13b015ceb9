/*
 * Copies a file to its backup, copies it back, or deletes the backup, working on the two file
 * names the component holds. Each operation returns false with FErrMsg set when it cannot go on.
 * BackUp fills in a blank backup name, which Restore and DeleteBackUp then use.
 */
#include "components/qorbkup.h"

#include <cstdio>
#include <string>

#include "classes/fileutil.h"

namespace {

// Copies a whole file; the destination is replaced safely, so a failed copy
// leaves it as it was.
bool CopyWholeFile(const AnsiString& from, const AnsiString& to) {
  // An Exception from reading or writing becomes false here, so the callers' messages are fixed
  // texts without the system's cause.
  try {
    const auto data = ReadWholeFile(from);
    SafeWriteFile(to, data.data(), data.size());
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

TQorBackUpFile::TQorBackUpFile(TComponent* AOwner) : TComponent(AOwner) {}

bool TQorBackUpFile::BackUp() {
  const AnsiString org = Trim(FOrgFileName);
  if (org.IsEmpty()) {
    FErrMsg = "バックアップ対象のファイル名が指定されていません。";
    return false;
  }
  if (Trim(FBackUpFileName).IsEmpty()) {
    // The name made is kept in the field, so later calls use it again instead of making another.
    // When it comes back empty, MakeBackUpName has already set the message.
    FBackUpFileName = MakeBackUpName(org);
    if (FBackUpFileName.IsEmpty()) return false;
  }
  if (!CopyWholeFile(org, Trim(FBackUpFileName))) {
    FErrMsg = "バックアップ処理でエラーが発生しました。";
    return false;
  }
  return true;
}

bool TQorBackUpFile::Restore() {
  const AnsiString org = Trim(FOrgFileName);
  const AnsiString bak = Trim(FBackUpFileName);
  if (org.IsEmpty()) {
    FErrMsg = "復元先のファイル名が指定されていません。";
    return false;
  }
  if (bak.IsEmpty()) {
    FErrMsg = "復元もとのファイル名が指定されていません。";
    return false;
  }
  if (!CopyWholeFile(bak, org)) {
    FErrMsg = "復元処理でエラーが発生しました。";
    return false;
  }
  return true;
}

bool TQorBackUpFile::DeleteBackUp() {
  const AnsiString bak = Trim(FBackUpFileName);
  if (bak.IsEmpty()) {
    FErrMsg = "削除するファイル名が指定されていません。";
    return false;
  }
  std::remove(bak.c_str());  // a backup that is already gone is fine
  return true;
}

AnsiString TQorBackUpFile::MakeBackUpName(const AnsiString& path) {
  std::string p = Trim(path).str().substr(0, 260);
  std::string drive;
  if (p.size() >= 2 && p[1] == ':') {
    drive = p.substr(0, 2);
    p.erase(0, 2);
  }
  const auto slash = p.find_last_of("\\/");
  std::string dir = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
  std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
  // "." and ".." name folders, so their dots must not be taken for the start of an extension.
  if (last == "." || last == "..") {
    dir += last;
    last.clear();
  }
  // Only the last extension is replaced: "C:\data\save.dat" splits into "C:", "\data\", "save" and
  // ".dat" and gives "C:\data\save.BAK".
  const auto dot = last.find_last_of('.');
  const std::string name = dot == std::string::npos ? last : last.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : last.substr(dot);
  if ((name + ext).find_first_of("*?") != std::string::npos) {
    FErrMsg = "ファイル名にワイルドカードが含まれています。";
    return "";
  }
  std::string joined = drive + dir.substr(0, 255) + name.substr(0, 255);
  // Nothing is left of an empty path or of a bare ".dat"; both give "~QORBKUP.BAK".
  if (joined.empty()) joined = "~QORBKUP";
  return AnsiString(joined + ".BAK");
}

void RegisterQorBkup() { RegisterComponents("QOR", "TQorBackUpFile"); }
