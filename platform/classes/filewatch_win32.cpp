// The file's changes on Windows: a read of the folder's changes
// (ReadDirectoryChangesW) kept pending on an event that the message loop
// waits on. The reports name the entry they concern, compared with the
// file's name without regard to case, as the file system compares them.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "classes/file_win32.h"
#include "classes/filewatch.h"
#include "classes/path.h"
#include "rtl/sysutils.h"
#include "rtl/unicode.h"

namespace {

constexpr DWORD WatchedChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                 FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                 FILE_NOTIFY_CHANGE_CREATION | FILE_NOTIFY_CHANGE_ATTRIBUTES;

bool SameName(const wchar_t* a, int aLength, const std::wstring& b) {
  return ::CompareStringOrdinal(a, aLength, b.c_str(), static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

struct TFileChangeSource::Impl {
  AnsiString FileName;
  std::wstring Folder;
  std::wstring Name;
  osfile::THandle Directory;
  HANDLE Event = nullptr;
  OVERLAPPED Pending{};
  bool Reading = false;
  // DWORD-aligned, as the reports are.
  std::vector<DWORD> Buffer = std::vector<DWORD>(16 * 1024);

  ~Impl() {
    if (Reading) {
      ::CancelIo(Directory.Get());
      DWORD ignored = 0;
      ::GetOverlappedResult(Directory.Get(), &Pending, &ignored, TRUE);
    }
    Directory.Close();
    if (Event) ::CloseHandle(Event);
  }

  // Asks for the next reports; false when the folder can no longer be read.
  bool Read() {
    ::ResetEvent(Event);
    Pending = OVERLAPPED{};
    Pending.hEvent = Event;
    Reading = ::ReadDirectoryChangesW(Directory.Get(), Buffer.data(), static_cast<DWORD>(Buffer.size() * sizeof(DWORD)),
                                      FALSE, WatchedChanges, nullptr, &Pending, nullptr) != 0;
    return Reading;
  }
};

TFileChangeSource::TFileChangeSource(const AnsiString& fileName) : FImpl(std::make_unique<Impl>()) {
  FImpl->FileName = CanonicalPath(fileName);
  const std::wstring path = Utf8ToWide(FImpl->FileName);
  const auto split = path.find_last_of(L"\\/");
  FImpl->Folder = split == std::wstring::npos ? std::wstring(L".") : path.substr(0, split + 1);
  FImpl->Name = split == std::wstring::npos ? path : path.substr(split + 1);
  FImpl->Event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Shared for deleting too, so that the folder can still be removed or
  // renamed while it is watched.
  FImpl->Directory.Reset(::CreateFileW(FImpl->Folder.c_str(), FILE_LIST_DIRECTORY, osfile::ShareAll, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
  if (!FImpl->Event || !FImpl->Directory.Valid() || !FImpl->Read()) {
    const DWORD code = ::GetLastError();
    throw EOSError("フォルダ \"" + WideToUtf8(FImpl->Folder) + "\" の変更を監視できません。" +
                   SysErrorMessage(static_cast<int>(code)));
  }
}

TFileChangeSource::~TFileChangeSource() = default;

const AnsiString& TFileChangeSource::FileName() const noexcept { return FImpl->FileName; }
int TFileChangeSource::Descriptor() const noexcept { return -1; }
void* TFileChangeSource::Handle() const noexcept { return FImpl->Event; }
bool TFileChangeSource::Watching() const noexcept { return FImpl->Reading; }

bool TFileChangeSource::TakeChanges() {
  if (!FImpl->Reading) return false;
  DWORD bytes = 0;
  if (!::GetOverlappedResult(FImpl->Directory.Get(), &FImpl->Pending, &bytes, FALSE)) {
    if (::GetLastError() == ERROR_IO_INCOMPLETE) return false;  // nothing yet
    // The folder went (removed, or its volume): no more reports come.
    FImpl->Reading = false;
    return true;
  }
  FImpl->Reading = false;
  // No bytes: more changed than the buffer could hold, names unknown.
  bool concerned = bytes == 0;
  const auto* base = reinterpret_cast<const uint8_t*>(FImpl->Buffer.data());
  for (DWORD at = 0; !concerned && bytes >= sizeof(FILE_NOTIFY_INFORMATION) && at < bytes;) {
    const auto* report = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(base + at);
    if (SameName(report->FileName, static_cast<int>(report->FileNameLength / sizeof(wchar_t)), FImpl->Name))
      concerned = true;
    if (report->NextEntryOffset == 0) break;
    at += report->NextEntryOffset;
  }
  if (!FImpl->Read()) concerned = true;
  return concerned;
}
