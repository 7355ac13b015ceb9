#include "sys/rundir_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "rtl/programname.h"
#include "rtl/sysutils.h"
#include "sys/privatefolder_posix.h"
#include "sys/runfolder.h"

namespace sys {

namespace {

bool Absolute(const char* path) { return path && path[0] == '/'; }

// A directory owned by this user that nobody else may enter.
bool PrivateDirectory(const std::string& path) {
  struct stat st;
  // lstat does not follow a link, so a link at this path fails the directory test.
  if (lstat(path.c_str(), &st) != 0) return false;
  // Mode 0700 passes; 0750 leaves 050 under the mask and is refused.
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Creates Path (mode 0700) in Base unless it exists, then checks that it is
// private and that Base keeps others from renaming it away.
std::optional<std::string> MakePrivateDirectory(const std::string& base, const std::string& path,
                                                std::string* refused) {
  struct stat st;
  if (stat(base.c_str(), &st) != 0) return std::nullopt;
  if (OthersMayChange(st, false)) {
    if (refused) *refused = base;
    errno = ErrorNotPrivate;
    return std::nullopt;
  }
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  if (!PrivateDirectory(path)) {
    if (refused) *refused = path;
    errno = ErrorNotPrivate;
    return std::nullopt;
  }
  return path;
}

}  // namespace

std::optional<std::string> RunDirectory(std::string* refused) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (Absolute(runtime) && PrivateDirectory(runtime))
    if (auto dir = MakePrivateDirectory(runtime, std::string(runtime) + "/" + ProgramName().str(), nullptr)) return dir;
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = Absolute(tmp) ? tmp : "/tmp";
  return MakePrivateDirectory(base, base + "/" + ProgramName().str() + "-" + std::to_string(geteuid()), refused);
}

std::optional<std::string> RunFilePath(const char* name, const char* extension, std::string* refused) {
  if (!name || !*name) {
    errno = EINVAL;
    return std::nullopt;
  }
  auto dir = RunDirectory(refused);
  if (!dir) return std::nullopt;
  std::string file;
  for (const char* p = name; *p; ++p) {
    const char c = *p;
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || (c == '.' && p != name);
    file += plain ? c : '_';
  }
  return *dir + "/" + file + extension;
}

AnsiString RunFolderProblem() {
  std::string refused;
  if (RunDirectory(&refused)) return AnsiString();
  const int code = errno;
  const AnsiString reason = SysErrorMessage(code);
  if (refused.empty()) return "実行用のフォルダを使えません。" + reason;
  return "実行用のフォルダ \"" + AnsiString(refused) + "\" を使いません。" + reason;
}

}  // namespace sys
