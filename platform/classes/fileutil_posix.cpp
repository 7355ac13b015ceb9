#include "classes/fileutil.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <type_traits>

#include "classes/posixfile_posix.h"
#include "rtl/sysutils.h"

namespace {

template <class Buffer>
void ReadInto(const AnsiString& path, Buffer& out, std::size_t maxSize, TFileRole role, TFileStamp* stamp) {
  posixfile::Fd file;
  struct stat st;
  if (const int code = posixfile::OpenForRead(path.str(), role, file, st)) throw FileOpenError(path, code);
  const TFileStamp taken = posixfile::StampOf(st);
  TByteBuffer data;
  if (const int code = posixfile::ReadAll(file.Get(), st, maxSize, data)) {
    if (code == EFBIG) throw EReadError(FileTooLargeText(path, maxSize), code, path);
    throw FileReadError(path, code);
  }
  if constexpr (std::is_same_v<Buffer, TByteBuffer>) {
    out.swap(data);
  } else {
    out.assign(data.begin(), data.end());
  }
  if (stamp) *stamp = taken;
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const AnsiString& path, std::size_t maxSize, TFileRole role) {
  std::vector<uint8_t> data;
  ReadInto(path, data, maxSize, role, nullptr);
  return data;
}

void ReadWholeFile(const AnsiString& path, TByteBuffer& buffer, std::size_t maxSize, TFileRole role,
                   TFileStamp* stamp) {
  ReadInto(path, buffer, maxSize, role, stamp);
}

struct TFileReader::Impl {
  AnsiString path;
  posixfile::Fd file;
  struct stat st;
  TFileStamp stamp;
};

TFileReader::TFileReader(const AnsiString& path, TFileRole role) : FImpl(std::make_unique<Impl>()) {
  FImpl->path = path;
  if (const int code = posixfile::OpenForRead(path.str(), role, FImpl->file, FImpl->st)) throw FileOpenError(path, code);
  FImpl->stamp = posixfile::StampOf(FImpl->st);
}

TFileReader::~TFileReader() = default;

const AnsiString& TFileReader::Path() const noexcept { return FImpl->path; }

const TFileStamp& TFileReader::Stamp() const noexcept { return FImpl->stamp; }

std::size_t TFileReader::Read(void* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(FImpl->file.Get(), data, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw FileReadError(FImpl->path, errno);
  }
}

void TFileReader::Rewind() {
  if (::lseek(FImpl->file.Get(), 0, SEEK_SET) != 0) throw FileReadError(FImpl->path, errno);
}

TNameHolds TFileReader::WhatIsAt(const AnsiString& path, TFileRole role) const {
  struct stat st;
  const int found = role == TFileRole::UserFile ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (found != 0) return TNameHolds::Nothing;
  const TFileStamp& source = Stamp();
  const bool same = static_cast<uint64_t>(st.st_dev) == source.Volume && static_cast<uint64_t>(st.st_ino) == source.Index;
  return same ? TNameHolds::SameFile : TNameHolds::OtherFile;
}

int NameTakenCode() noexcept { return EEXIST; }

struct TSafeFileWriter::Impl {
  AnsiString shownPath;  // as the caller named it, for messages
  posixfile::TReplacement replacement;

  void Open(const AnsiString& path, TFileRole role, const std::optional<posixfile::TFileIdentity>& identity) {
    shownPath = path;
    if (const int code = replacement.Open(path.str(), role, identity)) throw FileCreateError(path, code);
  }
  void Check(int code) const {
    if (code) throw FileWriteError(shownPath, code);
  }
};

TSafeFileWriter::TSafeFileWriter(const AnsiString& path, TFileRole role, std::optional<unsigned> mode)
    : FImpl(std::make_unique<Impl>()) {
  std::optional<posixfile::TFileIdentity> identity;
  if (mode) identity = posixfile::TFileIdentity{static_cast<mode_t>(*mode & 07777), ::geteuid(), ::getegid()};
  FImpl->Open(path, role, identity);
}

TSafeFileWriter::TSafeFileWriter(const AnsiString& path, TFileRole role, const TFileReader& source)
    : FImpl(std::make_unique<Impl>()) {
  // A file of ours takes after the file it copies (without its set-id
  // bits); a user's file keeps its own identity, and a new one is the user's.
  const struct stat& st = source.FImpl->st;
  std::optional<posixfile::TFileIdentity> identity;
  struct stat existing;
  if (role == TFileRole::OwnFile)
    identity = posixfile::TFileIdentity{static_cast<mode_t>(st.st_mode & 0777), st.st_uid, st.st_gid};
  else if (::stat(path.c_str(), &existing) != 0)
    identity = posixfile::TFileIdentity{static_cast<mode_t>(st.st_mode & 0777), ::geteuid(), ::getegid()};
  FImpl->Open(path, role, identity);
}

TSafeFileWriter::~TSafeFileWriter() = default;

bool TSafeFileWriter::InPlace() const noexcept { return FImpl->replacement.InPlace(); }

const TFileStamp& TSafeFileWriter::Stamp() const noexcept { return FImpl->replacement.Stamp(); }

void TSafeFileWriter::Reserve(std::size_t size) { FImpl->Check(FImpl->replacement.Reserve(size)); }

void TSafeFileWriter::Write(const void* data, std::size_t size) { FImpl->Check(FImpl->replacement.Write(data, size)); }

void TSafeFileWriter::CopyFrom(TFileReader& source) {
  bool readFailed = false;
  if (const int code = FImpl->replacement.WriteFrom(source.FImpl->file.Get(), readFailed)) {
    if (readFailed) throw FileReadError(source.Path(), code);
    FImpl->Check(code);
  }
}

void TSafeFileWriter::Flush() { FImpl->Check(FImpl->replacement.Flush()); }

void TSafeFileWriter::Commit() { FImpl->Check(FImpl->replacement.Commit()); }

bool TSafeFileWriter::CommitNew() {
  const int code = FImpl->replacement.Commit(true);
  // The name is already taken, which is an answer and not an error; the destructor then removes
  // the temporary file.
  if (code == EEXIST) return false;
  FImpl->Check(code);
  return true;
}

AnsiString ProgramStateFolder() { return AnsiString(posixfile::StateFolder()); }

void MakePrivateFolder(const AnsiString& folder) {
  std::string refused;
  const int code = posixfile::MakePrivateFolder(folder.str(), true, &refused);
  if (code == ErrorNotPrivate) {
    // The folder that others could change, which may lie above this one.
    throw EFCreateError("フォルダ \"" + AnsiString(refused) + "\" は使いません。" + SysErrorMessage(code), code,
                        AnsiString(refused));
  }
  if (code) throw FileCreateError(folder, code);
}

std::vector<TFolderEntry> ListFolder(const AnsiString& folder, std::size_t maxEntries) {
  std::vector<TFolderEntry> entries;
  const int code = posixfile::ListFolder(folder.str(), maxEntries, entries);
  // A missing folder counts as an empty one.
  if (code != 0 && code != ENOENT) throw FileOpenError(folder, code);
  return entries;
}

bool RemoveEmptyFolder(const AnsiString& folder) noexcept { return posixfile::RemoveFolder(folder.str()) == 0; }

bool FileExists(const AnsiString& path) noexcept { return posixfile::IsRegularFile(path.str()); }

AnsiString CanonicalPath(const AnsiString& path) { return AnsiString(posixfile::CanonicalPath(path.str())); }

// With the signal ignored, a write past the file size limit fails with EFBIG instead of ending the
// process.
void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }
