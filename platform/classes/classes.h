#pragma once
// TComponent and TMemoryStream: the non-visual base classes of the library.

#include <cstdint>
#include <vector>

#include "classes/file.h"
#include "rtl/ansistring.h"
#include "rtl/sysutils.h"

// The root of the class tree: event handlers receive their sender as a
// TObject and find out what it is by dynamic_cast.
class TObject {
public:
  virtual ~TObject() = default;
};

// A component may own other components. The owner frees what it owns when it
// is destroyed (last inserted first); a component freed earlier removes
// itself from its owner.
class TComponent : public TObject {
public:
  explicit TComponent(TComponent* AOwner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const noexcept { return FOwner; }
  const AnsiString& Name() const noexcept { return FName; }
  void SetName(const AnsiString& value) { FName = value; }

  int ComponentCount() const noexcept { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const { return FComponents.at(static_cast<std::size_t>(index)); }
  // The owned component of that name, or nullptr.
  TComponent* FindComponent(const AnsiString& name) const;

  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

private:
  TComponent* FOwner = nullptr;
  AnsiString FName;
  std::vector<TComponent*> FComponents;
};

// Design-time registration of a component class onto a palette page. The
// program never reads it at run time; the list exists so that the
// registration the component units carry has somewhere to go.
struct TPaletteEntry {
  AnsiString Page;
  AnsiString ClassName;
};
void RegisterComponents(const AnsiString& page, const AnsiString& className);
const std::vector<TPaletteEntry>& RegisteredComponents();

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// A growable block of bytes with a current position.
class TMemoryStream {
public:
  TMemoryStream() = default;

  int64_t Size() const noexcept { return static_cast<int64_t>(FData.size()); }
  // Grows (zero-filled) or shrinks; the position is kept but clipped to the end.
  void SetSize(int64_t newSize);
  int64_t Position() const noexcept { return FPosition; }
  void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
  // Moves the position; a negative result raises EStreamError.
  int64_t Seek(int64_t offset, TSeekOrigin origin);

  // Reads up to Count bytes from the position; returns how many were read.
  int64_t Read(void* buffer, int64_t count);
  // Writes Count bytes at the position, growing the stream as needed (a gap
  // between the old end and the position is zero-filled).
  int64_t Write(const void* buffer, int64_t count);

  const uint8_t* Memory() const noexcept { return FData.data(); }
  void Clear() noexcept;

  // Replaces the whole content by the file's, or raises EFOpenError /
  // EReadError and leaves the content as it was. The position becomes 0.
  // A file larger than MaxSize is refused before it is read. Stamp, where
  // given, receives the stamp of the file read.
  void LoadFromFile(const AnsiString& fileName, std::size_t maxSize = NoSizeLimit, TFileStamp* stamp = nullptr);
  // Replaces the file by the whole content, safely (see fileutil.h): on
  // failure (EFCreateError / EWriteError) the file on disk is unchanged.
  // The stamp of the file written.
  TFileStamp SaveToFile(const AnsiString& fileName) const;

private:
  TByteBuffer FData;
  int64_t FPosition = 0;
};
