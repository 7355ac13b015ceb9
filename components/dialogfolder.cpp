/*
 * Remembers, for each window, the folder of a file in the registry store and reads it back.
 * Failures that arrive as Exception end here: reading then gives "", and storing is dropped.
 */
#include "components/dialogfolder.h"

#include "classes/registry.h"
#include "components/placement.h"
#include "rtl/pathsplit.h"

namespace {

AnsiString DialogKey(const AnsiString& unitName) { return PlacementKey(unitName) + "\\OpenDialog"; }

}  // namespace

AnsiString FolderOf(const AnsiString& fileName) {
  const TPathParts parts = SplitPath(fileName, TPathLimits::None);
  std::string folder = (parts.Drive + parts.Dir).str();
  // The length of a bare root, which keeps its separator: with drive "C:" it is 3, so "C:\" stays,
  // while "C:\data\" (8) becomes "C:\data".
  const std::size_t root = parts.Drive.Length() + 1;
  if (folder.size() > root && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return AnsiString(folder);
}

AnsiString RestoreDialogFolder(const AnsiString& unitName) {
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.SetAccess(KEY_ALL_ACCESS);
    if (!reg.OpenKey(DialogKey(unitName), false)) return "";
    const AnsiString folder = reg.ReadString("InitialDir");
    reg.CloseKey();
    return folder;
  } catch (const Exception&) {
    return "";
  }
}

void StoreDialogFolder(const AnsiString& unitName, const AnsiString& fileName) {
  const AnsiString folder = FolderOf(fileName);
  // A name without a folder leaves the stored one as it was.
  if (folder.IsEmpty()) return;
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.SetAccess(KEY_ALL_ACCESS);
    reg.OpenKey(DialogKey(unitName), true);
    reg.WriteString("InitialDir", folder);
    reg.CloseKey();
  } catch (const Exception&) {
    // The dialog then starts where it would without a remembered folder.
  }
}
