#pragma once
// TSaveTransaction: the write of a loaded save file, the same for the editor
// and savetool. A write completes whole or changes nothing, and never puts
// back over a newer file bytes that the image's user did not change.
//
// Write() goes in this order:
//  1. It takes the save's lock (TSaveLock, a lock of the file itself),
//     which the program's own writers hold across check, backup and save.
//  2. It checks that the file on disk is still what the image was loaded
//     from: the stamp taken at the load (identity, size, times) first, and
//     where that cannot tell, the content, compared a piece at a time with
//     the image as it was loaded. A file changed outside (the game saved
//     meanwhile) goes to OnOutsideChange, and one deleted or moved away to
//     OnSaveGone, before anything is written.
//  3. Everything that can fail without changing anything: may the save be
//     written (mode, owner, folder), and room for the new backup and the new
//     save is reserved on disk.
//  4. The new backup, a copy of the file checked, and the new save are made
//     complete on disk. The save is looked at by its name once more; then
//     the backup takes its name, and the save takes its own so that the
//     file it displaces is looked at too. Should either look find another
//     file than the one checked (the game saved in these milliseconds),
//     the displaced file stays or goes back, the new files go, and the
//     write starts again from step 2.
//  5. The history copy is made from the backup; its failure only warns.
// A write that fails leaves the save and the old backup as they were.
//
// The question about an outside change is asked without the lock: a player
// may leave it open for minutes, while another writer waits only seconds
// for the lock. Once answered, the file is checked again under the lock, and
// asked about again if it changed once more. A caller that holds the lock
// itself (savetool, across its whole run) is asked with the lock held.

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "classes/classes.h"
#include "savecore/backuphistory.h"
#include "savecore/qorbkup.h"
#include "savecore/qorfileio.h"
#include "savecore/savelock.h"

class TFileReader;

// The answers to a file that changed on disk since it was loaded.
enum class TOutsideChange {
  Merge,   // load the newer file again, put the image's changed bytes onto it, and write that
  Reload,  // load the newer file and drop the image's changes; nothing is written
  Cancel,  // neither load nor write
};

class TSaveTransaction : public TComponent {
public:
  using TOutsideChangeEvent = std::function<TOutsideChange(TObject* Sender)>;
  // True: make the save anew from the image.
  using TSaveGoneEvent = std::function<bool(TObject* Sender)>;
  enum class TResult { Written, Reloaded, Cancelled, Failed };
  // Where a failed write stopped; in every case the save and the backup on
  // disk are as they were.
  enum class TStage {
    None,
    Name,    // no file, or a name the backup cannot be made for (ErrMsg from the backup component)
    Lock,    // another writer held the lock throughout
    Check,   // the file on disk could not be read to check it, or kept changing
    Gone,    // the file was deleted or moved away since the load, and no handler makes it anew
    Reload,  // the newer file could not be loaded
    BackUp,  // the backup could not be made (the backup component's message)
    Save,    // the save may not, or could not, be written
  };

  explicit TSaveTransaction(TComponent* AOwner);
  ~TSaveTransaction() override;

  // The image to write: its FileName is the save.
  TQorFileDump* Image() const noexcept { return FImage; }
  void SetImage(TQorFileDump* value) noexcept { FImage = value; }
  // Names the backup (OrgFileName is set to the save at each write; an
  // empty BackUpFileName is derived afresh) and words its failures.
  TQorBackUpFile* BackUp() const noexcept { return FBackUp; }
  void SetBackUp(TQorBackUpFile* value) noexcept { FBackUp = value; }
  // The backup history's folder; "" for none (the copy then fails, with a
  // warning). By default the user's (TBackUpHistory::DefaultRoot).
  const AnsiString& HistoryRoot() const noexcept { return FHistoryRoot; }
  void SetHistoryRoot(const AnsiString& value) { FHistoryRoot = value; }
  // How long a write waits for the lock while another writer holds it.
  void SetLockWait(std::chrono::milliseconds value) noexcept { FLockWait = value; }
  // A lock of the save that the caller holds itself; the write then does
  // not release it, and moves it to the file the name leads to should that
  // be another one now. Null: the write takes its own.
  void SetHeldLock(TSaveLock* value) noexcept { FHeldLock = value; }

  // Asked when the file on disk is no longer what the image was loaded
  // from. Without a handler the write is cancelled.
  TOutsideChangeEvent OnOutsideChange;
  // Asked when nothing is at the save's name any more: true makes the save
  // anew from the image (there being no old content, no backup is made),
  // false writes nothing. Without a handler the write fails (TStage::Gone).
  TSaveGoneEvent OnSaveGone;

  TResult Write();

  // What the last write did. ErrMsg: why it failed (or, when cancelled,
  // that the file had changed), with the file layer's exception behind it.
  const AnsiString& ErrMsg() const noexcept { return FErrMsg; }
  const std::exception_ptr& LastError() const noexcept { return FLastError; }
  TStage FailedAt() const noexcept { return FFailedAt; }
  // Whether the image's changes were put onto a newer content of the file.
  bool Merged() const noexcept { return FMerged; }
  // Whether the write made the save anew, the file having gone.
  bool Created() const noexcept { return FCreated; }
  // The backup that was replaced (after a write), as the backup names it;
  // "" when the save was made anew.
  const AnsiString& BackUpFileName() const noexcept { return FBackUpFileName; }
  // Set when the write went on without the lock (the file gives none).
  const AnsiString& LockWarning() const noexcept { return FLockWarning; }
  // Set when the history copy failed after a write; the exception behind it.
  const AnsiString& HistoryWarning() const noexcept { return FHistoryWarning; }
  const std::exception_ptr& HistoryError() const noexcept { return FHistoryError; }
  // The history's copy of the content before the write.
  const std::optional<TBackUpHistory::TKept>& KeptCopy() const noexcept { return FKept; }

private:
  // How a commit ended: in place, or given up because the save was found
  // to be another file than the one checked (the write starts again).
  enum class TCommit { Written, Changed, Failed };

  TResult Fail(TStage stage, const AnsiString& message, std::exception_ptr error = nullptr);
  // Whether the file Disk is open on is still the one the image was loaded
  // from, with the content it had then.
  bool StillAsLoaded(TFileReader& disk) const;
  // Whether Disk's content, from its start, is the image's as it was loaded.
  bool SameContentAsLoaded(TFileReader& disk) const;
  // Whether the file Now is open on is the one Checked names, unchanged
  // since: by its stamp where the stamp can tell, else by its content.
  bool StillTheChecked(TFileReader& now, const TFileStamp& checked) const;
  // Steps 3 and 4 for the file on disk, found as loaded.
  TCommit Commit(std::unique_ptr<TFileReader> disk);
  // The save made anew from the image where nothing is at its name; false
  // when something came to be there meanwhile.
  TCommit Create();
  void KeepInHistory();

  TQorFileDump* FImage = nullptr;
  TQorBackUpFile* FBackUp = nullptr;
  AnsiString FHistoryRoot;
  std::chrono::milliseconds FLockWait = TSaveLock::DefaultWait;
  TSaveLock* FHeldLock = nullptr;

  AnsiString FErrMsg;
  std::exception_ptr FLastError;
  TStage FFailedAt = TStage::None;
  bool FMerged = false;
  bool FCreated = false;
  AnsiString FBackUpFileName;
  AnsiString FLockWarning;
  AnsiString FHistoryWarning;
  std::exception_ptr FHistoryError;
  std::optional<TBackUpHistory::TKept> FKept;
};
