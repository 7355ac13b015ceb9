/*
 * Turns the codes returned by the platform's TReplacement into exceptions, and builds whole-file
 * writing and copying on top. A writer opens its replacement in the constructor, takes content
 * through Write or CopyFrom, and puts it in place with one of the three commits. Errors name the
 * path as the caller gave it, while the replacement may work on a resolved one. Leaving early by
 * an exception destroys the replacement, whose destructor does the cleanup.
 */
#include "classes/replacement.h"

#include <new>

#include "rtl/sysutils.h"

// The system's side: a TReplacement with the same public members on both.
#ifdef _WIN32
#include "classes/replacement_win32.h"
#else
#include "classes/replacement_posix.h"
#endif

namespace osfile {

// An Exception or bad_alloc thrown by stillExpected itself also counts as "not expected", so the
// caller's code after this call can still put the displaced file back. Other exception types pass
// through.
bool LooksAsExpected(const AnsiString& path, TFileRole role, const TDisplacedCheck& stillExpected) {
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

struct TSafeFileWriter::Impl {
  explicit Impl(const AnsiString& path) : shownPath(path) {}

  AnsiString shownPath;  // as the caller named it, for messages
  osfile::TReplacement replacement;

  // Each takes the code of a call of the system's side.
  void Opened(auto code) const {
    if (code) throw FileCreateError(shownPath, osfile::Code(code));
  }
  void Check(auto code) const {
    if (code) throw FileWriteError(shownPath, osfile::Code(code));
  }
};

TSafeFileWriter::TSafeFileWriter(const AnsiString& path, TFileRole role, std::optional<unsigned> mode)
    : FImpl(std::make_unique<Impl>(path)) {
  // When this throws, the writer's own destructor does not run, but FImpl is already built and is
  // destroyed as a member, so a half-opened replacement is still cleaned up.
  FImpl->Opened(FImpl->replacement.Open(path, role, mode));
}

TSafeFileWriter::TSafeFileWriter(const AnsiString& path, TFileRole role, const TFileReader& source)
    : FImpl(std::make_unique<Impl>(path)) {
  FImpl->Opened(FImpl->replacement.Open(path, role, *source.FImpl));
}

TSafeFileWriter::~TSafeFileWriter() = default;

bool TSafeFileWriter::InPlace() const noexcept { return FImpl->replacement.InPlace(); }

const TFileStamp& TSafeFileWriter::Stamp() const noexcept { return FImpl->replacement.Stamp(); }

void TSafeFileWriter::Reserve(std::size_t size) { FImpl->Check(FImpl->replacement.Reserve(size)); }

void TSafeFileWriter::Write(const void* data, std::size_t size) { FImpl->Check(FImpl->replacement.Write(data, size)); }

void TSafeFileWriter::CopyFrom(TFileReader& source) {
  bool readFailed = false;
  if (const auto code = FImpl->replacement.WriteFrom(source.FImpl->file.Get(), readFailed)) {
    // The code alone does not tell which side failed; readFailed decides whether the source's path
    // or the target's is blamed.
    if (readFailed) throw FileReadError(source.Path(), osfile::Code(code));
    FImpl->Check(code);
  }
}

void TSafeFileWriter::Flush() { FImpl->Check(FImpl->replacement.Flush()); }

void TSafeFileWriter::Commit() {
  const auto code = FImpl->replacement.Commit();
  if (!code) return;
  // Does not go through Check, because the message may have to say where the new content was left.
  AnsiString message = FileWriteErrorText(FImpl->shownPath, osfile::Code(code));
  if (const AnsiString leftover = FImpl->replacement.Leftover(); !leftover.IsEmpty())
    message += "新しい内容は \"" + leftover + "\" に残っています。";
  throw EWriteError(message, osfile::Code(code), FImpl->shownPath);
}

bool TSafeFileWriter::CommitIf(const std::function<bool(TFileReader&)>& stillExpected) {
  bool refused = false;
  FImpl->Check(FImpl->replacement.CommitChecked(stillExpected, refused));
  return !refused;
}

bool TSafeFileWriter::CommitNew() {
  const auto code = FImpl->replacement.Commit(true);
  // Tested before Check, so that a taken name becomes a false result and other failures still
  // raise.
  if (osfile::Code(code) == NameTakenCode()) return false;
  FImpl->Check(code);
  return true;
}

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
  // The size is the one in the source's stamp, whereas CopyFrom reads to the end, so the
  // reservation does not limit what is copied.
  target.Reserve(static_cast<std::size_t>(source.Stamp().Size));
  target.CopyFrom(source);
  if (!failIfExists) {
    // Something may have appeared at the target since WhatIsAt looked, so CommitNew tests the name
    // again as it places the file.
    target.Commit();
  } else if (!target.CommitNew()) {
    throw FileCreateError(to, NameTakenCode());
  }
}
