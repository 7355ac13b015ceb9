#pragma once
// Internal to the platform layer on Windows: the system's side of reading a
// file (file.h). Paths are UTF-16 here; each call gives a Win32 error code
// (ERROR_SUCCESS when it worked) or one of the file layer's own codes
// (rtl/sysutils.h) rather than throwing. The rules are those of the POSIX
// side (file_posix.h): only a file on disk is read, its size is checked
// before reading, and a name of the program's own is never read through a
// link.

#include <windows.h>

#include <string>

#include "classes/file.h"

// Newer than the headers of some mingw-w64 releases.
#ifndef ERROR_DIRECTORY_NOT_SUPPORTED
#define ERROR_DIRECTORY_NOT_SUPPORTED 336L
#endif

namespace osfile {

// The layer's own opens keep nobody else from the file.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A Win32 error code as the file layer's exceptions carry it.
inline int Code(DWORD code) { return static_cast<int>(code); }

// Owns a file handle and closes it on scope exit.
class THandle {
public:
  THandle() = default;
  explicit THandle(HANDLE h) noexcept : FHandle(h) {}
  ~THandle() { Close(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;

  HANDLE Get() const noexcept { return FHandle; }
  bool Valid() const noexcept { return FHandle != INVALID_HANDLE_VALUE && FHandle != nullptr; }
  void Reset(HANDLE h) noexcept;
  // Gives the handle up without closing it.
  HANDLE Release() noexcept;
  // Closes now; ERROR_SUCCESS or the code of a failed close.
  DWORD Close() noexcept;

private:
  HANDLE FHandle = INVALID_HANDLE_VALUE;
};

// Opens an existing file on disk for reading. A folder gives
// ERROR_DIRECTORY_NOT_SUPPORTED rather than the system's access denial, a
// device or pipe ErrorNotRegularFile, and with TFileRole::OwnFile a
// symbolic link (any reparse point) ErrorSymbolicLink.
DWORD OpenForRead(const std::wstring& path, TFileRole role, THandle& out);

// A FILETIME as seconds and nanoseconds since 1970.
TFileTime TimeOf(const FILETIME& time);
// The stamp of the file open on File, taken now; an invalid one (Size -1)
// when the system cannot tell.
TFileStamp StampOf(HANDLE file);

}  // namespace osfile

struct TFileReader::Impl {
  AnsiString path;
  osfile::THandle file;
  TFileStamp stamp;
};
