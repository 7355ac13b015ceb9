#pragma once
// TRegistry: a wrapper over the system registry, opened on one key at a time
// under a root key. On Windows it is the system registry. Elsewhere it is one
// per-user text file in the registry export format (see registry_posix.cpp),
// with the same roots, key paths, value names and types. On Windows a key
// under HKEY_LOCAL_MACHINE that the user may not write is kept under the same
// path below HKEY_CURRENT_USER, and read from there first.
//
// Each write is in the store when the call returns; CloseKey only closes.
// Failures raise ERegistryException with a Japanese message. A store that
// another process keeps locked is waited for about a second in all over a
// wrapper's life; past that, opens and reads find nothing and writes raise.

#include <chrono>
#include <cstdint>
#include <memory>

#include "rtl/ansistring.h"
#include "rtl/sysutils.h"

// <windows.h> defines these names as macros; keep them out of the way while
// this header declares and uses them (they are put back at its end).
#pragma push_macro("HKEY_CURRENT_USER")
#pragma push_macro("HKEY_LOCAL_MACHINE")
#pragma push_macro("KEY_QUERY_VALUE")
#pragma push_macro("KEY_SET_VALUE")
#pragma push_macro("KEY_CREATE_SUB_KEY")
#pragma push_macro("KEY_READ")
#pragma push_macro("KEY_WRITE")
#pragma push_macro("KEY_ALL_ACCESS")
#undef HKEY_CURRENT_USER
#undef HKEY_LOCAL_MACHINE
#undef KEY_QUERY_VALUE
#undef KEY_SET_VALUE
#undef KEY_CREATE_SUB_KEY
#undef KEY_READ
#undef KEY_WRITE
#undef KEY_ALL_ACCESS

// A predefined root key, numbered as the Windows registry numbers it.
enum class TRootKey : uint32_t { CurrentUser = 0x80000001u, LocalMachine = 0x80000002u };
inline constexpr TRootKey HKEY_CURRENT_USER = TRootKey::CurrentUser;
inline constexpr TRootKey HKEY_LOCAL_MACHINE = TRootKey::LocalMachine;

// Access rights asked for when a key is opened (the Windows values).
inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;
inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

namespace regstore {
struct TKeyHandle;
struct TKeyHandleDeleter { void operator()(TKeyHandle* key) const noexcept; };
// What a wrapper may still spend waiting for the store; every wait is taken
// from it, so that a held store costs a pass one wait, not one per value.
struct TWaitBudget { std::chrono::steady_clock::duration Left = std::chrono::seconds(1); };
}  // namespace regstore

class TRegistry {
public:
  // Root HKEY_CURRENT_USER, full access, no key open.
  TRegistry();
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  TRootKey RootKey() const noexcept { return FRootKey; }
  // Closes the open key.
  void SetRootKey(TRootKey value);
  uint32_t Access() const noexcept { return FAccess; }
  void SetAccess(uint32_t value) noexcept { FAccess = value; }
  // Path of the open key below the root, without a leading backslash; "" when none is open.
  const AnsiString& CurrentPath() const noexcept { return FCurrentPath; }

  // Opens Key, with CanCreate creating it and any missing parents. A key
  // starting with a backslash is taken from the root, any other from the
  // open key. On success the open key is replaced; on failure (no such key,
  // a malformed path, a store that cannot be written) the result is false
  // and the open key stays.
  bool OpenKey(const AnsiString& key, bool canCreate);
  void CloseKey() noexcept;

  bool ValueExists(const AnsiString& name);
  // Raises ERegistryException when the value is missing or not a DWORD.
  int32_t ReadInteger(const AnsiString& name);
  // "" when the value is missing; raises when it is not a string.
  AnsiString ReadString(const AnsiString& name);
  // Raise ERegistryException when no key is open or the store refuses.
  void WriteInteger(const AnsiString& name, int32_t value);
  void WriteString(const AnsiString& name, const AnsiString& value);

private:
  TRootKey FRootKey = HKEY_CURRENT_USER;
  uint32_t FAccess = KEY_ALL_ACCESS;
  AnsiString FCurrentPath;
  std::unique_ptr<regstore::TKeyHandle, regstore::TKeyHandleDeleter> FCurrentKey;
  regstore::TWaitBudget FWait;
};

#pragma pop_macro("KEY_ALL_ACCESS")
#pragma pop_macro("KEY_WRITE")
#pragma pop_macro("KEY_READ")
#pragma pop_macro("KEY_CREATE_SUB_KEY")
#pragma pop_macro("KEY_SET_VALUE")
#pragma pop_macro("KEY_QUERY_VALUE")
#pragma pop_macro("HKEY_LOCAL_MACHINE")
#pragma pop_macro("HKEY_CURRENT_USER")
