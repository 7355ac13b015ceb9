#pragma once
// Internal to the platform layer on Windows: the one place where files are
// opened, read, replaced and copied, beneath ReadWholeFile, TFileReader,
// TSafeFileWriter, CopyFileSafely and sys::CopyFileA. Paths are UTF-16 here; each call gives a
// Win32 error code (ERROR_SUCCESS when it worked) or one of the file layer's
// own codes (rtl/sysutils.h) rather than throwing, so that a caller can raise
// an exception or leave the code for GetLastError, whichever its own callers
// expect. The rules are those of the POSIX primitives (posixfile_posix.h):
// only a file on disk is read, its size is checked before reading, and a
// name of the program's own is never read or written through a link and is
// replaced by renaming whatever sits there.

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "classes/fileutil.h"

// Newer than the headers of some mingw-w64 releases.
#ifndef ERROR_DIRECTORY_NOT_SUPPORTED
#define ERROR_DIRECTORY_NOT_SUPPORTED 336L
#endif

namespace winfile {

// Owns a file handle and closes it on scope exit.
class Handle {
public:
  Handle() = default;
  explicit Handle(HANDLE h) : FHandle(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE Get() const noexcept { return FHandle; }
  bool Valid() const noexcept { return FHandle != INVALID_HANDLE_VALUE && FHandle != nullptr; }
  void Reset(HANDLE h) { Close(); FHandle = h; }
  // Gives the handle up without closing it.
  HANDLE Release() noexcept {
    const HANDLE h = FHandle;
    FHandle = INVALID_HANDLE_VALUE;
    return h;
  }
  // Closes now and tells whether the system accepted it.
  DWORD Close();

private:
  HANDLE FHandle = INVALID_HANDLE_VALUE;
};

// Opens an existing file on disk for reading. A folder gives
// ERROR_DIRECTORY_NOT_SUPPORTED rather than the system's access denial, a
// device or pipe ErrorNotRegularFile, and with TFileRole::OwnFile a
// symbolic link (any reparse point) ErrorSymbolicLink.
DWORD OpenForRead(const std::wstring& path, TFileRole role, Handle& out);
// Reads from the current position to the end into a vector of bytes
// (of any allocator); more than MaxSize bytes give ERROR_FILE_TOO_LARGE,
// before anything is read when the size shows it. Data is left as it was
// when the read fails.
template <class Buffer>
DWORD ReadAll(HANDLE file, std::size_t maxSize, Buffer& data);
DWORD WriteAll(HANDLE file, const void* data, std::size_t size);
// The stamp of the file open on File, taken now; an invalid one (Size -1)
// when the system cannot tell.
TFileStamp StampOf(HANDLE file);
// A FILETIME as seconds and nanoseconds since 1970.
TFileTime TimeOf(const FILETIME& time);

// Replaces one file safely: new content goes to a temporary file created
// exclusively beside the target, is flushed, and is then put in place of the
// target. A user's file is replaced with ReplaceFileW (which keeps the old
// file's attributes and security), or MoveFileExW with write-through when
// there is no old file; a symbolic link to it is followed, and one with
// several hard links, or whose folder cannot hold the temporary file, is
// written in place instead. A file of the program's own is replaced by
// MoveFileExW whatever sits at its name (its read-only attribute is cleared
// first), and never written in place.
class SafeReplacer {
public:
  SafeReplacer() = default;
  ~SafeReplacer();
  SafeReplacer(const SafeReplacer&) = delete;
  SafeReplacer& operator=(const SafeReplacer&) = delete;

  DWORD Open(const std::wstring& path, TFileRole role = TFileRole::UserFile);
  // Makes room for Size bytes before anything is written, so that a full
  // disk shows before the first old byte of a file written in place is
  // overwritten.
  DWORD Reserve(std::size_t size);
  DWORD Write(const void* data, std::size_t size);
  // Copies the rest of the file open on Source, from its current position;
  // ReadFailed tells which side a failure came from.
  DWORD WriteFrom(HANDLE source, bool& readFailed);
  // Cuts the file to what was written and puts it on disk.
  DWORD Flush();
  // Flushes, closes and puts the content in place; after a failure the
  // target holds its old content.
  // With NoReplace an existing target stays and the call fails.
  DWORD Commit(bool noReplace = false);

  bool InPlace() const noexcept { return FTemp.empty(); }
  // The stamp of the file in place, after a successful Commit. A replaced
  // file is looked at again by its name once it is there.
  const TFileStamp& Stamp() const noexcept { return FStamp; }
  // Set when a failed commit left the new content only in the temporary
  // file; it is then kept, and this is its path.
  const std::wstring& Leftover() const noexcept { return FLeftover; }

private:
  // Puts the closed temporary file in place of the target.
  DWORD Replace(bool noReplace);
  DWORD CommitOwnFile(bool noReplace);

  TFileRole FRole = TFileRole::UserFile;
  std::wstring FTarget;
  std::wstring FTemp;
  std::wstring FLeftover;
  Handle FFile;
  unsigned long long FOldSize = 0;  // of a file written in place
  bool FFlushed = false;
  bool FDone = false;
  TFileStamp FStamp;
};

// Whether Path names the file that Open is open on (by another name too).
bool SameFile(HANDLE open, const std::wstring& path);

// The path a handle really refers to, as the file functions take it; "" when
// the system cannot tell.
std::wstring FinalPath(HANDLE file);

// The program's state folder for this user (ProgramStateFolder), or "".
std::wstring StateFolder();
// Creates a folder of the user's own (MakePrivateFolder).
DWORD MakePrivateFolder(const std::wstring& folder);
// The names in Folder (ListFolder): a link or junction at Folder gives
// ErrorSymbolicLink, a missing folder ERROR_PATH_NOT_FOUND.
DWORD ListFolder(const std::wstring& folder, std::size_t maxEntries, std::vector<TFolderEntry>& out);

template <class Buffer>
DWORD ReadAll(HANDLE file, std::size_t maxSize, Buffer& out) {
  constexpr std::size_t chunk = std::size_t{1} << 30;
  const std::size_t limit = std::min(maxSize, std::numeric_limits<std::size_t>::max() / 2 - 1);
  Buffer data;
  std::size_t used = 0;
  try {
    // One byte more than the size, so that the end shows without a second
    // allocation; a file that grows meanwhile doubles the buffer.
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file, &size) && size.QuadPart > 0) {
      if (static_cast<unsigned long long>(size.QuadPart) > limit) return ERROR_FILE_TOO_LARGE;
      data.resize(static_cast<std::size_t>(size.QuadPart) + 1);
    } else {
      data.resize(65536);
    }
    for (;;) {
      if (used == data.size()) {
        if (used > limit) return ERROR_FILE_TOO_LARGE;
        data.resize(std::min(data.size() * 2, limit + 1));
      }
      const std::size_t room = data.size() - used;
      DWORD got = 0;
      if (!::ReadFile(file, data.data() + used, static_cast<DWORD>(room < chunk ? room : chunk), &got, nullptr)) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) break;
        return code;
      }
      if (got == 0) break;
      used += got;
    }
    if (used > limit) return ERROR_FILE_TOO_LARGE;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (const std::length_error&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  data.resize(used);
  out.swap(data);
  return ERROR_SUCCESS;
}

}  // namespace winfile
