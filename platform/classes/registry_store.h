#pragma once
// Internal to platform/classes: the store beneath TRegistry. Each platform
// has one implementation file: registry_posix.cpp keeps a text file,
// registry_win32.cpp calls the system registry.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "classes/registry.h"

namespace regstore {

enum class TDataType { Unknown, String, DWord };

struct TValue {
  TDataType Type = TDataType::Unknown;
  std::string Text;    // for String
  uint32_t DWord = 0;  // for DWord
};

using TKeyPtr = std::unique_ptr<TKeyHandle, TKeyHandleDeleter>;

// Each call may wait for another process that holds the store, taking the
// time from Wait; a store still held when Wait is spent counts as one that
// cannot be read or written.

// Opens the key; Path is already checked: components of 1 to 255 bytes
// without control characters, joined by single backslashes ("" is the root
// itself). Returns nullptr when the key does not exist and CanCreate is
// false, or when it cannot be created or opened with that access.
TKeyPtr Open(TRootKey root, const std::string& path, uint32_t access, bool canCreate, TWaitBudget& wait);

// The value, or nullopt when it is missing or cannot be read.
std::optional<TValue> Read(TKeyHandle& key, const std::string& name, TWaitBudget& wait);

// Stores the value (creating or replacing it). Raises ERegistryException
// naming the value and the reason when it cannot be stored.
void Write(TKeyHandle& key, const std::string& name, const TValue& value, TWaitBudget& wait);

}  // namespace regstore
