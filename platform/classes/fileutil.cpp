/*
 * Runs a file replacement as one reserve, write and commit sequence, and turns a failed copy's
 * stage and code into the matching exception.
 */
#include "classes/fileutil.h"

#include "rtl/sysutils.h"

void SafeWriteFile(const AnsiString& path, const void* data, std::size_t size, TFileRole role) {
  TSafeFileWriter writer(path, role);
  writer.Reserve(size);
  writer.Write(data, size);
  writer.Commit();
}

void RaiseCopyFailure(const AnsiString& from, const AnsiString& to, const TCopyResult& result) {
  if (result.Code == 0) return;
  switch (result.Stage) {
    case TCopyStage::OpenSource: throw FileOpenError(from, result.Code);
    case TCopyStage::ReadSource: throw FileReadError(from, result.Code);
    case TCopyStage::CreateTarget: throw FileCreateError(to, result.Code);
    // Leaves the switch for the final throw, which also covers a stage outside the enumerators.
    case TCopyStage::WriteTarget: break;
  }
  throw FileWriteError(to, result.Code);
}
