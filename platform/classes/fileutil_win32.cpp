#include "classes/fileutil.h"

#include "classes/winfile_win32.h"
#include "rtl/sysutils.h"
#include "rtl/unicode.h"

namespace {

int Code(DWORD code) { return static_cast<int>(code); }

template <class Buffer>
void ReadInto(const AnsiString& path, Buffer& data, std::size_t maxSize, TFileRole role) {
  if (path.IsEmpty()) throw FileOpenError(path, ERROR_FILE_NOT_FOUND);
  winfile::Handle file;
  if (const DWORD code = winfile::OpenForRead(Utf8ToWide(path), role, file)) throw FileOpenError(path, Code(code));
  if (const DWORD code = winfile::ReadAll(file.Get(), maxSize, data)) {
    if (code == ERROR_FILE_TOO_LARGE) throw EReadError(FileTooLargeText(path, maxSize), Code(code));
    throw FileReadError(path, Code(code));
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
  winfile::SafeReplacer replacer;
};

// Windows has no permission bits to carry over: an existing file keeps its
// attributes and security through ReplaceFileW, so Mode is not used.
TSafeFileWriter::TSafeFileWriter(const AnsiString& path, TFileRole role, std::optional<unsigned> /*mode*/)
    : FImpl(std::make_unique<Impl>()) {
  FImpl->shownPath = path;
  if (path.IsEmpty()) throw FileCreateError(path, ERROR_PATH_NOT_FOUND);
  if (const DWORD code = FImpl->replacer.Open(Utf8ToWide(path), role)) throw FileCreateError(path, Code(code));
}

TSafeFileWriter::~TSafeFileWriter() = default;

bool TSafeFileWriter::InPlace() const noexcept { return FImpl->replacer.InPlace(); }

void TSafeFileWriter::Reserve(std::size_t size) {
  if (const DWORD code = FImpl->replacer.Reserve(size)) throw FileWriteError(FImpl->shownPath, Code(code));
}

void TSafeFileWriter::Write(const void* data, std::size_t size) {
  if (const DWORD code = FImpl->replacer.Write(data, size)) throw FileWriteError(FImpl->shownPath, Code(code));
}

void TSafeFileWriter::Commit() {
  const DWORD code = FImpl->replacer.Commit();
  if (code == ERROR_SUCCESS) return;
  AnsiString message = FileWriteErrorText(FImpl->shownPath, Code(code));
  if (!FImpl->replacer.Leftover().empty())
    message += "新しい内容は \"" + WideToUtf8(FImpl->replacer.Leftover()) + "\" に残っています。";
  throw EWriteError(message, Code(code));
}

bool TSafeFileWriter::CommitNew() {
  const DWORD code = FImpl->replacer.Commit(true);
  if (code == ERROR_FILE_EXISTS) return false;
  if (code != ERROR_SUCCESS) throw FileWriteError(FImpl->shownPath, Code(code));
  return true;
}

void CopyFileSafely(const AnsiString& from, TFileRole fromRole, const AnsiString& to, TFileRole toRole,
                    bool failIfExists) {
  if (from.IsEmpty()) throw FileOpenError(from, ERROR_FILE_NOT_FOUND);
  if (to.IsEmpty()) throw FileCreateError(to, ERROR_PATH_NOT_FOUND);
  RaiseCopyFailure(from, to, winfile::Copy(Utf8ToWide(from), fromRole, Utf8ToWide(to), toRole, failIfExists));
}

AnsiString ProgramStateFolder() { return WideToUtf8(winfile::StateFolder()); }

void MakePrivateFolder(const AnsiString& folder) {
  if (const DWORD code = winfile::MakePrivateFolder(Utf8ToWide(folder))) throw FileCreateError(folder, Code(code));
}

std::vector<TFolderEntry> ListFolder(const AnsiString& folder, std::size_t maxEntries) {
  std::vector<TFolderEntry> entries;
  const DWORD code = winfile::ListFolder(Utf8ToWide(folder), maxEntries, entries);
  if (code != ERROR_SUCCESS && code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
    throw FileOpenError(folder, Code(code));
  return entries;
}

bool RemoveEmptyFolder(const AnsiString& folder) noexcept {
  try {
    return ::RemoveDirectoryW(Utf8ToWide(folder).c_str()) != FALSE;
  } catch (...) {
    return false;
  }
}

bool FileExists(const AnsiString& path) noexcept {
  try {
    const DWORD attributes = ::GetFileAttributesW(Utf8ToWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  } catch (...) {
    return false;  // no memory for the wide path
  }
}

AnsiString CanonicalPath(const AnsiString& path) {
  const std::wstring wide = Utf8ToWide(path);
  DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(n, L'\0');
  n = n ? ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr) : 0;
  if (n == 0 || n >= full.size()) return path;
  full.resize(n);
  // An existing file as the file system names it, links resolved.
  winfile::Handle file(::CreateFileW(full.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (file.Valid()) {
    const std::wstring final = winfile::FinalPath(file.Get());
    if (!final.empty()) return WideToUtf8(final);
  }
  return WideToUtf8(full);
}

// Windows has no such signal: a full disk or quota arrives as an error.
void IgnoreFileSizeSignal() {}

void* AllocateLargeBuffer(std::size_t size) { return ::operator new(size); }
void FreeLargeBuffer(void* p, std::size_t) noexcept { ::operator delete(p); }
