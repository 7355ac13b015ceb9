#pragma once
// Internal to platform/sys on POSIX: the private folder of this user that
// holds the single-instance markers and the hand-over channel beside them.

#include <optional>
#include <string>

namespace sys {

// $XDG_RUNTIME_DIR/<program name>, or where that is unusable a private
// folder <program name>-<uid> under $TMPDIR (default /tmp); created 0700 if
// missing (see rtl/programname.h). A folder that is not ours alone (another
// owner, open to others, a link), or one in a folder that others could
// rename it out of, is refused: nullopt, errno ErrorNotPrivate, and Refused
// (where given) names it. Any other failure leaves errno set.
std::optional<std::string> RunDirectory(std::string* refused = nullptr);

// The file for Name in that folder, with Extension (".lock"); characters
// that could leave the folder are replaced.
std::optional<std::string> RunFilePath(const char* name, const char* extension, std::string* refused = nullptr);

}  // namespace sys
