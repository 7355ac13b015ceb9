#pragma once
// What a save leaves behind in the folders of a fault test.

#include <string>
#include <vector>

namespace faults {

// The names in Folder and its subfolders that a save of this program uses
// for its temporary files.
std::vector<std::string> TempFilesIn(const std::string& folder);

}  // namespace faults
