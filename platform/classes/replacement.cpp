#include "classes/replacement.h"

#include <new>

#include "rtl/sysutils.h"

namespace osfile {

bool LooksAsExpected(const AnsiString& path, TFileRole role, const std::function<bool(TFileReader&)>& stillExpected) {
  try {
    TFileReader displaced(path, role);
    return stillExpected(displaced);
  } catch (const Exception&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace osfile

TFileStamp SafeWriteFile(const AnsiString& path, const void* data, std::size_t size, TFileRole role) {
  TSafeFileWriter writer(path, role);
  writer.Reserve(size);
  writer.Write(data, size);
  writer.Commit();
  return writer.Stamp();
}

void CopyFileSafely(const AnsiString& from, TFileRole fromRole, const AnsiString& to, TFileRole toRole,
                    bool failIfExists) {
  TFileReader source(from, fromRole);
  switch (source.WhatIsAt(to, toRole)) {
    case TNameHolds::Nothing: break;
    // A user's file with other hard links is written where it is, so it
    // must not be the source itself.
    case TNameHolds::SameFile: throw FileCreateError(to, ErrorSameFile);
    case TNameHolds::OtherFile:
      if (failIfExists) throw FileCreateError(to, NameTakenCode());
      break;
  }
  TSafeFileWriter target(to, toRole, source);
  target.Reserve(static_cast<std::size_t>(source.Stamp().Size));
  target.CopyFrom(source);
  if (!failIfExists) {
    target.Commit();
  } else if (!target.CommitNew()) {
    throw FileCreateError(to, NameTakenCode());
  }
}
