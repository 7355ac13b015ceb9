#include "classes/fileutil.h"

#include "classes/winfile_win32.h"
#include "rtl/sysutils.h"
#include "rtl/unicode.h"

namespace {

int Code(DWORD code) { return static_cast<int>(code); }

template <class Buffer>
void ReadInto(const AnsiString& path, Buffer& data) {
  if (path.IsEmpty()) throw EFOpenError(FileOpenErrorText(path, ERROR_FILE_NOT_FOUND));
  winfile::Handle file;
  if (const DWORD code = winfile::OpenForRead(Utf8ToWide(path), file)) throw EFOpenError(FileOpenErrorText(path, Code(code)));
  if (const DWORD code = winfile::ReadAll(file.Get(), data)) throw EReadError(FileReadErrorText(path, Code(code)));
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const AnsiString& path) {
  std::vector<uint8_t> data;
  ReadInto(path, data);
  return data;
}

void ReadWholeFile(const AnsiString& path, TByteBuffer& buffer) { ReadInto(path, buffer); }

struct TSafeFileWriter::Impl {
  AnsiString shownPath;  // as the caller named it, for messages
  winfile::SafeReplacer replacer;
};

// Windows has no permission bits to carry over: an existing file keeps its
// attributes and security through ReplaceFileW, so Mode is not used.
TSafeFileWriter::TSafeFileWriter(const AnsiString& path, std::optional<unsigned> /*mode*/)
    : FImpl(std::make_unique<Impl>()) {
  FImpl->shownPath = path;
  if (path.IsEmpty()) throw EFCreateError(FileCreateErrorText(path, ERROR_PATH_NOT_FOUND));
  if (const DWORD code = FImpl->replacer.Open(Utf8ToWide(path)))
    throw EFCreateError(FileCreateErrorText(path, Code(code)));
}

TSafeFileWriter::~TSafeFileWriter() = default;

bool TSafeFileWriter::InPlace() const noexcept { return FImpl->replacer.InPlace(); }

void TSafeFileWriter::Reserve(std::size_t size) {
  if (const DWORD code = FImpl->replacer.Reserve(size))
    throw EWriteError(FileWriteErrorText(FImpl->shownPath, Code(code)));
}

void TSafeFileWriter::Write(const void* data, std::size_t size) {
  if (const DWORD code = FImpl->replacer.Write(data, size))
    throw EWriteError(FileWriteErrorText(FImpl->shownPath, Code(code)));
}

void TSafeFileWriter::Commit() {
  const DWORD code = FImpl->replacer.Commit();
  if (code == ERROR_SUCCESS) return;
  AnsiString message = FileWriteErrorText(FImpl->shownPath, Code(code));
  if (!FImpl->replacer.Leftover().empty())
    message += "新しい内容は \"" + WideToUtf8(FImpl->replacer.Leftover()) + "\" に残っています。";
  throw EWriteError(message);
}

void SafeWriteFile(const AnsiString& path, const void* data, std::size_t size) {
  TSafeFileWriter writer(path);
  writer.Reserve(size);
  writer.Write(data, size);
  writer.Commit();
}
