/*
 * Gives one test its own registry by creating two keys under a randomly numbered path and pointing
 * the machine and user roots at them. The constructor creates both keys before it overrides either
 * root. The destructor lifts the overrides first, so that its deletes reach the real user root,
 * where the keys were made.
 */
#include "support/regsandbox.h"

#include <windows.h>

#include <random>
#include <stdexcept>
#include <string>

namespace testsupport {

namespace {

// The cast through LONG sign-extends the value: in a 64-bit process 0x80000001 becomes
// 0xFFFFFFFF80000001, the form the system's predefined handles have.
HKEY Predefined(uint32_t value) {
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(value)));
}
const HKEY kCurrentUser = Predefined(0x80000001u);
const HKEY kLocalMachine = Predefined(0x80000002u);

HKEY CreateKey(const std::wstring& path) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(kCurrentUser, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    throw std::runtime_error("cannot create the test registry");
  return key;
}

}  // namespace

struct RegistrySandbox::Impl {
  std::wstring path = L"Software\\saveedit-tests\\" + std::to_wstring(std::random_device{}());
  HKEY machine = nullptr;
  HKEY user = nullptr;
};

RegistrySandbox::RegistrySandbox() : FImpl(std::make_unique<Impl>()) {
  FImpl->machine = CreateKey(FImpl->path + L"\\machine");
  FImpl->user = CreateKey(FImpl->path + L"\\user");
  if (::RegOverridePredefKey(kLocalMachine, FImpl->machine) != ERROR_SUCCESS ||
      ::RegOverridePredefKey(kCurrentUser, FImpl->user) != ERROR_SUCCESS)
    throw std::runtime_error("cannot redirect the registry");
}

RegistrySandbox::~RegistrySandbox() {
  ::RegOverridePredefKey(kCurrentUser, nullptr);
  ::RegOverridePredefKey(kLocalMachine, nullptr);
  ::RegCloseKey(FImpl->machine);
  ::RegCloseKey(FImpl->user);
  ::RegDeleteTreeW(kCurrentUser, FImpl->path.c_str());
  ::RegDeleteKeyW(kCurrentUser, FImpl->path.c_str());
}

}  // namespace testsupport
