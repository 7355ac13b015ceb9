#pragma once
// Whole-file reading and safe replacement of files.
//
// A file is replaced safely: the new content goes to a temporary file created
// exclusively in the target's folder, gets the old file's mode, is flushed to
// disk and then renamed over the target, and the folder is flushed too. A
// symbolic link is followed, so its target is replaced and the link stays.
// Only where the folder cannot hold a temporary file, or the target has
// several hard links, is the file written in place; then the space is
// reserved first, so that a full disk or a size limit fails the save before
// the first old byte is overwritten. Otherwise, at every moment the target
// holds either its old or its new content.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "rtl/ansistring.h"

// An allocator whose vectors leave the bytes they grow by unset: a buffer that
// is filled right away (a file read into memory) need not be zeroed first.
template <class T>
struct TNoInitAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind { using other = TNoInitAllocator<U>; };
  TNoInitAllocator() noexcept = default;
  template <class U>
  TNoInitAllocator(const TNoInitAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) { ::new (static_cast<void*>(p)) U; }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) { ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...); }
};
using TByteBuffer = std::vector<uint8_t, TNoInitAllocator<uint8_t>>;

// The whole content of a file; raises EFOpenError when it cannot be opened
// (missing, no access, a folder) and EReadError when reading fails.
std::vector<uint8_t> ReadWholeFile(const AnsiString& path);
// The same into Buffer, which is left as it was when the read fails.
void ReadWholeFile(const AnsiString& path, TByteBuffer& buffer);

// A writer that replaces Path when committed. Destroying it without Commit()
// leaves the target untouched and removes the temporary file.
class TSafeFileWriter {
public:
  // Opens the temporary file (or, in the fallback, the target itself).
  // Raises EFCreateError naming the path and the system's reason.
  // Mode is the permission bits for a newly created file; by default an
  // existing target keeps its mode and a new one gets 0666 less the umask.
  explicit TSafeFileWriter(const AnsiString& path, std::optional<unsigned> mode = std::nullopt);
  ~TSafeFileWriter();
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  // Makes room for Size bytes before anything is written, so that a full
  // disk or a file-size limit shows here. Raises EWriteError.
  void Reserve(std::size_t size);
  // Raises EWriteError.
  void Write(const void* data, std::size_t size);
  // Flushes, closes and puts the new content in place. Raises EWriteError.
  void Commit();

  // True when the fallback of writing the target in place is in use.
  bool InPlace() const noexcept;

  struct Impl;

private:
  std::unique_ptr<Impl> FImpl;
};

// Replaces Path by the given bytes with a TSafeFileWriter.
void SafeWriteFile(const AnsiString& path, const void* data, std::size_t size);
