#pragma once
// Internal to the file layer: the pace of a wait that tries again and again
// until its deadline, sleeping a short moment between tries (growing from
// 1 to 8 ms), so that a wait is quick without spinning.

#include <algorithm>
#include <chrono>
#include <thread>

namespace osfile {

class TRetryPace {
public:
  explicit TRetryPace(std::chrono::milliseconds wait) : FDeadline(std::chrono::steady_clock::now() + wait) {}

  bool Expired() const { return std::chrono::steady_clock::now() >= FDeadline; }
  // Sleeps before the next try; false, at once, when the deadline has come.
  bool Pause() {
    const auto now = std::chrono::steady_clock::now();
    if (now >= FDeadline) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(FPause, FDeadline - now));
    FPause = std::min(FPause * 2, std::chrono::milliseconds(8));
    return true;
  }

private:
  std::chrono::steady_clock::time_point FDeadline;
  std::chrono::milliseconds FPause{1};
};

}  // namespace osfile
