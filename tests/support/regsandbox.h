#pragma once
// Windows only: a registry of its own for one test. While it lives, the
// process's HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER lead to two fresh keys
// (RegOverridePredefKey), so tests that store window placements run side by
// side in one Wine prefix without seeing each other's values; the keys are
// removed afterwards.

#include <memory>

namespace testsupport {

class RegistrySandbox {
public:
  RegistrySandbox();
  ~RegistrySandbox();
  RegistrySandbox(const RegistrySandbox&) = delete;
  RegistrySandbox& operator=(const RegistrySandbox&) = delete;

private:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

}  // namespace testsupport
