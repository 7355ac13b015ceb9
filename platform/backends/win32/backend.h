#pragma once
// The Win32 backend. Every control of the form layer becomes a real Windows
// control (or, for panels, pictures and paint boxes, a small window class of
// ours drawn with GDI). All controls of a form are children of the form's
// window, placed at their position summed up through their parents, so that
// the controls inside a tab control lie over it and share its client area.
//
// User actions go through userinput.h, so the order of focus, exit and click
// events is the same as on every other backend. Texts are UTF-8 inside and
// UTF-16 at every Win32 call.

#include <functional>
#include <map>
#include <unordered_map>

#include "backends/win32/fonts.h"
#include "backends/win32/winapi.h"
#include "forms/widgetset.h"

namespace win32 {

class TWinPeer;

class TWin32WidgetSet : public TWidgetSet {
public:
  TWin32WidgetSet();
  ~TWin32WidgetSet() override;

  std::unique_ptr<TControlPeer> NewPeer(TControl& control, const std::type_info& peerClass) const override;
  void ShowForm(TForm& form) override;
  void RunLoop() override;
  void RunModal(TForm& form) override;
  bool ExecuteOpenDialog(TOpenDialog& dialog, TForm* owner) override;
  // Centred over Owner's window, as the message boxes are.
  bool ShowHelp(TForm* owner, const AnsiString& helpFile, int context) override;
  void UpdateTimer(TTimer& timer) override;
  void RemoveTimer(TTimer& timer) override;
  int ScreenWidth() const override;
  int ScreenHeight() const override;
  // The primary monitor's DPI; a form takes its own monitor's (dpi.h).
  int PixelsPerInch() const override;
  // A message sent from another process (a hand-over) is handled inside
  // GetMessage, which returns only for a posted one.
  void WakeMainLoop() override { ::PostMessageW(FTimerWindow, WM_NULL, 0, 0); }
  // The main loop and the loop of a modal form wait on the handles as on
  // the messages (WaitForInput).
  void WatchHandle(void* handle, std::function<void()> ready) override;
  void UnwatchHandle(void* handle) override;

  TFontCache Fonts;
  std::unordered_map<HWND, TWinPeer*> Peers;
  TWinPeer* PeerOf(HWND hwnd) const {
    auto it = Peers.find(hwnd);
    return it == Peers.end() ? nullptr : it->second;
  }
  HWND FormWindow(const TForm* form) const;

  static LRESULT CALLBACK TimerProc(HWND, UINT, WPARAM, LPARAM);

protected:
  int DoMessageBox(TForm* owner, const AnsiString& text, const AnsiString& caption, unsigned flags) override;
  std::size_t DoAskQuestion(TForm* owner, const TQuestion& question) override;

private:
  // Waits until a message comes or a watched handle is signalled, and then
  // calls that handle's watcher.
  void WaitForInput();

  HWND FTimerWindow = nullptr;
  std::map<HANDLE, std::function<void()>> FWatchedHandles;
  std::map<UINT_PTR, TTimer*> FTimers;
  std::map<TTimer*, UINT_PTR> FTimerIds;
  UINT_PTR FNextTimerId = 1;
};

// The installed widget set, or null.
TWin32WidgetSet* Backend() noexcept;

}  // namespace win32
