/*
 * Keeps a file's bytes in a memory stream and sends the typed reads and writes through one range
 * check and two byte-wise workers. Each write first records what the bytes it touches held, and
 * the list of changes is worked out later by comparing that record with the image. A load or save
 * resets the record, the loaded size and the stamp together, so that all three describe one
 * moment. Changes put back, or another file's content, take the same write path and so enter the
 * record too.
 */
#include "savecore/qorfileio.h"

#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "classes/file.h"

TQorFileDump::TQorFileDump(TComponent* AOwner)
    : TComponent(AOwner), FImage(std::make_unique<TMemoryStream>()) {}

TQorFileDump::~TQorFileDump() = default;

bool TQorFileDump::LoadFile() {
  try {
    // At most what ImageSize() can tell, refused before anything is read.
    TFileStamp stamp;
    FImage->LoadFromFile(FFileName, static_cast<std::size_t>(std::numeric_limits<int32_t>::max()), &stamp);
    // Reached only when the load did not throw, so a failed load leaves the record that belongs to
    // the old image.
    MarkUnchanged(stamp);
    return true;
  } catch (const Exception& e) {
    FErrMsg = e.Message();
    FLastError = std::current_exception();
    return false;
  }
}

bool TQorFileDump::SaveFile() {
  try {
    // When the save throws, the record is not reset and the unsaved changes stay listed.
    MarkUnchanged(FImage->SaveToFile(FFileName));
    return true;
  } catch (const Exception& e) {
    FErrMsg = e.Message();
    FLastError = std::current_exception();
    return false;
  }
}

std::optional<int64_t> TQorFileDump::Locate(int32_t pos, int width) {
  // Widened before adding: Offset 2147483647 with Pos 1 gives 2147483648, which is refused, where
  // a 32-bit sum would overflow.
  const int64_t abs = int64_t{FOffset} + pos;
  // The image can hold at most 2^31-1 bytes, so that its size fits ImageSize().
  if (abs < 0 || abs + width > std::numeric_limits<int32_t>::max()) {
    FErrMsg = "位置 " + IntToStr(abs) + " はファイルの範囲外です（オフセット " + IntToStr(FOffset) +
              "、位置 " + IntToStr(pos) + "）。";
    FLastError = nullptr;
    return std::nullopt;
  }
  return abs;
}

uint32_t TQorFileDump::ReadBytes(int32_t pos, int width) {
  const auto abs = Locate(pos, width);
  if (!abs) return 0;
  try {
    uint8_t bytes[4] = {0, 0, 0, 0};  // bytes beyond the end read as 0
    FImage->SetPosition(*abs);
    FImage->Read(bytes, width);
    // The lowest position is the lowest byte: 34 12 read with width 2 gives 0x1234. Bytes not read
    // stay 0, and the callers' casts restore the sign, so 0xFF becomes -1 in ReadInt8.
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
  } catch (const Exception& e) {
    FErrMsg = e.Message();
    FLastError = std::current_exception();
    return 0;
  }
}

void TQorFileDump::WriteBytes(uint32_t value, int32_t pos, int width) {
  const auto abs = Locate(pos, width);
  if (!abs) return;
  try {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    for (int i = 0; i < width; ++i) {
      const int64_t at = *abs + i;
      // Only the first write to a byte is recorded: for 5 overwritten by 7 and then 9, the loaded
      // value must stay 5.
      if (FLoadedBytes.count(at)) continue;
      std::optional<uint8_t> loaded;
      // Both bounds matter. With 10 bytes loaded, a write at 20 fills 10 to 19 with zeros; a later
      // write at 15 finds a byte in the image, but it was not in the file and is recorded as
      // empty.
      if (at < FImage->Size() && at < FLoadedSize) loaded = FImage->Memory()[at];
      FLoadedBytes.emplace(at, loaded);
    }
    FImage->SetPosition(*abs);
    FImage->Write(bytes, width);
  } catch (const Exception& e) {
    FErrMsg = e.Message();
    FLastError = std::current_exception();
  }
}

int8_t TQorFileDump::ReadInt8(int32_t Pos) { return static_cast<int8_t>(ReadBytes(Pos, 1)); }
int16_t TQorFileDump::ReadInt16(int32_t Pos) { return static_cast<int16_t>(ReadBytes(Pos, 2)); }
int32_t TQorFileDump::ReadInt32(int32_t Pos) { return static_cast<int32_t>(ReadBytes(Pos, 4)); }
void TQorFileDump::WriteInt8(int32_t Value, int32_t Pos) { WriteBytes(static_cast<uint32_t>(Value), Pos, 1); }
void TQorFileDump::WriteInt16(int32_t Value, int32_t Pos) { WriteBytes(static_cast<uint32_t>(Value), Pos, 2); }
void TQorFileDump::WriteInt32(int32_t Value, int32_t Pos) { WriteBytes(static_cast<uint32_t>(Value), Pos, 4); }

int32_t TQorFileDump::ImageSize() {
  // Seeking to the end is how the size is found, so the stream's position is put back afterwards.
  const int64_t keep = FImage->Position();
  const int64_t size = FImage->Seek(0, TSeekOrigin::soEnd);
  FImage->SetPosition(keep);
  return static_cast<int32_t>(size);
}

const uint8_t* TQorFileDump::ImageData() const noexcept { return FImage->Memory(); }

void TQorFileDump::MarkUnchanged(const TFileStamp& stamp) {
  FLoadedBytes.clear();
  FLoadedSize = FImage->Size();
  FLoadedStamp = stamp;
}

void TQorFileDump::MarkSaved(const TFileStamp& stamp) { MarkUnchanged(stamp); }

std::vector<TQorFileDump::TChangedByte> TQorFileDump::Changes() const {
  std::vector<TChangedByte> changes;
  for (const auto& [at, loaded] : FLoadedBytes) {
    const uint8_t now = at < FImage->Size() ? FImage->Memory()[at] : 0;
    // An empty Loaded is unequal to every byte value, so a 0 written beyond the loaded end still
    // counts as a change.
    if (loaded != now) changes.push_back({at, loaded, now});
  }
  return changes;
}

void TQorFileDump::ApplyChanges(const std::vector<TChangedByte>& changes) {
  const int32_t keep = FOffset;
  // WriteBytes adds FOffset, while these positions count from the start of the image; the base is
  // therefore 0 during the loop.
  FOffset = 0;
  for (const auto& c : changes)
    if (c.Position >= 0 && c.Position < std::numeric_limits<int32_t>::max())
      WriteBytes(c.Now, static_cast<int32_t>(c.Position), 1);
  FOffset = keep;
}

bool TQorFileDump::LoadContentOf(const AnsiString& Source) {
  try {
    const std::vector<uint8_t> content =
        ReadWholeFile(Source, static_cast<std::size_t>(std::numeric_limits<int32_t>::max()), TFileRole::OwnFile);
    const auto size = static_cast<int64_t>(content.size());
    if (size < FLoadedSize) {
      FErrMsg = "\"" + Source + "\" は読み込んだファイル \"" + FFileName + "\" より短いため、その内容に戻せません（" +
                IntToStr(size) + " バイト、ファイルは " + IntToStr(FLoadedSize) + " バイト）。";
      FLastError = nullptr;
      return false;
    }
    // What the image holds beyond Source's end lies beyond the loaded end
    // too (values stored there since): it goes.
    if (FImage->Size() > size) {
      // Size is at least FLoadedSize here, so these entries lie beyond the loaded end. Left in the
      // record, they would be listed as changes to 0 after the cut.
      FLoadedBytes.erase(FLoadedBytes.lower_bound(size), FLoadedBytes.end());
      FImage->SetSize(size);
    }
    const int32_t keep = FOffset;
    FOffset = 0;
    // Equal bytes are skipped to keep the record small; a byte past the image's end is written
    // even when it is 0, since the image has to grow to Source's length.
    for (int64_t at = 0; at < size; ++at)
      if (at >= FImage->Size() || FImage->Memory()[at] != content[static_cast<std::size_t>(at)])
        WriteBytes(content[static_cast<std::size_t>(at)], static_cast<int32_t>(at), 1);
    FOffset = keep;
    return true;
  } catch (const Exception& e) {
    FErrMsg = e.Message();
    FLastError = std::current_exception();
    return false;
  } catch (const std::bad_alloc&) {
    FErrMsg = "メモリが不足しています。";
    FLastError = std::current_exception();
    return false;
  }
}

void RegisterQorFileIo() { RegisterComponents("QOR", "TQorFileDump"); }
