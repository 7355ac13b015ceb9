#pragma once
// Whole-file reading and safe replacement of files.
//
// A file is replaced safely: the new content goes to a temporary file created
// exclusively in the target's folder, gets the old file's mode, is flushed to
// disk and then renamed over the target, and the folder is flushed too. A
// symbolic link is followed, so its target is replaced and the link stays.
// Only where the folder cannot hold a temporary file, or the target has
// several hard links, is the file written in place. At every moment the
// target holds either its old or its new content.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "rtl/ansistring.h"

// The whole content of a file; raises EFOpenError when it cannot be opened
// (missing, no access, a folder) and EReadError when reading fails.
std::vector<uint8_t> ReadWholeFile(const AnsiString& path);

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
