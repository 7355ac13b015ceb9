#include "savecore/savetransaction.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "classes/file.h"
#include "classes/largebuffer.h"
#include "classes/replacement.h"
#include "rtl/sysutils.h"

namespace {

// What is read and compared at a time when the file on disk is held against
// the image.
constexpr std::size_t ComparePiece = std::size_t{1} << 20;
// Outside changes met within one write: a file that keeps changing while it
// is merged onto is given up on.
constexpr int MaxRounds = 8;
// A file that changed less than this long ago may still be being written
// (the game may write in several steps, or be held up between emptying its
// file and writing it): it is checked, merged onto or written over only once
// it has been quiet that long.
constexpr std::chrono::milliseconds QuietMoment{100};
// How long one write waits in all for the file to be quiet.
constexpr std::chrono::milliseconds QuietWaitLimit{3000};

}  // namespace

TSaveTransaction::TSaveTransaction(TComponent* AOwner)
    : TComponent(AOwner), FHistoryRoot(TBackUpHistory::DefaultRoot()) {}

TSaveTransaction::~TSaveTransaction() = default;

TSaveTransaction::TResult TSaveTransaction::Fail(TStage stage, const AnsiString& message, std::exception_ptr error) {
  FFailedAt = stage;
  FErrMsg = message;
  FLastError = std::move(error);
  return TResult::Failed;
}

bool TSaveTransaction::StillAsLoaded(TFileReader& disk) const {
  const TFileStamp& loaded = FImage->LoadedStamp();
  const TFileStamp& now = disk.Stamp();
  if (!loaded.Valid() || now.Size != FImage->LoadedSize()) return false;
  if (now.SameAs(loaded) && !loaded.Blurred()) return true;
  // The stamp cannot tell (another file of the same size, a write within
  // the same step of the clock): the content does.
  return SameContentAsLoaded(disk);
}

bool TSaveTransaction::SameContentAsLoaded(TFileReader& disk) const {
  const int64_t size = disk.Stamp().Size;
  if (size != FImage->LoadedSize()) return false;
  // Against the image with each changed byte as it was loaded.
  const std::vector<TQorFileDump::TChangedByte> changes = FImage->Changes();
  const uint8_t* image = FImage->ImageData();
  // Pieces no larger than the file, and never zeroed first.
  const auto piece = static_cast<std::size_t>(std::min<int64_t>(size, ComparePiece)) + 1;
  TByteBuffer onDisk(piece), asLoaded(piece);
  auto change = changes.begin();
  for (int64_t at = 0; at < size;) {
    const std::size_t want = static_cast<std::size_t>(std::min<int64_t>(size - at, ComparePiece));
    if (disk.ReadFull(onDisk.data(), want) != want) return false;
    std::memcpy(asLoaded.data(), image + at, want);
    for (; change != changes.end() && change->Position < at + static_cast<int64_t>(want); ++change)
      if (change->Loaded) asLoaded[static_cast<std::size_t>(change->Position - at)] = *change->Loaded;
    if (std::memcmp(onDisk.data(), asLoaded.data(), want) != 0) return false;
    at += static_cast<int64_t>(want);
  }
  return disk.Read(onDisk.data(), 1) == 0;  // and no more than that
}

bool TSaveTransaction::StillTheChecked(TFileReader& now, const TFileStamp& checked) const {
  const TFileStamp& stamp = now.Stamp();
  // A write after a check whose stamp was clear of the clock's step would
  // have moved the last write's time. The status time is no help: moving
  // the file aside changes it.
  if (stamp.Volume == checked.Volume && stamp.Index == checked.Index && stamp.Size == checked.Size &&
      stamp.Modified == checked.Modified && !checked.Blurred())
    return true;
  return SameContentAsLoaded(now);
}

TSaveTransaction::TResult TSaveTransaction::Write() {
  FErrMsg = AnsiString();
  FLastError = nullptr;
  FFailedAt = TStage::None;
  FMerged = false;
  FCreated = false;
  FBackUpFileName = AnsiString();
  FLockWarning = AnsiString();
  FHistoryWarning = AnsiString();
  FHistoryError = nullptr;
  FKept.reset();

  if (!FImage || !FBackUp || FImage->FileName().IsEmpty())
    return Fail(TStage::Name, "ファイルを読み込んで下さい");
  const AnsiString file = FImage->FileName();
  // The backup component strips blanks and control characters at the ends
  // of a name: for such a name it would back up another file.
  if (Trim(file) != file)
    return Fail(TStage::Name, "ファイル名の前後に空白か制御文字があるため、バックアップを作れません。書き込みませんでした。");
  FBackUp->SetOrgFileName(file);
  const AnsiString backUpName = FBackUp->BackUpTarget();
  if (backUpName.IsEmpty()) return Fail(TStage::Name, FBackUp->ErrMsg(), FBackUp->LastError());
  FBackUpFileName = backUpName;

  TSaveLock ownLock;
  TSaveLock& lock = FHeldLock ? *FHeldLock : ownLock;
  // The stamp of the newer file the user agreed to merge onto.
  TFileStamp agreed;
  // The user agreed to make the save anew, its file having gone.
  bool agreedToCreate = false;
  std::chrono::nanoseconds quietWaited{0};
  for (int round = 0; round < MaxRounds; ++round) {
    bool locked = false;
    switch (lock.Acquire(file, FLockWait)) {
      case TSaveLock::TResult::Held: locked = true; break;
      case TSaveLock::TResult::Busy: return Fail(TStage::Lock, lock.ErrMsg());
      // Nothing to lock: the check below finds the file gone.
      case TSaveLock::TResult::Missing: break;
      // Without a lock the write still goes on: the check below keeps
      // the game's changes, and only another writer of ours could slip in.
      case TSaveLock::TResult::Unavailable: FLockWarning = lock.ErrMsg(); break;
    }
    std::unique_ptr<TFileReader> disk;
    bool asLoaded = false;
    try {
      disk = std::make_unique<TFileReader>(file, TFileRole::UserFile);
      // Another file took the name between the lock and the open: the next
      // round takes that one's lock.
      if (locked && !lock.Covers(disk->Stamp().Volume, disk->Stamp().Index)) continue;
      if (const auto quiet = disk->Stamp().QuietFor(); quiet < QuietMoment) {
        if (quietWaited >= QuietWaitLimit) break;  // it keeps being changed
        disk.reset();
        const auto pause = QuietMoment - quiet;
        std::this_thread::sleep_for(pause);
        quietWaited += pause;
        --round;  // a wait, not an outside change
        continue;
      }
      asLoaded = StillAsLoaded(*disk);
    } catch (const EFOpenError& e) {
      if (!IsNoSuchFile(e.ErrorCode())) return Fail(TStage::Check, e.Message(), std::current_exception());
    } catch (const Exception& e) {
      return Fail(TStage::Check, e.Message(), std::current_exception());
    } catch (const std::bad_alloc&) {
      return Fail(TStage::Check, "メモリが不足しています。", std::current_exception());
    }

    if (!disk) {
      // The save was deleted or moved away since it was loaded.
      if (agreedToCreate) {
        switch (Create()) {
          case TCommit::Written: return TResult::Written;
          case TCommit::Failed: return TResult::Failed;
          case TCommit::Changed: agreedToCreate = false; continue;  // a file came to be there: checked as such
        }
      }
      if (!OnSaveGone)
        return Fail(TStage::Gone, "ファイル \"" + file + "\" は読み込んだ後に削除されたか別の場所に移されたため、書き込みませんでした。");
      if (!FHeldLock) lock.Release();
      if (!OnSaveGone(this)) {
        FErrMsg = "ファイル \"" + file + "\" は読み込んだ後に削除されたか別の場所に移されたため、書き込みませんでした。";
        return TResult::Cancelled;
      }
      agreedToCreate = true;
      continue;  // looked at again: it may have come back while the question was open
    }
    agreedToCreate = false;

    if (asLoaded) {
      disk->Rewind();
      switch (Commit(std::move(disk))) {
        case TCommit::Written: KeepInHistory(); return TResult::Written;
        case TCommit::Failed: return TResult::Failed;
        case TCommit::Changed: continue;  // the game saved in the last milliseconds: checked again
      }
    }

    if (!agreed.SameAs(disk->Stamp())) {
      const TFileStamp seen = disk->Stamp();
      if (!FHeldLock) {
        disk.reset();
        lock.Release();
      }
      switch (OnOutsideChange ? OnOutsideChange(this) : TOutsideChange::Cancel) {
        case TOutsideChange::Cancel:
          FErrMsg = "ファイル \"" + file + "\" は読み込んだ後にほかのプログラムに書き換えられたため、書き込みませんでした。";
          return TResult::Cancelled;
        case TOutsideChange::Reload:
          if (!FImage->LoadFile()) return Fail(TStage::Reload, FImage->ErrMsg(), FImage->LastError());
          return TResult::Reloaded;
        case TOutsideChange::Merge: break;
      }
      agreed = seen;
      // Checked again under the lock: it may have changed once more while
      // the question was open.
      if (!FHeldLock) continue;
    }
    // The changes onto the newer content, still under the lock; the next
    // round checks it and writes it.
    const std::vector<TQorFileDump::TChangedByte> changes = FImage->Changes();
    disk.reset();
    if (!FImage->LoadFile()) return Fail(TStage::Reload, FImage->ErrMsg(), FImage->LastError());
    FImage->ApplyChanges(changes);
    FMerged = true;
    agreed = TFileStamp();
  }
  return Fail(TStage::Check, "ファイル \"" + file + "\" は書き込もうとする間にも書き換えられ続けているため、書き込みませんでした。");
}

TSaveTransaction::TCommit TSaveTransaction::Commit(std::unique_ptr<TFileReader> disk) {
  const AnsiString& file = FImage->FileName();
  const TFileStamp checked = disk->Stamp();
  const auto stillChecked = [&](TFileReader& now) { return StillTheChecked(now, checked); };
  // The save by its name, as it is now.
  const auto looksAsChecked = [&] {
    try {
      TFileReader now(file, TFileRole::UserFile);
      return stillChecked(now);
    } catch (const Exception&) {
      return false;  // gone, or unreadable: the next check says which
    }
  };
  TStage stage = TStage::Save;
  try {
    // First what can fail without changing anything: may the save be
    // written, and is there room for the new backup and the new save.
    TSafeFileWriter save(file, TFileRole::UserFile);
    stage = TStage::BackUp;
    TSafeFileWriter backup(FBackUpFileName, TFileRole::OwnFile, *disk);
    backup.Reserve(static_cast<std::size_t>(checked.Size));
    stage = TStage::Save;
    const auto size = static_cast<std::size_t>(FImage->ImageSize());
    save.Reserve(size);
    // Both contents on disk before either takes its name, so that only the
    // two renames lie between the old backup and the new save.
    stage = TStage::BackUp;
    backup.CopyFrom(*disk);
    backup.Flush();
    disk.reset();  // not held open while the save is replaced
    stage = TStage::Save;
    if (!save.InPlace()) {
      save.Write(FImage->ImageData(), size);
      save.Flush();
    }
    // The last look before anything takes its name: a save of the game's in
    // the time the copies took is not written over. The writers' temporary
    // files go with them.
    if (!looksAsChecked()) return TCommit::Changed;
    stage = TStage::BackUp;
    backup.Commit();
    stage = TStage::Save;
    if (save.InPlace()) {
      // A save written in place is overwritten only now that its backup is
      // safely on disk, and once more found as it was checked.
      if (!looksAsChecked()) return TCommit::Changed;
      save.Write(FImage->ImageData(), size);
      save.Commit();
    } else if (!save.CommitIf(stillChecked)) {
      // The file it was to replace is another one now, and stays; the
      // backup holds the content checked, which was the save's a moment ago.
      return TCommit::Changed;
    }
    FImage->MarkSaved(save.Stamp());
  } catch (const Exception& e) {
    if (stage == TStage::BackUp) {
      FBackUp->FailBackUp(e.Message(), std::current_exception());
      Fail(stage, FBackUp->ErrMsg(), FBackUp->LastError());
    } else {
      Fail(stage, e.Message(), std::current_exception());
    }
    return TCommit::Failed;
  } catch (const std::bad_alloc&) {
    Fail(stage, "メモリが不足しています。", std::current_exception());
    return TCommit::Failed;
  }
  return TCommit::Written;
}

TSaveTransaction::TCommit TSaveTransaction::Create() {
  const AnsiString& file = FImage->FileName();
  try {
    // A new file gets the user's default mode; no backup, there being no
    // old content, and the old backup stays as it was.
    TSafeFileWriter save(file, TFileRole::UserFile);
    const auto size = static_cast<std::size_t>(FImage->ImageSize());
    save.Reserve(size);
    save.Write(FImage->ImageData(), size);
    if (!save.CommitNew()) return TCommit::Changed;
    FImage->MarkSaved(save.Stamp());
  } catch (const Exception& e) {
    Fail(TStage::Save, e.Message(), std::current_exception());
    return TCommit::Failed;
  } catch (const std::bad_alloc&) {
    Fail(TStage::Save, "メモリが不足しています。", std::current_exception());
    return TCommit::Failed;
  }
  FCreated = true;
  FBackUpFileName = AnsiString();
  return TCommit::Written;
}

void TSaveTransaction::KeepInHistory() {
  // The content before the write is the backup's now; the history takes it
  // from there. Whatever goes wrong here, the write has happened.
  try {
    TBackUpHistory history(FHistoryRoot);
    FKept = history.KeepCopyOf(FImage->FileName(), FBackUpFileName);
  } catch (const Exception& e) {
    FHistoryWarning = "バックアップ履歴にコピーできませんでした。" + e.Message();
    FHistoryError = std::current_exception();
  } catch (const std::exception&) {
    FHistoryWarning = "バックアップ履歴にコピーできませんでした。メモリが不足しています。";
    FHistoryError = std::current_exception();
  }
}
