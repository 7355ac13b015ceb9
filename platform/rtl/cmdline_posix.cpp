/*
 * Passes arguments and text through as the bytes they are, with no conversion; WriteStandardStream
 * goes to the descriptor directly, past any stdio buffer that WriteConsoleText fills.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "rtl/cmdline.h"

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

bool HasStandardStream(bool error) { return fcntl(error ? 2 : 1, F_GETFD) != -1; }

bool WriteStandardStream(bool error, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(error ? 2 : 1, text.data(), text.size());
    // A signal that interrupts write before any byte is taken is no failure, so the same text is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool WriteConsoleText(std::FILE* stream, std::string_view utf8) {
  return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}
