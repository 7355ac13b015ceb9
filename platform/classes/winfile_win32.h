#pragma once
// Internal to the platform layer on Windows: the file primitives beneath
// ReadWholeFile, TSafeFileWriter and sys::CopyFileA. Paths are UTF-16 here;
// each call gives a Win32 error code (ERROR_SUCCESS when it worked) rather
// than throwing, so that a caller can raise an exception or leave the code
// for GetLastError, whichever its own callers expect.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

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
  // Closes now and tells whether the system accepted it.
  DWORD Close();

private:
  HANDLE FHandle = INVALID_HANDLE_VALUE;
};

// Opens an existing file for reading. A folder gives
// ERROR_DIRECTORY_NOT_SUPPORTED rather than the system's access denial.
DWORD OpenForRead(const std::wstring& path, Handle& out);
// Reads from the current position to the end into a vector of bytes
// (of any allocator). Data is left as it was when the read fails.
template <class Buffer>
DWORD ReadAll(HANDLE file, Buffer& data);
DWORD WriteAll(HANDLE file, const void* data, std::size_t size);

// Replaces one file safely: new content goes to a temporary file created
// exclusively beside the target, is flushed, and is then put in place of the
// target with ReplaceFileW (which keeps the old file's attributes and
// security), or MoveFileExW with write-through when there is no old file.
// A symbolic link is followed. A target with several hard links, or one
// whose folder cannot hold the temporary file, is written in place instead.
class SafeReplacer {
public:
  SafeReplacer() = default;
  ~SafeReplacer();
  SafeReplacer(const SafeReplacer&) = delete;
  SafeReplacer& operator=(const SafeReplacer&) = delete;

  DWORD Open(const std::wstring& path);
  // Makes room for Size bytes before anything is written, so that a full
  // disk shows before the first old byte of a file written in place is
  // overwritten.
  DWORD Reserve(std::size_t size);
  DWORD Write(const void* data, std::size_t size);
  // Flushes, closes and puts the content in place; after a failure the
  // target holds its old content.
  DWORD Commit();

  bool InPlace() const noexcept { return FTemp.empty(); }
  // Set when a failed commit left the new content only in the temporary
  // file; it is then kept, and this is its path.
  const std::wstring& Leftover() const noexcept { return FLeftover; }

private:
  std::wstring FTarget;
  std::wstring FTemp;
  std::wstring FLeftover;
  Handle FFile;
  unsigned long long FOldSize = 0;  // of a file written in place
  bool FDone = false;
};

template <class Buffer>
DWORD ReadAll(HANDLE file, Buffer& out) {
  constexpr std::size_t chunk = std::size_t{1} << 30;
  const std::size_t limit = std::numeric_limits<std::size_t>::max() / 2;
  Buffer data;
  std::size_t used = 0;
  try {
    // One byte more than the size, so that the end shows without a second
    // allocation; a file that grows meanwhile doubles the buffer.
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file, &size) && size.QuadPart > 0) {
      if (static_cast<unsigned long long>(size.QuadPart) >= limit) return ERROR_NOT_ENOUGH_MEMORY;
      data.resize(static_cast<std::size_t>(size.QuadPart) + 1);
    } else {
      data.resize(65536);
    }
    for (;;) {
      if (used == data.size()) {
        if (data.size() >= limit) return ERROR_NOT_ENOUGH_MEMORY;
        data.resize(data.size() * 2);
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
