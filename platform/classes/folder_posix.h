#pragma once
// Internal to the platform layer on POSIX systems: the system's side of
// folders (folder.h). A folder is opened itself, never through a link, and
// its names are looked at as they are, links not followed.
//
// Each call gives an error code (0 when it worked): an errno value or one of
// the file layer's own codes of rtl/sysutils.h.

#include <string>

namespace osfile {

// Creates a folder of the user's own (MakePrivateFolder): the folder or one
// above it that others could change (sys/privatefolder_posix.h) gives
// ErrorNotPrivate. Without Create only an existing folder is checked (and
// made 0700); a missing one gives ENOENT. Refused, where given, names the
// folder that others could change.
int MakePrivateFolder(const std::string& folder, bool create = true, std::string* refused = nullptr);

}  // namespace osfile
