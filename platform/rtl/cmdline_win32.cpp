/*
 * Bridges the program's UTF-8 text and the wide Windows console. Both writers test for a console
 * first: a console gets UTF-16 through WriteToConsole, while a file or pipe gets the bytes
 * unchanged. WriteStandardStream works on the process's handle, WriteConsoleText on the one
 * beneath a C stream.
 */
#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cerrno>

#include "rtl/cmdline.h"
#include "rtl/unicode.h"

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // Without the wide arguments the narrow argv is used as it stands, unconverted.
  if (!wide) return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(WideToUtf8(wide[i]).str());
  ::LocalFree(wide);
  return args;
}

namespace {

// Writes UTF-8 text to the console Handle as UTF-16, in pieces that never
// part a surrogate pair.
bool WriteToConsole(HANDLE handle, std::string_view utf8) {
  const std::wstring wide = Utf8ToWide(AnsiString(std::string(utf8)));
  constexpr std::size_t piece = 4096;
  for (std::size_t at = 0; at < wide.size();) {
    std::size_t count = std::min(piece, wide.size() - at);
    // A piece that would end in a high surrogate gives it up to the next piece, so 4096 units
    // become 4095. The test on count keeps at least one unit, so the loop moves on.
    if (count > 1 && at + count < wide.size() && wide[at + count - 1] >= 0xD800 && wide[at + count - 1] <= 0xDBFF)
      --count;
    DWORD written = 0;
    if (!::WriteConsoleW(handle, wide.data() + at, static_cast<DWORD>(count), &written, nullptr) || written == 0) {
      errno = EIO;
      return false;
    }
    // The console may take fewer units than offered; the next piece starts after those it took.
    at += written;
  }
  return true;
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

HANDLE StandardHandle(bool error) {
  const HANDLE h = ::GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  // A missing handle, an invalid one and one of unknown type all become nullptr, so callers need a
  // single test.
  return h == INVALID_HANDLE_VALUE || ::GetFileType(h) == FILE_TYPE_UNKNOWN ? nullptr : h;
}

}  // namespace

bool WriteConsoleText(std::FILE* stream, std::string_view utf8) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  if (!IsConsole(handle)) return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
  // Whatever the stream holds goes first.
  std::fflush(stream);
  return WriteToConsole(handle, utf8);
}

bool HasStandardStream(bool error) { return StandardHandle(error) != nullptr; }

bool WriteStandardStream(bool error, std::string_view text) {
  const HANDLE h = StandardHandle(error);
  if (!h) return false;
  if (IsConsole(h)) return WriteToConsole(h, text);
  while (!text.empty()) {
    DWORD written = 0;
    if (!::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) || written == 0) return false;
    text.remove_prefix(written);
  }
  return true;
}
