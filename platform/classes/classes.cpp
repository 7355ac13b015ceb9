/*
 * Keeps the ownership tree of components, the list of palette registrations and a byte stream in
 * memory. Ownership is held on both sides, in the owner's list and in the component's FOwner, and
 * InsertComponent and RemoveComponent change the two together. The stream's position may lie past
 * its end after a Seek; a Read there gives nothing, and a Write first grows the data through
 * SetSize.
 */
#include "classes/classes.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "classes/replacement.h"

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // The last entry is looked up anew each round, because every delete shortens the list and would
  // leave an iterator dangling.
  while (!FComponents.empty()) {
    TComponent* last = FComponents.back();
    delete last;  // its destructor removes it from FComponents
  }
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
  for (TComponent* c : FComponents)
    if (c->Name() == name) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  // Leaves the old owner first; in two lists at once it would be deleted twice.
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  FComponents.push_back(component);
  component->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find(FComponents.begin(), FComponents.end(), component);
  // A component that is not in this list keeps its FOwner, which may be another component.
  if (it != FComponents.end()) {
    FComponents.erase(it);
    component->FOwner = nullptr;
  }
}

static std::vector<TPaletteEntry>& Palette() {
  // Built on the first call, so registrations made while other units initialize their statics find
  // it ready.
  static std::vector<TPaletteEntry> entries;
  return entries;
}

void RegisterComponents(const AnsiString& page, const AnsiString& className) {
  Palette().push_back({page, className});
}

const std::vector<TPaletteEntry>& RegisteredComponents() { return Palette(); }

void TMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0) throw EStreamError("ストリームのサイズが無効です。");
  // Checked before the cast to size_t, which could cut the number short where size_t has 32 bits.
  if (static_cast<uint64_t>(newSize) > FData.max_size()) throw EOutOfMemory("メモリが不足しています。");
  const std::size_t oldSize = FData.size();
  try {
    FData.resize(static_cast<std::size_t>(newSize));
    if (FData.size() > oldSize) std::memset(FData.data() + oldSize, 0, FData.size() - oldSize);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("メモリが不足しています。");
  } catch (const std::length_error&) {
    throw EOutOfMemory("メモリが不足しています。");
  }
  FPosition = std::min(FPosition, newSize);
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  switch (origin) {
    case TSeekOrigin::soBeginning: base = 0; break;
    case TSeekOrigin::soCurrent: base = FPosition; break;
    case TSeekOrigin::soEnd: base = Size(); break;
  }
  const int64_t target = base + offset;
  if (target < 0) throw EStreamError("ストリームの位置が無効です。");
  // No upper limit: position 15 in a stream of 10 bytes is accepted, and the size stays 10.
  FPosition = target;
  return FPosition;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || FPosition >= Size()) return 0;
  const int64_t n = std::min(count, Size() - FPosition);
  std::memcpy(buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // With 10 bytes, position 15 and count 5, end is 20: SetSize clears bytes 10 to 19, and the copy
  // then fills 15 to 19.
  const int64_t end = FPosition + count;
  if (end > Size()) {
    const int64_t keep = FPosition;
    SetSize(end);
    FPosition = keep;
  }
  std::memcpy(FData.data() + FPosition, buffer, static_cast<std::size_t>(count));
  FPosition = end;
  return count;
}

void TMemoryStream::Clear() noexcept {
  FData.clear();
  FData.shrink_to_fit();
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const AnsiString& fileName, std::size_t maxSize, TFileStamp* stamp) {
  TByteBuffer data;
  ReadWholeFile(fileName, data, maxSize, TFileRole::UserFile, stamp);
  FData.swap(data);
  FPosition = 0;
}

TFileStamp TMemoryStream::SaveToFile(const AnsiString& fileName) const {
  return SafeWriteFile(fileName, FData.data(), FData.size());
}
