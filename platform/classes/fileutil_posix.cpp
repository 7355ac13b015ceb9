#include "classes/fileutil.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <type_traits>

#include "classes/posixfile_posix.h"
#include "rtl/sysutils.h"

namespace {

template <class Buffer>
void ReadInto(const AnsiString& path, Buffer& out, std::size_t maxSize, TFileRole role) {
  posixfile::Fd file;
  struct stat st;
  if (const int code = posixfile::OpenForRead(path.str(), role, file, st)) throw FileOpenError(path, code);
  TByteBuffer data;
  if (const int code = posixfile::ReadAll(file.Get(), st, maxSize, data)) {
    if (code == EFBIG) throw EReadError(FileTooLargeText(path, maxSize), code);
    throw FileReadError(path, code);
  }
  if constexpr (std::is_same_v<Buffer, TByteBuffer>) {
    out.swap(data);
  } else {
    out.assign(data.begin(), data.end());
  }
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const AnsiString& path, std::size_t maxSize, TFileRole role) {
  std::vector<uint8_t> data;
  ReadInto(path, data, maxSize, role);
  return data;
}

void ReadWholeFile(const AnsiString& path, TByteBuffer& buffer, std::size_t maxSize, TFileRole role) {
  ReadInto(path, buffer, maxSize, role);
}

struct TSafeFileWriter::Impl {
  AnsiString shownPath;  // as the caller named it, for messages
  posixfile::TReplacement replacement;

  void Check(int code) const {
    if (code) throw FileWriteError(shownPath, code);
  }
};

TSafeFileWriter::TSafeFileWriter(const AnsiString& path, TFileRole role, std::optional<unsigned> mode)
    : FImpl(std::make_unique<Impl>()) {
  FImpl->shownPath = path;
  std::optional<posixfile::TFileIdentity> identity;
  if (mode) identity = posixfile::TFileIdentity{static_cast<mode_t>(*mode & 07777), ::geteuid(), ::getegid()};
  if (const int code = FImpl->replacement.Open(path.str(), role, identity)) throw FileCreateError(path, code);
}

TSafeFileWriter::~TSafeFileWriter() = default;

bool TSafeFileWriter::InPlace() const noexcept { return FImpl->replacement.InPlace(); }

void TSafeFileWriter::Reserve(std::size_t size) { FImpl->Check(FImpl->replacement.Reserve(size)); }

void TSafeFileWriter::Write(const void* data, std::size_t size) { FImpl->Check(FImpl->replacement.Write(data, size)); }

void TSafeFileWriter::Commit() { FImpl->Check(FImpl->replacement.Commit()); }

bool TSafeFileWriter::CommitNew() {
  const int code = FImpl->replacement.Commit(true);
  if (code == EEXIST) return false;
  FImpl->Check(code);
  return true;
}

void CopyFileSafely(const AnsiString& from, TFileRole fromRole, const AnsiString& to, TFileRole toRole,
                    bool failIfExists) {
  RaiseCopyFailure(from, to, posixfile::Copy(from.str(), fromRole, to.str(), toRole, failIfExists));
}

AnsiString ProgramStateFolder() { return AnsiString(posixfile::StateFolder()); }

void MakePrivateFolder(const AnsiString& folder) {
  if (const int code = posixfile::MakePrivateFolder(folder.str())) throw FileCreateError(folder, code);
}

std::vector<TFolderEntry> ListFolder(const AnsiString& folder, std::size_t maxEntries) {
  std::vector<TFolderEntry> entries;
  const int code = posixfile::ListFolder(folder.str(), maxEntries, entries);
  if (code != 0 && code != ENOENT) throw FileOpenError(folder, code);
  return entries;
}

bool RemoveEmptyFolder(const AnsiString& folder) noexcept { return posixfile::RemoveFolder(folder.str()) == 0; }

bool FileExists(const AnsiString& path) noexcept { return posixfile::IsRegularFile(path.str()); }

AnsiString CanonicalPath(const AnsiString& path) { return AnsiString(posixfile::CanonicalPath(path.str())); }

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }
