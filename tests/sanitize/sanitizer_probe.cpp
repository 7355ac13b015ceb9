// Makes the fault its argument names, one that a sanitizer must report:
// "overflow" (a heap buffer overflow), "undefined" (a signed overflow) or
// "leak". The sanitizer run starts it first, to see that reports end a
// program and reach the logs, and whether leak detection works here.

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Opaque to the optimiser, so that none of the faults is folded away.
volatile int Zero = 0;
char* volatile Kept = nullptr;

}  // namespace

int main(int argc, char** argv) {
  const char* fault = argc > 1 ? argv[1] : "";
  if (std::strcmp(fault, "overflow") == 0) {
    char* bytes = new char[8 + Zero];
    bytes[8 + Zero] = 1;
    std::printf("%d\n", bytes[Zero]);
    delete[] bytes;
    return 0;
  }
  if (std::strcmp(fault, "undefined") == 0) {
    const int big = INT_MAX - Zero;
    std::printf("%d\n", big + 1 + Zero);
    return 0;
  }
  if (std::strcmp(fault, "leak") == 0) {
    Kept = new char[64];
    Kept = nullptr;
    return 0;
  }
  std::fprintf(stderr, "usage: sanitizer_probe overflow|undefined|leak\n");
  return 2;
}
