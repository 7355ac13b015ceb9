#include "classes/file.h"

#include <algorithm>
#include <limits>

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

std::chrono::nanoseconds TFileStamp::QuietFor() const noexcept {
  // In whole seconds first: times read from a file are bounded by nothing.
  const auto since = [this](const TFileTime& t) -> int64_t {
    if (t.Seconds > TakenAt.Seconds || (t.Seconds == TakenAt.Seconds && t.Nanoseconds > TakenAt.Nanoseconds))
      return -1;
    if (t.Seconds < TakenAt.Seconds - 1000000000) return std::numeric_limits<int64_t>::max();
    return (TakenAt.Seconds - t.Seconds) * int64_t{1000000000} + (TakenAt.Nanoseconds - t.Nanoseconds);
  };
  const int64_t quiet = std::min(since(Modified), since(Changed));
  // A change after the stamp tells nothing: the file is taken as quiet then.
  return std::chrono::nanoseconds(quiet < 0 ? std::numeric_limits<int64_t>::max() : quiet);
}

// Each system reads into a buffer of its own; a vector gets a copy of it.
std::vector<uint8_t> ReadWholeFile(const AnsiString& path, std::size_t maxSize, TFileRole role) {
  TByteBuffer buffer;
  ReadWholeFile(path, buffer, maxSize, role);
  return std::vector<uint8_t>(buffer.begin(), buffer.end());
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
