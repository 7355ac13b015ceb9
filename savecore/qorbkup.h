#pragma once
// TQorBackUpFile: copies a file to a backup beside it, copies it back, or
// deletes the backup, and derives the default backup name (the original's
// path with its extension replaced by ".BAK").
//
// No operation throws: each reports false (or "" for MakeBackUpName) and
// leaves its message in ErrMsg, which keeps the last failure's text.

#include <exception>

#include "classes/classes.h"

class TQorBackUpFile : public TComponent {
public:
  explicit TQorBackUpFile(TComponent* AOwner);

  const AnsiString& OrgFileName() const noexcept { return FOrgFileName; }
  void SetOrgFileName(const AnsiString& value) { FOrgFileName = value; }
  const AnsiString& BackUpFileName() const noexcept { return FBackUpFileName; }
  void SetBackUpFileName(const AnsiString& value) { FBackUpFileName = value; }
  const AnsiString& ErrMsg() const noexcept { return FErrMsg; }
  void SetErrMsg(const AnsiString& value) { FErrMsg = value; }
  // The file layer's exception behind the failure whose text ErrMsg holds,
  // or null when the component refused on its own; for a caller that words
  // the failure itself.
  const std::exception_ptr& LastError() const noexcept { return FLastError; }

  bool BackUp();
  bool Restore();
  bool DeleteBackUp();
  AnsiString MakeBackUpName(const AnsiString& path);
  // The backup's path as BackUp() uses it, stripped: BackUpFileName, derived
  // from OrgFileName first (and stored) while it is empty. "" with ErrMsg
  // set when there is none.
  AnsiString BackUpTarget();
  // The message of a backup that could not be made, for the reason given:
  // ErrMsg, with the layer's exception behind it as LastError.
  void FailBackUp(const AnsiString& reason, std::exception_ptr error);

private:
  void Fail(const AnsiString& message, std::exception_ptr error = nullptr);

  AnsiString FOrgFileName;
  AnsiString FBackUpFileName;
  AnsiString FErrMsg;
  std::exception_ptr FLastError;
};

// Puts TQorBackUpFile onto the component palette page "QOR".
void RegisterQorBkup();
