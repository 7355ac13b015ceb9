// The hand-over channel on Windows: a message-only window of the running
// copy, of a class named after the marker. The later start finds it, lets it
// come to the front, and sends the path's bytes in WM_COPYDATA; the window's
// answer says whether it took them. Window messages do not cross into
// another user's session.

#include <windows.h>

#include <chrono>

#include "rtl/programname.h"
#include "rtl/unicode.h"
#include "sys/handover.h"

namespace {

// Marks our own WM_COPYDATA among any others the window might get.
constexpr ULONG_PTR kHandOverTag = 0x53454846;

std::wstring ClassName(const char* name) {
  return Utf8ToWide(ProgramName()) + L".HandOver." + Utf8ToWide(name ? name : "");
}

class Win32Channel : public sys::HandOverChannel {
public:
  Win32Channel(std::wstring className, Received received)
      : FClass(std::move(className)), FReceived(std::move(received)) {}
  ~Win32Channel() override {
    if (FWindow) ::DestroyWindow(FWindow);
    ::UnregisterClassW(FClass.c_str(), ::GetModuleHandleW(nullptr));
  }

  bool Open() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpfnWndProc = &Win32Channel::Proc;
    wc.lpszClassName = FClass.c_str();
    if (!::RegisterClassExW(&wc)) return false;
    FWindow = ::CreateWindowExW(0, FClass.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (!FWindow) return false;
    ::SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
  }

  int Descriptor() const override { return -1; }
  void Serve() override {}

private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_COPYDATA) return ::DefWindowProcW(hwnd, msg, wp, lp);
    auto* self = reinterpret_cast<Win32Channel*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    if (!self || !data || data->dwData != kHandOverTag || (!data->lpData && data->cbData)) return FALSE;
    const std::string path = data->cbData ? std::string(static_cast<const char*>(data->lpData), data->cbData) : std::string();
    if (!sys::HandablePath(path)) return FALSE;
    self->FReceived(path);
    return TRUE;
  }

  std::wstring FClass;
  Received FReceived;
  HWND FWindow = nullptr;
};

// The later start's side of HandOverPath.
bool SendPath(const char* name, const std::string& path, DWORD waitMs) {
  if (!sys::HandablePath(path)) return false;
  const std::wstring className = ClassName(name);
  const auto findBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  HWND target = nullptr;
  while (!(target = ::FindWindowExW(HWND_MESSAGE, nullptr, className.c_str(), nullptr))) {
    if (std::chrono::steady_clock::now() >= findBy) return false;
    ::Sleep(50);
  }
  // The running copy is to come to the front; only the program the user is
  // working in may let it.
  DWORD pid = 0;
  ::GetWindowThreadProcessId(target, &pid);
  if (pid) ::AllowSetForegroundWindow(pid);
  COPYDATASTRUCT data{kHandOverTag, static_cast<DWORD>(path.size()), const_cast<char*>(path.data())};
  DWORD_PTR answer = FALSE;
  if (!::SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG | SMTO_BLOCK,
                             waitMs, &answer))
    return false;
  return answer == TRUE;
}

}  // namespace

namespace sys {

// Window messages need no serving: a sender waits in SendMessageTimeout,
// never inside this program's loop.
std::unique_ptr<HandOverChannel> OpenHandOverChannel(const char* name, HandOverChannel::Received received,
                                                     const HandOverServing&) {
  auto channel = std::make_unique<Win32Channel>(ClassName(name), std::move(received));
  if (!channel->Open()) return nullptr;
  return channel;
}

bool HandOverPath(const char* name, const std::string& path, DWORD waitMs) { return SendPath(name, path, waitMs); }

}  // namespace sys
