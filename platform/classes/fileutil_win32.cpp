/*
 * Reads whole files or pieces of them and writes replacements, by wrapping the handle-level calls
 * of winfile in functions and classes that take UTF-8 paths. Paths become wide strings just before
 * the system is called, and a nonzero Windows code comes back as an exception that carries the
 * path. A writer is opened by its constructor, filled through Write or CopyFrom, and finished by
 * Commit or CommitNew. The free functions at the end deal with folders, path forms and large
 * buffers.
 */
#include "classes/fileutil.h"

#include <algorithm>

#include "classes/winfile_win32.h"
#include "rtl/sysutils.h"
#include "rtl/unicode.h"

namespace {

int Code(DWORD code) { return static_cast<int>(code); }

// Shared by both ReadWholeFile overloads, so that a vector and a TByteBuffer are filled under the
// same checks and raise the same errors.
template <class Buffer>
void ReadInto(const AnsiString& path, Buffer& data, std::size_t maxSize, TFileRole role, TFileStamp* stamp) {
  if (path.IsEmpty()) throw FileOpenError(path, ERROR_FILE_NOT_FOUND);
  winfile::Handle file;
  if (const DWORD code = winfile::OpenForRead(Utf8ToWide(path), role, file)) throw FileOpenError(path, Code(code));
  // Taken before the content is read, so a write that lands during the read leaves the file newer
  // than the stamp, not hidden behind it.
  const TFileStamp taken = winfile::StampOf(file.Get());
  if (const DWORD code = winfile::ReadAll(file.Get(), maxSize, data)) {
    // Only this failure has a text of its own, because the message has to state the limit that was
    // passed in.
    if (code == ERROR_FILE_TOO_LARGE) throw EReadError(FileTooLargeText(path, maxSize), Code(code), path);
    throw FileReadError(path, Code(code));
  }
  // Set only once the read has succeeded; after an exception the caller's stamp is as it was.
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

// The stamp describes the file as it was opened. Neither Read nor Rewind takes it again.
struct TFileReader::Impl {
  AnsiString path;
  winfile::Handle file;
  TFileStamp stamp;
};

TFileReader::TFileReader(const AnsiString& path, TFileRole role) : FImpl(std::make_unique<Impl>()) {
  FImpl->path = path;
  if (path.IsEmpty()) throw FileOpenError(path, ERROR_FILE_NOT_FOUND);
  // FImpl is already a complete member here, so throwing from the constructor still destroys the
  // Impl and the handle in it.
  if (const DWORD code = winfile::OpenForRead(Utf8ToWide(path), role, FImpl->file)) throw FileOpenError(path, Code(code));
  FImpl->stamp = winfile::StampOf(FImpl->file.Get());
}

TFileReader::~TFileReader() = default;

const AnsiString& TFileReader::Path() const noexcept { return FImpl->path; }

const TFileStamp& TFileReader::Stamp() const noexcept { return FImpl->stamp; }

std::size_t TFileReader::Read(void* data, std::size_t size) {
  DWORD got = 0;
  // ReadFile counts in a DWORD, so one call asks for at most 1 GiB: a size of 3 GiB may return 1
  // GiB. A caller that wants it all must go on until Read gives 0.
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
  if (!::ReadFile(FImpl->file.Get(), data, want, &got, nullptr)) {
    const DWORD code = ::GetLastError();
    // Some handles report the end as an error rather than as zero bytes; both reach the caller as
    // 0.
    if (code == ERROR_HANDLE_EOF) return 0;
    throw FileReadError(FImpl->path, Code(code));
  }
  return got;
}

void TFileReader::Rewind() {
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(FImpl->file.Get(), start, nullptr, FILE_BEGIN)) throw FileReadError(FImpl->path, Code(::GetLastError()));
}

TNameHolds TFileReader::WhatIsAt(const AnsiString& path, TFileRole) const {
  const std::wstring wide = Utf8ToWide(path);
  // Any failure to get the attributes counts as Nothing, whatever its code. Only a name that is
  // there gets compared with the open handle.
  if (path.IsEmpty() || ::GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return TNameHolds::Nothing;
  return winfile::SameFile(FImpl->file.Get(), wide) ? TNameHolds::SameFile : TNameHolds::OtherFile;
}

int NameTakenCode() noexcept { return ERROR_FILE_EXISTS; }

// Both constructors go through Open, and later failures go through Check, so messages name the
// path as it was passed in.
struct TSafeFileWriter::Impl {
  AnsiString shownPath;  // as the caller named it, for messages
  winfile::SafeReplacer replacer;

  void Open(const AnsiString& path, TFileRole role) {
    shownPath = path;
    // An empty path gives the path code here, while the readers above give ERROR_FILE_NOT_FOUND
    // for it.
    if (path.IsEmpty()) throw FileCreateError(path, ERROR_PATH_NOT_FOUND);
    if (const DWORD code = replacer.Open(Utf8ToWide(path), role)) throw FileCreateError(path, Code(code));
  }
  // Returns quietly on success, so a replacer call can be wrapped in it directly.
  void Check(DWORD code) const {
    if (code != ERROR_SUCCESS) throw FileWriteError(shownPath, Code(code));
  }
};

// Windows has no permission bits to carry over: an existing file keeps its
// attributes and security through ReplaceFileW, so neither Mode nor the
// source's identity is used.
TSafeFileWriter::TSafeFileWriter(const AnsiString& path, TFileRole role, std::optional<unsigned> /*mode*/)
    : FImpl(std::make_unique<Impl>()) {
  FImpl->Open(path, role);
}

TSafeFileWriter::TSafeFileWriter(const AnsiString& path, TFileRole role, const TFileReader& /*source*/)
    : FImpl(std::make_unique<Impl>()) {
  FImpl->Open(path, role);
}

TSafeFileWriter::~TSafeFileWriter() = default;

bool TSafeFileWriter::InPlace() const noexcept { return FImpl->replacer.InPlace(); }

const TFileStamp& TSafeFileWriter::Stamp() const noexcept { return FImpl->replacer.Stamp(); }

void TSafeFileWriter::Reserve(std::size_t size) { FImpl->Check(FImpl->replacer.Reserve(size)); }

void TSafeFileWriter::Write(const void* data, std::size_t size) { FImpl->Check(FImpl->replacer.Write(data, size)); }

void TSafeFileWriter::CopyFrom(TFileReader& source) {
  bool readFailed = false;
  // One code serves both sides of the copy; readFailed tells which one it belongs to, so that the
  // error names the source or the target.
  if (const DWORD code = FImpl->replacer.WriteFrom(source.FImpl->file.Get(), readFailed)) {
    if (readFailed) throw FileReadError(source.Path(), Code(code));
    FImpl->Check(code);
  }
}

void TSafeFileWriter::Flush() { FImpl->Check(FImpl->replacer.Flush()); }

void TSafeFileWriter::Commit() {
  const DWORD code = FImpl->replacer.Commit();
  if (code == ERROR_SUCCESS) return;
  AnsiString message = FileWriteErrorText(FImpl->shownPath, Code(code));
  // When the replacer reports a leftover file, the message says where the new content is. This is
  // why Commit builds its own exception instead of calling Check.
  if (!FImpl->replacer.Leftover().empty())
    message += "新しい内容は \"" + WideToUtf8(FImpl->replacer.Leftover()) + "\" に残っています。";
  throw EWriteError(message, Code(code), FImpl->shownPath);
}

bool TSafeFileWriter::CommitNew() {
  const DWORD code = FImpl->replacer.Commit(true);
  // A name already taken is an expected answer, not an error: the caller gets false and may try
  // another name. Other codes raise as usual.
  if (code == ERROR_FILE_EXISTS) return false;
  FImpl->Check(code);
  return true;
}

AnsiString ProgramStateFolder() { return WideToUtf8(winfile::StateFolder()); }

void MakePrivateFolder(const AnsiString& folder) {
  if (const DWORD code = winfile::MakePrivateFolder(Utf8ToWide(folder))) throw FileCreateError(folder, Code(code));
}

std::vector<TFolderEntry> ListFolder(const AnsiString& folder, std::size_t maxEntries) {
  std::vector<TFolderEntry> entries;
  const DWORD code = winfile::ListFolder(Utf8ToWide(folder), maxEntries, entries);
  // A missing folder is no error and gives the entries gathered so far.
  if (code != ERROR_SUCCESS && code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
    throw FileOpenError(folder, Code(code));
  return entries;
}

bool RemoveEmptyFolder(const AnsiString& folder) noexcept {
  try {
    // Converting the path allocates and may throw, which must not leave a noexcept function.
    return ::RemoveDirectoryW(Utf8ToWide(folder).c_str()) != FALSE;
  } catch (...) {
    return false;
  }
}

bool FileExists(const AnsiString& path) noexcept {
  try {
    const DWORD attributes = ::GetFileAttributesW(Utf8ToWide(path).c_str());
    // A folder has attributes too, so it has to be ruled out for the answer to mean a file.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  } catch (...) {
    return false;  // no memory for the wide path
  }
}

AnsiString CanonicalPath(const AnsiString& path) {
  const std::wstring wide = Utf8ToWide(path);
  // The first call gives the size with the terminator, the second the length without it: for
  // C:\a.txt 9, then 8. A second result of 9 or more means the buffer no longer suffices, and the
  // path is returned unchanged, as it is when either call gives 0.
  DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(n, L'\0');
  n = n ? ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr) : 0;
  if (n == 0 || n >= full.size()) return path;
  full.resize(n);
  // An existing file as the file system names it, links resolved.
  winfile::Handle file(::CreateFileW(full.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  // What cannot be opened, such as a file not yet created, keeps the absolute path with its links
  // unresolved.
  if (file.Valid()) {
    const std::wstring final = winfile::FinalPath(file.Get());
    if (!final.empty()) return WideToUtf8(final);
  }
  return WideToUtf8(full);
}

// Windows has no such signal: a full disk or quota arrives as an error.
void IgnoreFileSizeSignal() {}

// Raises std::bad_alloc rather than returning null. The memory must go back through
// FreeLargeBuffer, which needs no size here.
void* AllocateLargeBuffer(std::size_t size) { return ::operator new(size); }
void FreeLargeBuffer(void* p, std::size_t) noexcept { ::operator delete(p); }
