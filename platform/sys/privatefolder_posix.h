#pragma once
// Internal to the platform layer on POSIX systems: the rule by which a
// folder of the program's own is private, shared by the run folder
// (rundir_posix.h) and the file layer's private folders
// (classes/folder_posix.h).

#include <sys/stat.h>

namespace sys {

// Whether users other than this one (and root) could change what a folder
// of that status holds, by the rule ssh and tmux apply to their folders: an
// owner other than the user, or write permission for others or for a group
// that is not the user's alone. Own: the folder is one of the program's own,
// which must belong to the user; a folder above it may belong to root, and
// one whose sticky bit keeps every user to their own names (/tmp) may be
// open to all.
bool OthersMayChange(const struct stat& st, bool own);

}  // namespace sys
