// Holds the lock of a save as the Windows build's writers take it, until
// its standard input ends: the test under Wine uses it to show that a
// native writer waits for it.
//
//   holdlock.exe FILE     prints "held" once it holds the lock, "busy" or
//                         "unavailable" (exit code 1) when it cannot

#include <cstdio>

#include "rtl/cmdline.h"
#include "savecore/savelock.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = CommandLineArguments(argc, argv);
  if (args.size() != 1) {
    std::fputs("usage: holdlock.exe FILE\n", stderr);
    return 2;
  }
  TSaveLock lock;
  switch (lock.Acquire(AnsiString(args[0]), std::chrono::milliseconds(0))) {
    case TSaveLock::TResult::Held: break;
    case TSaveLock::TResult::Busy: std::puts("busy"); return 1;
    default: std::printf("unavailable %d\n", lock.ErrorCode()); return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}
