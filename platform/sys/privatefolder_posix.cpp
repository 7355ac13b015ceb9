#include "sys/privatefolder_posix.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace sys {

namespace {

// Whether the group holds nobody but this user: a group of the user's own,
// as systems that give each user a group of their own make them.
bool GroupOfUserAlone(gid_t gid) {
  if (gid != ::getegid()) return false;
  struct passwd pw, *me = nullptr;
  char pwBuf[4096];
  if (::getpwuid_r(::geteuid(), &pw, pwBuf, sizeof pwBuf, &me) != 0 || !me) return false;
  struct group gr, *found = nullptr;
  std::vector<char> grBuf(65536);
  if (::getgrgid_r(gid, &gr, grBuf.data(), grBuf.size(), &found) != 0 || !found) return false;
  for (char** member = found->gr_mem; member && *member; ++member)
    if (std::strcmp(*member, me->pw_name) != 0) return false;
  return true;
}

}  // namespace

bool OthersMayChange(const struct stat& st, bool own) {
  const uid_t me = ::geteuid();
  if (st.st_uid != me && (own || st.st_uid != 0)) return true;
  // A folder above ours whose sticky bit keeps every user to their own
  // names (/tmp) may be open to all.
  if (!own && (st.st_mode & S_ISVTX)) return false;
  if (st.st_mode & S_IWOTH) return true;
  return (st.st_mode & S_IWGRP) && !GroupOfUserAlone(st.st_gid);
}

}  // namespace sys
