// How long a save of the game's could land unseen and be written over by a
// write of ours: from the last look at the save to the rename that replaces
// it. The write's own calls, in the order the file layer makes them, on a
// save file's length:
//   - today, where the file system cannot swap two names (some network and
//     FUSE file systems): the look (open, fstat, close) just before the
//     rename;
//   - as the write went before, for reference: the check before the backup,
//     then the backup's copy, both flushes and the backup's rename, then the
//     save's rename.
// Where the names can be swapped in one step (ext4, XFS, Btrfs, tmpfs) no
// such instant remains for a save made by rename: the file swapped out is
// looked at after the swap.
//
//   lastlook_bench [--dir=FOLDER] [--rounds=N]
// Prints the median and the 99th percentile of each, and their ratio.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::perror(what);
  std::exit(1);
}

void WriteNew(const std::string& path, const std::vector<char>& data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Check(fd >= 0, path.c_str());
  Check(::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size()), "write");
  Check(::fsync(fd) == 0, "fsync");
  ::close(fd);
}

// The look: the save opened by its name and its stamp taken.
Clock::time_point Look(const std::string& save) {
  const int fd = ::open(save.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  Check(fd >= 0, save.c_str());
  struct stat st;
  Check(::fstat(fd, &st) == 0, "fstat");
  const Clock::time_point seen = Clock::now();
  ::close(fd);
  return seen;
}

double Micro(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct TFigures {
  double Median, P99;
};

TFigures Of(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = "/tmp";
  int rounds = 2000;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--dir=", 6) == 0) dir = argv[i] + 6;
    else if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::max(10, std::atoi(argv[i] + 9));
    else {
      std::fprintf(stderr, "usage: lastlook_bench [--dir=FOLDER] [--rounds=N]\n");
      return 2;
    }
  }
  const std::string save = dir + "/lastlook.dat", backup = dir + "/lastlook.BAK";
  const std::string saveTemp = dir + "/.lastlook.dat.tmp", backupTemp = dir + "/.lastlook.BAK.tmp";
  const std::vector<char> content(9840, 'x');
  WriteNew(save, content);
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Check(folder >= 0, dir.c_str());

  std::vector<double> now, before;
  for (int round = 0; round < rounds; ++round) {
    // Today: both new files complete, the look, the backup's rename, the
    // look once more just before the save's rename.
    WriteNew(saveTemp, content);
    WriteNew(backupTemp, content);
    Check(::rename(backupTemp.c_str(), backup.c_str()) == 0, "rename");
    const Clock::time_point seen = Look(save);
    Check(::rename(saveTemp.c_str(), save.c_str()) == 0, "rename");
    now.push_back(Micro(Clock::now() - seen));
    ::fsync(folder);

    // Before: the check, then the copies made and flushed, then the renames.
    const Clock::time_point checked = Look(save);
    WriteNew(backupTemp, content);
    WriteNew(saveTemp, content);
    Check(::rename(backupTemp.c_str(), backup.c_str()) == 0, "rename");
    ::fsync(folder);
    Check(::rename(saveTemp.c_str(), save.c_str()) == 0, "rename");
    before.push_back(Micro(Clock::now() - checked));
    ::fsync(folder);
  }
  ::close(folder);
  ::unlink(save.c_str());
  ::unlink(backup.c_str());

  const TFigures a = Of(now), b = Of(before);
  std::printf("instant from the last look to the rename, %d rounds in %s:\n", rounds, dir.c_str());
  std::printf("  look just before the rename    median %8.1f us   p99 %8.1f us\n", a.Median, a.P99);
  std::printf("  check before the copies (old)  median %8.1f us   p99 %8.1f us\n", b.Median, b.P99);
  std::printf("  ratio of the medians           %.4f\n", a.Median / b.Median);
  return 0;
}
