#include "classes/fileutil.h"

#include <cstdio>
#include <limits>

#include "rtl/sysutils.h"

int64_t TFileTime::Millis() const noexcept {
  constexpr int64_t limit = std::numeric_limits<int64_t>::max() / 1000 - 1;
  if (Seconds > limit) return std::numeric_limits<int64_t>::max();
  if (Seconds < -limit) return std::numeric_limits<int64_t>::min();
  return Seconds * 1000 + Nanoseconds / 1000000;
}

bool TFileStamp::SameAs(const TFileStamp& other) const noexcept {
  return Valid() && other.Valid() && Volume == other.Volume && Index == other.Index && Size == other.Size &&
         Modified == other.Modified && Changed == other.Changed;
}

bool TFileStamp::Blurred() const noexcept {
  // The file system's clock steps: a few milliseconds where times carry
  // nanoseconds (the kernel's tick; a tenth of a second is left for it), up
  // to two seconds where they are whole seconds (FAT, some network shares).
  // Windows updates the time of a file still open lazily, so it is always
  // given the wide margin.
#ifdef _WIN32
  const double step = 2.0;
#else
  const double step = Modified.Nanoseconds == 0 ? 2.0 : 0.1;
#endif
  const double age = (static_cast<double>(TakenAt.Seconds) - static_cast<double>(Modified.Seconds)) +
                     (TakenAt.Nanoseconds - Modified.Nanoseconds) / 1e9;
  return age < step;
}

TFileStamp SafeWriteFile(const AnsiString& path, const void* data, std::size_t size, TFileRole role) {
  TSafeFileWriter writer(path, role);
  writer.Reserve(size);
  writer.Write(data, size);
  writer.Commit();
  return writer.Stamp();
}

std::size_t TFileReader::ReadFull(void* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::size_t n = Read(static_cast<char*>(data) + done, size - done);
    if (n == 0) break;
    done += n;
  }
  return done;
}

void CopyFileSafely(const AnsiString& from, TFileRole fromRole, const AnsiString& to, TFileRole toRole,
                    bool failIfExists) {
  TFileReader source(from, fromRole);
  switch (source.WhatIsAt(to, toRole)) {
    case TNameHolds::Nothing: break;
    // A user's file with other hard links is written where it is, so it
    // must not be the source itself.
    case TNameHolds::SameFile: throw FileCreateError(to, ErrorSameFile);
    case TNameHolds::OtherFile:
      if (failIfExists) throw FileCreateError(to, NameTakenCode());
      break;
  }
  TSafeFileWriter target(to, toRole, source);
  target.Reserve(static_cast<std::size_t>(source.Stamp().Size));
  target.CopyFrom(source);
  if (!failIfExists) {
    target.Commit();
  } else if (!target.CommitNew()) {
    throw FileCreateError(to, NameTakenCode());
  }
}

AnsiString PathKey(const AnsiString& text) {
  // 64-bit FNV-1a.
  uint64_t hash = 14695981039346656037ull;
  for (const char c : text.str()) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return AnsiString(digits);
}
