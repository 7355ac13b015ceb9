// The file's changes on Linux: one inotify descriptor with one watch on the
// file's folder. The events name the entry they concern, so the reports of
// the folder's other files (a backup written beside the save, a temporary
// file of a careful writer) are told apart and dropped.

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "classes/filewatch.h"
#include "classes/path.h"
#include "classes/path_posix.h"
#include "rtl/sysutils.h"

namespace {

// What changes the file: its content, its times and mode (a touch), a name
// coming or going in the folder, and the folder itself going away.
constexpr uint32_t WatchedEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                   IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The folder's own end: removed, moved, its file system unmounted.
constexpr uint32_t FolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

}  // namespace

struct TFileChangeSource::Impl {
  AnsiString FileName;
  std::string Name;
  int Descriptor = -1;
  int Watch = -1;

  ~Impl() {
    if (Descriptor >= 0) ::close(Descriptor);
  }
};

TFileChangeSource::TFileChangeSource(const AnsiString& fileName) : FImpl(std::make_unique<Impl>()) {
  FImpl->FileName = CanonicalPath(fileName);
  const std::string path = FImpl->FileName.str();
  const std::string folder = osfile::DirName(path);
  FImpl->Name = osfile::BaseName(path);
  FImpl->Descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (FImpl->Descriptor >= 0) FImpl->Watch = ::inotify_add_watch(FImpl->Descriptor, folder.c_str(), WatchedEvents);
  if (FImpl->Watch < 0) {
    const int code = errno;
    throw EOSError("フォルダ \"" + AnsiString(folder) + "\" の変更を監視できません。" + SysErrorMessage(code));
  }
}

TFileChangeSource::~TFileChangeSource() = default;

const AnsiString& TFileChangeSource::FileName() const noexcept { return FImpl->FileName; }
int TFileChangeSource::Descriptor() const noexcept { return FImpl->Descriptor; }
void* TFileChangeSource::Handle() const noexcept { return nullptr; }
bool TFileChangeSource::Watching() const noexcept { return FImpl->Watch >= 0; }

bool TFileChangeSource::TakeChanges() {
  bool concerned = false;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = ::read(FImpl->Descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EAGAIN: nothing more waits
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        concerned = true;
      } else if (event->wd == FImpl->Watch && (event->mask & FolderGone)) {
        // A moved folder goes on reporting under its new name, which is no
        // longer where the file is looked for.
        concerned = true;
        if (!(event->mask & IN_IGNORED)) ::inotify_rm_watch(FImpl->Descriptor, FImpl->Watch);
        FImpl->Watch = -1;
      } else if (event->wd == FImpl->Watch && event->len > 0 && FImpl->Name == event->name) {
        concerned = true;
      }
    }
  }
  return concerned;
}
