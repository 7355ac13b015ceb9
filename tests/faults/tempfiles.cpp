/*
 * Walks a folder tree and collects the full paths of entries whose names carry the program's
 * temporary-file mark.
 */
#include "faults/tempfiles.h"

#include <filesystem>

#include "rtl/programname.h"

namespace faults {

std::vector<std::string> TempFilesIn(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  // A folder that cannot be opened yields the end iterator, so the result is empty.
  for (auto it = std::filesystem::recursive_directory_iterator(
           folder, std::filesystem::directory_options::skip_permission_denied, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (name.find("." + ProgramName().str() + "-tmp-") != std::string::npos) found.push_back(it->path().string());
  }
  return found;
}

}  // namespace faults
