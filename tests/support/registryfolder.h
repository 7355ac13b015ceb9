#pragma once
// A registry file store in a fresh folder: XDG_STATE_HOME and HOME point
// into it, so no test touches the real home. On Windows it is a registry
// sandbox instead (support/regsandbox.h), without the file.

#include <string>

#if defined(_WIN32)
#include "support/regsandbox.h"

struct RegistryFolder {
  testsupport::RegistrySandbox sandbox;
};
#else
#include "rtl/programname.h"
#include "support/env.h"
#include "support/tempdir.h"

struct RegistryFolder {
  testsupport::TempDir dir;
  testsupport::ScopedEnv state{"XDG_STATE_HOME", dir.file("state").c_str()};
  testsupport::ScopedEnv home{"HOME", dir.file("home").c_str()};
  // The program's state folder, named after the test program.
  std::string folder = dir.file("state/" + ProgramName().str());
  std::string file = folder + "/registry.reg";

  std::string Text() const {
    const auto bytes = testsupport::ReadFile(file);
    return std::string(bytes.begin(), bytes.end());
  }
  void SetText(const std::string& text) const {
    std::filesystem::create_directories(folder);
    testsupport::WriteFile(file, testsupport::Bytes(text.begin(), text.end()));
  }
};
#endif
