#pragma once
// TQorFileDump: one whole file held in memory as a byte image, with typed
// little-endian access at positions counted from a movable base, Offset.
//
// No platform error escapes: an operation that fails reports false (or reads
// 0) and leaves the reason in ErrMsg, which keeps the last failure's text
// until the next failure.

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "classes/classes.h"

class TQorFileDump : public TComponent {
public:
  explicit TQorFileDump(TComponent* AOwner);
  ~TQorFileDump() override;

  const AnsiString& FileName() const noexcept { return FFileName; }
  void SetFileName(const AnsiString& value) { FFileName = value; }
  int32_t Offset() const noexcept { return FOffset; }
  void SetOffset(int32_t value) noexcept { FOffset = value; }
  const AnsiString& ErrMsg() const noexcept { return FErrMsg; }
  void SetErrMsg(const AnsiString& value) { FErrMsg = value; }
  // The exception whose text ErrMsg took, or null when the failure was the
  // component's own; for a caller that words the failure itself.
  const std::exception_ptr& LastError() const noexcept { return FLastError; }

  // Replaces the image by the whole content of FileName. On failure the
  // image keeps its previous content.
  bool LoadFile();
  // Replaces FileName by the image, safely: on failure the file on disk keeps
  // its previous content.
  bool SaveFile();

  // Reads at Offset + Pos. Bytes at or beyond the end of the image read as 0.
  int8_t ReadInt8(int32_t Pos);
  int16_t ReadInt16(int32_t Pos);
  int32_t ReadInt32(int32_t Pos);
  int32_t ReadLong(int32_t Pos) { return ReadInt32(Pos); }
  // Writes the low bytes of Value at Offset + Pos, growing the image (with a
  // zero-filled gap) when the position lies beyond its end.
  void WriteInt8(int32_t Value, int32_t Pos);
  void WriteInt16(int32_t Value, int32_t Pos);
  void WriteInt32(int32_t Value, int32_t Pos);
  void WriteLong(int32_t Value, int32_t Pos) { WriteInt32(Value, Pos); }

  // The second accessor set, named after the classic integer types.
  int8_t ReadShortInt(int32_t Pos) { return ReadInt8(Pos); }
  int16_t ReadSmallInt(int32_t Pos) { return ReadInt16(Pos); }
  int32_t ReadInteger(int32_t Pos) { return ReadInt32(Pos); }
  int32_t ReadLongInt(int32_t Pos) { return ReadInt32(Pos); }
  void WriteShortInt(int32_t Value, int32_t Pos) { WriteInt8(Value, Pos); }
  void WriteSmallInt(int32_t Value, int32_t Pos) { WriteInt16(Value, Pos); }
  void WriteInteger(int32_t Value, int32_t Pos) { WriteInt32(Value, Pos); }
  void WriteLongInt(int32_t Value, int32_t Pos) { WriteInt32(Value, Pos); }

  // Length of the image in bytes.
  int32_t ImageSize();

  // The image's bytes, for callers that compare or show it whole.
  const uint8_t* ImageData() const noexcept;

  // What the writes changed since the image last matched its file (the last
  // successful LoadFile or SaveFile): one entry a byte, in file order. A byte
  // written back to the value it was loaded with is no change; the zero fill
  // of a gap below a write beyond the end is not one either, only the bytes
  // written are.
  struct TChangedByte {
    int64_t Position;             // from the start of the image
    std::optional<uint8_t> Loaded;  // empty for a byte beyond the loaded end
    uint8_t Now;
  };
  std::vector<TChangedByte> Changes() const;
  // Length of the file as loaded (or last saved).
  int64_t LoadedSize() const noexcept { return FLoadedSize; }
  // Writes each byte of Changes at its position (Offset is not used), as
  // changes of the image; for putting a player's changes onto a newer
  // content of the file after it was loaded again.
  void ApplyChanges(const std::vector<TChangedByte>& changes);
  // Puts the whole content of Source, a file of the program's own (a copy
  // in the backup history; never read through a link), into the image as
  // changes of the file it was loaded from: FileName, the stamp and the
  // loaded bytes stay, so Changes() lists each byte that differs and a save
  // writes Source's content over FileName. A Source shorter than the file
  // as loaded is refused: the image is never shorter than that. On failure
  // the image keeps its content.
  bool LoadContentOf(const AnsiString& Source);
  // Which file the image was loaded from (or last saved to) and how it stood
  // then, taken from the very descriptor the content was read from (or
  // written through); invalid before the first load.
  const TFileStamp& LoadedStamp() const noexcept { return FLoadedStamp; }
  // Tells the image that its whole content was put into its file by a
  // writer of its caller's (a write that also makes a backup), leaving the
  // file with that stamp: the image matches its file from now on.
  void MarkSaved(const TFileStamp& stamp);

private:
  // Absolute position of Pos for an access Width bytes wide, or nothing (with
  // ErrMsg set) when its bytes fall outside 0 .. 2^31-2.
  std::optional<int64_t> Locate(int32_t pos, int width);
  uint32_t ReadBytes(int32_t pos, int width);
  void WriteBytes(uint32_t value, int32_t pos, int width);

  // Starts the record of changes afresh: the image now matches its file,
  // which has that stamp.
  void MarkUnchanged(const TFileStamp& stamp);

  AnsiString FFileName;
  int32_t FOffset = 0;
  // Every byte written since the image last matched its file, with its value
  // then (empty beyond the end of the file).
  std::map<int64_t, std::optional<uint8_t>> FLoadedBytes;
  int64_t FLoadedSize = 0;
  TFileStamp FLoadedStamp;
  AnsiString FErrMsg;
  std::exception_ptr FLastError;
  std::unique_ptr<TMemoryStream> FImage;
};

// Puts TQorFileDump onto the component palette page "QOR".
void RegisterQorFileIo();
