#pragma once
// The names in a folder: listing them, removing a file or an empty folder,
// and the program's own private folders.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "rtl/ansistring.h"

// One name in a folder, as it is there: links are not followed.
struct TFolderEntry {
  enum class TKind { File, Folder, Other };  // Other: a link, a FIFO, a device
  AnsiString Name;
  TKind Kind = TKind::Other;
  uint64_t Size = 0;      // of a file
  int64_t Modified = 0;   // of a file: its last write, milliseconds since 1970
};
// Calls Visit with each name in Folder (without "." and ".."), in no
// particular order, until Visit returns false; a missing folder has none.
// The folder is read a piece at a time, never held whole, so that a folder
// of any size is gone through in bounded memory; a name removed by Visit
// meanwhile does not upset the rest. Folder itself must not be a link.
// Raises EFOpenError, and passes on what Visit raises.
void VisitFolder(const AnsiString& folder, const std::function<bool(const TFolderEntry&)>& visit);
// The names in Folder as VisitFolder gives them, at most MaxEntries of them.
std::vector<TFolderEntry> ListFolder(const AnsiString& folder, std::size_t maxEntries);

// Removes the file at Path (a link itself, never what it points to); false
// when there is none or it cannot be removed. A folder stays.
bool RemoveFile(const AnsiString& path) noexcept;
// Removes Folder when it is empty; false when it is not, or cannot be.
bool RemoveEmptyFolder(const AnsiString& folder) noexcept;

// Creates Folder, with the missing folders above it, as a folder of the
// user's own (mode 0700). An existing Folder must be a real folder of this
// user, not a link to one; it gets mode 0700. On POSIX neither it nor a
// folder above it may be one that another user could change
// (ErrorNotPrivate, naming that folder): another owner, or write
// permission for others or for a group that is not the user's alone, where
// a folder above may belong to root and may be open to all with its sticky
// bit. Raises EFCreateError.
void MakePrivateFolder(const AnsiString& folder);
