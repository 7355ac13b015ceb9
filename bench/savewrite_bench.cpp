// A write of the save with all its guarantees, against a floor made by hand
// with the same ones: a whole `savetool set` (a process that reads the
// file, changes a value and writes it) and the editor's write (an image
// loaded before, one field changed, written through TSaveTransaction), each
// against a process that does the same with plain system calls: the backup
// copied to a temporary file, flushed and renamed over the old one, the
// save likewise, then the history copy from the backup.
//
// Each side runs in a process of its own, so that its peak memory is its
// own; the sides take turns, round after round, and the summary gives the
// medians of time and peak memory, the ratio of each side to its floor and
// its peak against the size of the file (targets: at most 1.3 both).
//
// usage: savewrite_bench [--dir=FOLDER] [--rounds=N] [--sizes=BYTES,...]
//
// FOLDER (default: the current one) should lie on the disk to be measured.
// The exit status is 3 when a target is missed.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "components/savetransaction.h"
#include "rtl/programname.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double TargetRatio = 1.3;
constexpr int32_t AttOffset = 172;  // Att of slot 1, first character

// The value the write of run N puts at AttOffset: never the one before it,
// so that every write changes the file.
int ValueOf(int n) { return 20 + n % 4; }

struct TSettings {
  fs::path dir = ".";
  int rounds = 7;
  std::vector<std::size_t> sizes = {9840, std::size_t{256} << 20};
};

// What one run of a side took.
struct TRun {
  double ms = 0;
  double peakMiB = 0;
  bool ok = false;
};

std::vector<uint8_t> Pattern(std::size_t size) {
  std::vector<uint8_t> data(size);
  uint64_t x = 0x9E3779B97F4A7C15u;
  for (std::size_t i = 0; i < size; ++i) {
    if (i % 8 == 0) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
    }
    data[i] = static_cast<uint8_t>(x >> (8 * (i % 8)));
  }
  return data;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// --- the floor: the same guarantees by hand -----------------------------

void SyncFolder(const std::string& path) {
  const int d = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  if (d >= 0) {
    ::fsync(d);
    ::close(d);
  }
}

// A new file beside To with the content Fill writes, flushed, renamed over To.
template <class Fill>
bool Replace(const std::string& to, Fill fill) {
  const std::string temp = to + ".floor-tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = fill(fd) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !ok || ::rename(temp.c_str(), to.c_str()) != 0) return false;
  SyncFolder(to);
  return true;
}

bool CopyFile(const std::string& from, const std::string& to) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  const bool ok = Replace(to, [&](int fd) {
    for (;;) {
      const ssize_t n = ::copy_file_range(source, nullptr, fd, nullptr, std::size_t{1} << 30, 0);
      if (n == 0) return true;
      if (n < 0) return false;
    }
  });
  ::close(source);
  return ok;
}

// Backup, save, history copy; the history keeps the newest copy only, as
// the history's bounds keep one of a save this large.
bool FloorWrite(const std::string& save, const std::vector<uint8_t>& image, const std::string& historyDir, int round) {
  const std::string backup = save + ".BAK";
  if (!CopyFile(save, backup)) return false;
  if (!Replace(save, [&](int fd) { return WriteAll(fd, image.data(), image.size()); })) return false;
  const std::string copy = historyDir + "/" + std::to_string(round) + ".dat";
  if (!CopyFile(backup, copy)) return false;
  ::unlink((historyDir + "/" + std::to_string(round - 1) + ".dat").c_str());
  return true;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) throw std::runtime_error("cannot read " + path);
  std::vector<uint8_t> data(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  data.resize(got);
  return data;
}

// --- the sides ---------------------------------------------------------

// Runs Body in a child process; its time (written back through a pipe, or
// the child's whole life when Body gives none) and its peak memory.
template <class Body>
TRun InChild(Body body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    double ms = -1;
    const bool ok = body(ms);
    if (!WriteAll(pipeFds[1], &ms, sizeof ms)) ::_exit(2);
    ::_exit(ok ? 0 : 1);
  }
  ::close(pipeFds[1]);
  double reported = -1;
  const bool got = ::read(pipeFds[0], &reported, sizeof reported) == static_cast<ssize_t>(sizeof reported);
  ::close(pipeFds[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double, std::milli> life = Clock::now() - start;
  TRun r;
  r.ok = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  r.ms = reported >= 0 ? reported : life.count();
  r.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return r;
}

// A whole `savetool set`: a process started, the file read, a value changed
// and written. Its peak is the savetool process's.
TRun SavetoolSet(const std::string& savetool, const std::string& save, int round) {
  std::vector<std::string> args = {savetool, "set", save, "--slot", "1", "--char", "1", "--att",
                                   std::to_string(ValueOf(round))};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double, std::milli> took = Clock::now() - start;
  return {took.count(), static_cast<double>(usage.ru_maxrss) / 1024.0, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// Its floor: a process started (this program once more), the file read,
// the byte changed and written with the same guarantees.
TRun FloorSet(const std::string& self, const std::string& save, const std::string& historyDir, int round) {
  std::vector<std::string> args = {self, "--floor-set", save, historyDir, std::to_string(round)};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double, std::milli> took = Clock::now() - start;
  return {took.count(), static_cast<double>(usage.ru_maxrss) / 1024.0, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

int FloorSetMain(const std::string& save, const std::string& historyDir, int round) {
  std::vector<uint8_t> image = ReadFile(save);
  image[AttOffset] = static_cast<uint8_t>(ValueOf(round));
  return FloorWrite(save, image, historyDir, round) ? 0 : 1;
}

// The editor's write: the image loaded before the clock starts, one field
// changed, written through the transaction.
TRun EditorWrite(const std::string& save, int round) {
  return InChild([&](double& ms) {
    SetProgramName("saveedit");
    TComponent owner(nullptr);
    auto* image = new TQorFileDump(&owner);
    image->SetFileName(AnsiString(save));
    if (!image->LoadFile()) return false;
    const auto start = Clock::now();
    image->WriteInt8(ValueOf(round), AttOffset);
    auto* write = new TSaveTransaction(&owner);
    write->SetImage(image);
    write->SetBackUp(new TQorBackUpFile(&owner));
    const bool ok = write->Write() == TSaveTransaction::TResult::Written && write->HistoryWarning().IsEmpty();
    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!ok) std::fprintf(stderr, "editor's write: %s%s\n", write->ErrMsg().c_str(), write->HistoryWarning().c_str());
    return ok;
  });
}

TRun FloorEditorWrite(const std::string& save, const std::string& historyDir, int round) {
  return InChild([&](double& ms) {
    std::vector<uint8_t> image = ReadFile(save);
    const auto start = Clock::now();
    image[AttOffset] = static_cast<uint8_t>(ValueOf(round));
    const bool ok = FloorWrite(save, image, historyDir, round);
    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return ok;
  });
}

// Before each run: what the run before left to the disk (its writes, the
// blocks its removed files gave back) is done with, so that no side pays
// for another.
void Settle() {
  ::sync();
  ::usleep(300000);
  ::sync();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

TSettings ParseSettings(int argc, char** argv) {
  TSettings s;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--dir=", 0) == 0) {
      s.dir = a.substr(6);
    } else if (a.rfind("--rounds=", 0) == 0) {
      s.rounds = std::stoi(a.substr(9));
    } else if (a.rfind("--sizes=", 0) == 0) {
      s.sizes.clear();
      for (std::size_t at = 8; at < a.size();) {
        const std::size_t comma = std::min(a.find(',', at), a.size());
        s.sizes.push_back(std::stoul(a.substr(at, comma - at)));
        at = comma + 1;
      }
    } else {
      throw std::invalid_argument("unknown argument " + a);
    }
  }
  if (s.rounds < 1 || s.sizes.empty()) throw std::invalid_argument("bad --rounds or --sizes");
  for (const std::size_t size : s.sizes)
    if (size <= static_cast<std::size_t>(AttOffset) || size > (std::size_t{1} << 31) - 1)
      throw std::invalid_argument("a size must hold the changed field and fit the image");
  return s;
}

std::string SizeText(std::size_t size) {
  char text[32];
  if (size >= (std::size_t{1} << 20)) std::snprintf(text, sizeof text, "%zu MiB", size >> 20);
  else std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(size) / 1000.0);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--floor-set") return FloorSetMain(argv[2], argv[3], std::atoi(argv[4]));

  TSettings settings;
  try {
    settings = ParseSettings(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "savewrite_bench: %s\n", e.what());
    return 2;
  }
  const std::string self = fs::canonical("/proc/self/exe").string();
  const fs::path work = fs::absolute(settings.dir) / "savewrite-bench.tmp";
  fs::remove_all(work);
  fs::create_directories(work / "floor-history");
  fs::create_directories(work / "run");
  fs::permissions(work / "run", fs::perms::owner_all);
  // Our sides keep their history and their lock in the bench's folder.
  ::setenv("XDG_STATE_HOME", (work / "state").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (work / "run").c_str(), 1);
  const std::string ours = (work / "savedata.dat").string(), floor = (work / "floor.dat").string();
  const std::string floorHistory = (work / "floor-history").string();

  bool met = true;
  std::printf("%-10s %-22s %10s %10s %10s %12s\n", "size", "side", "median ms", "min ms", "max ms", "peak MiB");
  for (const std::size_t size : settings.sizes) {
    {
      // Gone before the rounds: a child would count its pages as its own.
      const std::vector<uint8_t> content = Pattern(size);
      for (const auto& path : {ours, floor}) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || !WriteAll(fd, content.data(), content.size()) || ::close(fd) != 0) return 2;
      }
    }
    struct TSide {
      const char* name;
      std::vector<double> ms = {}, peak = {};
    };
    TSide sides[4] = {{"savetool set"}, {"floor of savetool set"}, {"editor's write"}, {"floor of editor's write"}};
    // Round 0 warms every side up and is left out.
    for (int round = 0; round <= settings.rounds; ++round) {
      const int n = round * 4;
      const TRun runs[4] = {
          (Settle(), SavetoolSet(SAVETOOL_PATH, ours, n)),
          (Settle(), FloorSet(self, floor, floorHistory, n + 1)),
          (Settle(), EditorWrite(ours, n + 2)),
          (Settle(), FloorEditorWrite(floor, floorHistory, n + 3)),
      };
      std::printf("%-10s round %-3d", SizeText(size).c_str(), round);
      for (int i = 0; i < 4; ++i) std::printf(" %s %.1f ms %.1f MiB;", sides[i].name, runs[i].ms, runs[i].peakMiB);
      std::printf("%s\n", round == 0 ? " (warm-up, left out)" : "");
      for (int i = 0; i < 4; ++i) {
        if (!runs[i].ok) {
          std::fprintf(stderr, "savewrite_bench: %s failed in round %d\n", sides[i].name, round);
          return 1;
        }
        if (round == 0) continue;
        sides[i].ms.push_back(runs[i].ms);
        sides[i].peak.push_back(runs[i].peakMiB);
      }
    }
    for (const auto& side : sides)
      std::printf("%-10s %-22s %10.1f %10.1f %10.1f %12.1f\n", SizeText(size).c_str(), side.name, Median(side.ms),
                  *std::min_element(side.ms.begin(), side.ms.end()), *std::max_element(side.ms.begin(), side.ms.end()),
                  Median(side.peak));
    const double fileMiB = static_cast<double>(size) / (1 << 20);
    for (int i = 0; i < 4; i += 2) {
      const double ratio = Median(sides[i].ms) / Median(sides[i + 1].ms);
      const double peak = Median(sides[i].peak) / fileMiB;
      // A small file's peak is the process's own and says nothing of it.
      const bool peakCounts = size >= (std::size_t{64} << 20);
      const bool ok = ratio <= TargetRatio && (!peakCounts || peak <= TargetRatio);
      met = met && ok;
      std::printf("%-10s %-22s time %.2f of its floor, peak %s  (targets <= %.1f: %s)\n", SizeText(size).c_str(),
                  sides[i].name, ratio,
                  peakCounts ? (std::to_string(peak).substr(0, 4) + " of the file").c_str() : "not counted",
                  TargetRatio, ok ? "met" : "MISSED");
    }
  }
  fs::remove_all(work);
  return met ? 0 : 3;
}
