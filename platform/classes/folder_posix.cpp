#include "classes/folder_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "classes/file_posix.h"
#include "classes/folder.h"
#include "classes/path_posix.h"
#include "rtl/sysutils.h"
#include "sys/privatefolder_posix.h"

namespace osfile {

namespace {

// Opens a folder itself, never a link to one.
int OpenFolder(const std::string& folder, THandle& out) {
  out.Reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (out.Valid()) return 0;
  const int code = errno;
  // A link at the end gives ELOOP, or ENOTDIR where O_DIRECTORY speaks first.
  struct stat st;
  if (code == ELOOP || (code == ENOTDIR && ::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode)))
    return ErrorSymbolicLink;
  return code;
}

// Each name in Folder, never through a link (VisitFolder): a link at Folder
// gives ErrorSymbolicLink, a missing folder ENOENT. Stops where Visit says
// so; what Visit raises goes on, the folder closed.
int VisitFolder(const std::string& folder, const std::function<bool(const TFolderEntry&)>& visit) {
  THandle d;
  if (const int code = OpenFolder(folder, d)) return code;
  DIR* listing = ::fdopendir(d.Get());
  if (!listing) return errno;
  const int dirFd = d.Release();
  const std::unique_ptr<DIR, int (*)(DIR*)> closer(listing, ::closedir);
  for (;;) {
    const dirent* entry = ::readdir(listing);
    if (!entry) return 0;
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    TFolderEntry e;
    e.Name = AnsiString(name);
    if (S_ISREG(st.st_mode)) {
      e.Kind = TFolderEntry::TKind::File;
      e.Size = static_cast<uint64_t>(st.st_size);
      e.Modified = TimeOf(st.st_mtim).Millis();
    } else if (S_ISDIR(st.st_mode)) {
      e.Kind = TFolderEntry::TKind::Folder;
    }
    if (!visit(e)) return 0;
  }
}

}  // namespace

int MakePrivateFolder(const std::string& folder, bool create, std::string* refused) {
  if (folder.empty()) return ENOENT;
  // None of the folders above, as they really are (links and ".."
  // resolved), may be one that another user could rename ours out of; and
  // nothing is made inside such a folder.
  const auto safe = [refused](const std::string& path) {
    const std::string real = RealPath(path);
    if (real.empty()) return errno;
    for (std::size_t slash = real.find('/', 1);; slash = real.find('/', slash + 1)) {
      const std::string above = real.substr(0, slash);
      struct stat st;
      if (::stat(above.c_str(), &st) != 0) return errno;
      if (sys::OthersMayChange(st, false)) {
        if (refused) *refused = above;
        return ErrorNotPrivate;
      }
      if (slash == std::string::npos) return 0;
    }
  };
  // The folders above it are made where missing.
  for (std::size_t slash = folder.find('/', 1); create && slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    const std::string above = folder.substr(0, slash);
    struct stat st;
    if (::stat(above.c_str(), &st) == 0) continue;
    if (const int code = safe(DirName(above))) return code;
    if (::mkdir(above.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  if (const int code = safe(DirName(folder))) return code;
  if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  // Checked and mended through a descriptor, so that a link put there
  // meanwhile is never followed.
  THandle d;
  if (const int code = OpenFolder(folder, d)) return code == ENOTDIR ? EEXIST : code;  // a file of that name
  struct stat st;
  if (::fstat(d.Get(), &st) != 0) return errno;
  // What others could have put into it already stays there: such a folder
  // is not made private after the fact but refused.
  if (sys::OthersMayChange(st, true)) {
    if (refused) *refused = folder;
    return ErrorNotPrivate;
  }
  if ((st.st_mode & 07777) != 0700 && ::fchmod(d.Get(), 0700) != 0) return errno;
  return 0;
}

}  // namespace osfile

void VisitFolder(const AnsiString& folder, const std::function<bool(const TFolderEntry&)>& visit) {
  const int code = osfile::VisitFolder(folder.str(), visit);
  if (code != 0 && code != ENOENT) throw FileOpenError(folder, code);
}

bool RemoveFile(const AnsiString& path) noexcept {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

bool RemoveEmptyFolder(const AnsiString& folder) noexcept { return ::rmdir(folder.c_str()) == 0; }

void MakePrivateFolder(const AnsiString& folder) {
  std::string refused;
  const int code = osfile::MakePrivateFolder(folder.str(), true, &refused);
  if (code == ErrorNotPrivate) {
    // The folder that others could change, which may lie above this one.
    throw EFCreateError("フォルダ \"" + AnsiString(refused) + "\" は使いません。" + SysErrorMessage(code), code,
                        AnsiString(refused));
  }
  if (code) throw FileCreateError(folder, code);
}
