#pragma once
// TBackUpHistory: every backup copy of a save file, kept in a folder of the
// user's own beside the single ".BAK" that each write replaces, so that the
// player's original outlives any number of writes.
//
// In the history's folder (by default <state folder>/backups) each save file
// has a folder of its own, named after the file's resolved absolute path
// (CanonicalPath): 16 hex digits of a hash of the path, with the path itself
// in the file "origin" inside. A save reached by another name (a relative
// path, a link) shares its history; a save that is moved starts a new one,
// and its copies stay under the old path until the bounds drop them.
//
// A copy is named after the time it was made, in UTC:
// "YYYYMMDD-HHMMSS-mmm.dat"; that stamp is its ID. A clock set back would
// give a name older than the newest copy's; the copy is then named 1 ms
// after the newest, so that the names keep the order in which the copies
// were made. Nothing in a name comes from a file's content. The history is
// the program's own: its folders are 0700, its files 0600, and nothing in
// it is read or written through a link.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "rtl/ansistring.h"

struct THistoryEntry {
  AnsiString Id;        // "20250114-153012-123": what a user types to name the copy
  AnsiString FileName;  // the copy's path
  uint64_t Size = 0;
  // When it was made, by the clock of that moment (the file's time, not the
  // one its ID names): milliseconds since 1970-01-01 UTC.
  int64_t Time = 0;
};

class TFileReader;
struct TFolderEntry;

class TBackUpHistory {
public:
  static constexpr std::size_t DefaultMaxCopies = 30;
  static constexpr uint64_t DefaultMaxTotalSize = uint64_t{200} << 20;

  // The history in Root; "" stands for none (Keep then fails).
  explicit TBackUpHistory(AnsiString root = DefaultRoot());
  // The user's history: <ProgramStateFolder()>/backups, or "" without one.
  static AnsiString DefaultRoot();

  const AnsiString& Root() const noexcept { return FRoot; }
  // Each save keeps its newest MaxCopies copies, and all the saves together
  // at most MaxTotalSize bytes; the oldest copies go first.
  void SetLimits(std::size_t maxCopies, uint64_t maxTotalSize);
  // The clock that names new copies, in milliseconds since 1970; by default
  // the system's. Tests set one of their own.
  void SetClock(std::function<int64_t()> clock) { FClock = std::move(clock); }

  struct TKept {
    THistoryEntry Entry;  // the copy that holds the content
    bool Added = false;   // false when the newest copy already held it
  };
  // Keeps a copy of FileName's content as it is on disk now, unless the
  // newest copy of that file holds the same bytes, then drops the copies
  // beyond the bounds, oldest first: never the one that holds this content,
  // nor the copy named Spare. The content is streamed and compared in
  // pieces, never held in memory whole. Raises Exception: the file layer's
  // errors for FileName or the history, naming the path.
  TKept Keep(const AnsiString& fileName, const AnsiString& spare = AnsiString());
  // The same with the content of Source, a file of the program's own that
  // holds FileName's content (the backup just made of it).
  TKept KeepCopyOf(const AnsiString& fileName, const AnsiString& source, const AnsiString& spare = AnsiString());

  // FileName's copies, newest first. Raises EFOpenError when the history
  // cannot be read.
  std::vector<THistoryEntry> Entries(const AnsiString& fileName) const;
  // The copy that ID names among FileName's copies: its number as Entries
  // counts them (1 is the newest) or its stamp (with or without ".dat"),
  // written exactly so: no blanks around it, no leading zero.
  std::optional<THistoryEntry> Find(const AnsiString& fileName, const AnsiString& id) const;
  // Whether ID has the exact form of a copy's number or stamp.
  static bool IsEntryId(const AnsiString& id);

  // The folder that holds FileName's copies, "" while there is none.
  AnsiString FolderOf(const AnsiString& fileName) const;

  // That the user has no folder for the history (no home).
  static AnsiString NoFolderText();

private:
  TKept KeepFrom(const AnsiString& fileName, TFileReader& content, const AnsiString& spare);
  AnsiString FindFolder(const AnsiString& identity, const std::vector<TFolderEntry>& folders, bool create) const;
  // The newest Limit copies in Folder, newest first. The folder is read a
  // piece at a time and no more than about twice Limit copies are held, so
  // that a folder of any size is listed in bounded memory; each older copy
  // is handed to Older, where given, as it falls out.
  std::vector<THistoryEntry> ListCopies(const AnsiString& folder, std::size_t limit,
                                        const std::function<void(THistoryEntry&&)>& older = {}) const;
  void Prune(const AnsiString& folder, const std::vector<TFolderEntry>& folders, const AnsiString& keep,
             const AnsiString& spare) const;
  void DropBeyondBounds(const AnsiString& folder, const std::vector<TFolderEntry>& folders, const AnsiString& keep,
                        const AnsiString& spare) const;

  AnsiString FRoot;
  std::function<int64_t()> FClock;
  std::size_t FMaxCopies = DefaultMaxCopies;
  uint64_t FMaxTotalSize = DefaultMaxTotalSize;
};
