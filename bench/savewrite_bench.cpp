// A write of the save with all its guarantees, and a show of it, against a
// floor made by hand: a whole `savetool set` (a process that reads the file,
// changes a value and writes it), the editor's write (a process that loads
// the image, waits as a player would, then writes one changed field through
// TSaveTransaction) and a whole `savetool show`, each against a process that
// does the same I/O with plain system calls: for the writes the backup copied
// to a temporary file, flushed and renamed over the old one, the save
// likewise, then the history copy from the backup; for the show a plain read
// of the file into a buffer of its size.
//
// Every run is a fresh process started after `sync` and a pause, as a
// player's or a script's run comes: what the runs before left to the disk is
// done with, and the system's memory is as such a process finds it (on
// Linux a fresh process pays for every page of a large buffer it fills,
// which a process that runs again at once partly does not). The sides take
// turns, round after round; the summary gives the medians of time and peak
// memory, the ratio of each side to its floor and its peak against the size
// of the file (targets: at most 1.3 both).
//
// With --baseline=BUILD_DIR the savetool and this benchmark of another build
// (an older commit, say) run as sides of their own in the same rounds, so
// that a change is measured before and after in one run.
//
// usage: savewrite_bench [--dir=FOLDER] [--rounds=N] [--sizes=BYTES,...] [--pause=SECONDS]
//                        [--baseline=BUILD_DIR]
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
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "rtl/programname.h"
#include "savecore/savetransaction.h"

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
  int rounds = 5;
  std::vector<std::size_t> sizes = {9840, std::size_t{256} << 20};
  double pauseSeconds = 3;
  std::optional<fs::path> baseline;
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

// What the runs before left to the disk (their writes, the blocks their
// removed files gave back) is done with, and the system has had a moment.
void Settle(double pauseSeconds) {
  ::sync();
  std::this_thread::sleep_for(std::chrono::duration<double>(pauseSeconds));
  ::sync();
}

// --- the floor: the same I/O by hand ------------------------------------

// A file's content as a minimal program holds it: a buffer of the file's
// size from the heap, not zeroed, filled by read().
struct TFileBytes {
  std::unique_ptr<uint8_t[]> data;
  std::size_t size = 0;
};

bool ReadFile(const std::string& path, TFileBytes& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  out.size = static_cast<std::size_t>(st.st_size);
  out.data = std::make_unique_for_overwrite<uint8_t[]>(out.size);
  std::size_t got = 0;
  while (got < out.size) {
    const ssize_t n = ::read(fd, out.data.get() + got, out.size - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return got == out.size;
}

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
bool FloorWrite(const std::string& save, const TFileBytes& image, const std::string& historyDir, int round) {
  const std::string backup = save + ".BAK";
  if (!CopyFile(save, backup)) return false;
  if (!Replace(save, [&](int fd) { return WriteAll(fd, image.data.get(), image.size); })) return false;
  const std::string copy = historyDir + "/" + std::to_string(round) + ".dat";
  if (!CopyFile(backup, copy)) return false;
  ::unlink((historyDir + "/" + std::to_string(round - 1) + ".dat").c_str());
  return true;
}

// --- the processes of the sides, started by the rounds ------------------

// The floor of `savetool set`: read, change the byte, write.
int FloorSetMain(const std::string& save, const std::string& historyDir, int round) {
  TFileBytes image;
  if (!ReadFile(save, image) || image.size <= static_cast<std::size_t>(AttOffset)) return 1;
  image.data[AttOffset] = static_cast<uint8_t>(ValueOf(round));
  return FloorWrite(save, image, historyDir, round) ? 0 : 1;
}

// The floor of `savetool show`: the file read into memory, once.
int FloorReadMain(const std::string& file) {
  TFileBytes content;
  if (!ReadFile(file, content)) return 1;
  volatile uint8_t last = content.size ? content.data[content.size - 1] : 0;  // the content is used
  (void)last;
  return 0;
}

// Prints the milliseconds a part of the run took, for the round to read.
int ReportMillis(bool ok, Clock::time_point start) {
  std::printf("%.3f\n", std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  return ok ? 0 : 1;
}

// The editor's write: the image loaded as the editor loads a file, a pause
// as a player's edit takes, then one field changed and written through the
// transaction. Only the write is timed.
int EditorWriteMain(const std::string& save, int round, double pauseSeconds) {
  SetProgramName("saveedit");
  TComponent owner(nullptr);
  auto* image = new TQorFileDump(&owner);
  image->SetFileName(AnsiString(save));
  if (!image->LoadFile()) return 1;
  Settle(pauseSeconds);
  const auto start = Clock::now();
  image->WriteInt8(ValueOf(round), AttOffset);
  auto* write = new TSaveTransaction(&owner);
  write->SetImage(image);
  write->SetBackUp(new TQorBackUpFile(&owner));
  const bool ok = write->Write() == TSaveTransaction::TResult::Written && write->HistoryWarning().IsEmpty();
  if (!ok) std::fprintf(stderr, "editor's write: %s%s\n", write->ErrMsg().c_str(), write->HistoryWarning().c_str());
  return ReportMillis(ok, start);
}

// Its floor: the file read, the same pause, then the byte changed and
// written with the same guarantees.
int FloorEditorWriteMain(const std::string& save, const std::string& historyDir, int round, double pauseSeconds) {
  TFileBytes image;
  if (!ReadFile(save, image) || image.size <= static_cast<std::size_t>(AttOffset)) return 1;
  Settle(pauseSeconds);
  const auto start = Clock::now();
  image.data[AttOffset] = static_cast<uint8_t>(ValueOf(round));
  return ReportMillis(FloorWrite(save, image, historyDir, round), start);
}

// Starts Args (its output to a pipe) and waits for it. Its time is the
// milliseconds it printed where Timed (the editor's write and its floor
// time only the write), else the time from its start to its end; and its
// peak memory.
TRun Spawn(const std::vector<std::string>& args, bool timed = false) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const auto start = Clock::now();
  pid_t pid;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return {};
  }
  std::string printed;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
    if (timed) printed.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double, std::milli> took = Clock::now() - start;
  TRun r;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && (!timed || !printed.empty());
  r.ms = timed ? std::strtod(printed.c_str(), nullptr) : took.count();
  r.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return r;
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
    } else if (a.rfind("--pause=", 0) == 0) {
      s.pauseSeconds = std::stod(a.substr(8));
    } else if (a.rfind("--baseline=", 0) == 0) {
      s.baseline = fs::absolute(a.substr(11));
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
  if (s.rounds < 1 || s.sizes.empty() || s.pauseSeconds < 0) throw std::invalid_argument("bad --rounds, --sizes or --pause");
  for (const std::size_t size : s.sizes)
    if (size <= static_cast<std::size_t>(AttOffset) || size > (std::size_t{1} << 31) - 1)
      throw std::invalid_argument("a size must hold the changed field and fit the image");
  if (s.baseline)
    for (const char* program : {"cli/savetool", "bench/savewrite_bench"})
      if (::access((*s.baseline / program).c_str(), X_OK) != 0)
        throw std::invalid_argument("the baseline has no " + (*s.baseline / program).string());
  return s;
}

std::string SizeText(std::size_t size) {
  char text[32];
  if (size >= (std::size_t{1} << 20)) std::snprintf(text, sizeof text, "%zu MiB", size >> 20);
  else std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(size) / 1000.0);
  return text;
}

// One side of the rounds: what it runs, and which side is its floor.
struct TSide {
  std::string name;
  std::function<TRun()> run;
  int floor = -1;  // index of its floor; -1 for a floor
  std::vector<double> ms = {}, peak = {};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--floor-set") return FloorSetMain(argv[2], argv[3], std::atoi(argv[4]));
  if (argc == 3 && std::string(argv[1]) == "--floor-read") return FloorReadMain(argv[2]);
  if (argc == 5 && std::string(argv[1]) == "--editor-write")
    return EditorWriteMain(argv[2], std::atoi(argv[3]), std::atof(argv[4]));
  if (argc == 6 && std::string(argv[1]) == "--floor-editor-write")
    return FloorEditorWriteMain(argv[2], argv[3], std::atoi(argv[4]), std::atof(argv[5]));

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
  const std::string pause = std::to_string(settings.pauseSeconds);

  // The sides in the order they take their turns: each floor, then the
  // program's side (and the baseline's) measured against it, so that both
  // meet the system alike.
  struct TProgram {
    std::string label, savetool, bench;
  };
  std::vector<TProgram> programs = {{"", SAVETOOL_PATH, self}};
  if (settings.baseline)
    programs.push_back({" (baseline)", (*settings.baseline / "cli/savetool").string(),
                        (*settings.baseline / "bench/savewrite_bench").string()});
  std::vector<TSide> sides;
  const auto add = [&](const std::string& floorName, const std::function<TRun()>& floorRun, const std::string& name,
                       const std::function<TRun(const TProgram&)>& run) {
    const int floorAt = static_cast<int>(sides.size());
    sides.push_back({floorName, floorRun});
    for (const auto& program : programs)
      sides.push_back({name + program.label, [run, program] { return run(program); }, floorAt});
  };
  // Each write of our file changes its value; each floor's write names its
  // history copy by its number, dropping the one before.
  int ourWrites = 0, floorWrites = 0;
  add("floor of savetool set",
      [&] { return Spawn({self, "--floor-set", floor, floorHistory, std::to_string(++floorWrites)}); },
      "savetool set",
      [&](const TProgram& p) {
        return Spawn({p.savetool, "set", ours, "--slot", "1", "--char", "1", "--att", std::to_string(ValueOf(++ourWrites))});
      });
  add("floor of editor's write",
      [&] {
        return Spawn({self, "--floor-editor-write", floor, floorHistory, std::to_string(++floorWrites), pause}, true);
      },
      "editor's write",
      [&](const TProgram& p) {
        return Spawn({p.bench, "--editor-write", ours, std::to_string(++ourWrites), pause}, true);
      });
  add("plain read (floor of show)", [&] { return Spawn({self, "--floor-read", floor}); }, "savetool show",
      [&](const TProgram& p) { return Spawn({p.savetool, "show", ours}); });
  std::printf("each run a fresh process after sync and a pause of %.1f s%s\n", settings.pauseSeconds,
              settings.baseline ? (", baseline " + settings.baseline->string()).c_str() : "");

  bool met = true;
  std::printf("%-10s %-34s %10s %10s %10s %12s\n", "size", "side", "median ms", "min ms", "max ms", "peak MiB");
  for (const std::size_t size : settings.sizes) {
    {
      // Gone before the rounds: nothing of the bench's own memory is in them.
      const std::vector<uint8_t> content = Pattern(size);
      for (const auto& path : {ours, floor}) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || !WriteAll(fd, content.data(), content.size()) || ::close(fd) != 0) return 2;
      }
    }
    for (auto& side : sides) side.ms.clear(), side.peak.clear();
    // Round 0 warms every side up and is left out.
    for (int round = 0; round <= settings.rounds; ++round) {
      std::printf("%-10s round %-3d", SizeText(size).c_str(), round);
      for (std::size_t i = 0; i < sides.size(); ++i) {
        Settle(settings.pauseSeconds);
        const TRun run = sides[i].run();
        std::printf(" %s %.1f ms %.1f MiB;", sides[i].name.c_str(), run.ms, run.peakMiB);
        std::fflush(stdout);
        if (!run.ok) {
          std::fprintf(stderr, "\nsavewrite_bench: %s failed in round %d\n", sides[i].name.c_str(), round);
          return 1;
        }
        if (round == 0) continue;
        sides[i].ms.push_back(run.ms);
        sides[i].peak.push_back(run.peakMiB);
      }
      std::printf("%s\n", round == 0 ? " (warm-up, left out)" : "");
    }
    for (const auto& side : sides)
      std::printf("%-10s %-34s %10.1f %10.1f %10.1f %12.1f\n", SizeText(size).c_str(), side.name.c_str(),
                  Median(side.ms), *std::min_element(side.ms.begin(), side.ms.end()),
                  *std::max_element(side.ms.begin(), side.ms.end()), Median(side.peak));
    const double fileMiB = static_cast<double>(size) / (1 << 20);
    for (const auto& side : sides) {
      if (side.floor < 0) continue;
      const TSide& floorSide = sides[static_cast<std::size_t>(side.floor)];
      const double ratio = Median(side.ms) / Median(floorSide.ms);
      const double peak = Median(side.peak) / fileMiB;
      // A small file's peak is the process's own and says nothing of it.
      const bool peakCounts = size >= (std::size_t{64} << 20);
      const bool ok = ratio <= TargetRatio && (!peakCounts || peak <= TargetRatio);
      // A baseline is measured, not judged.
      const bool judged = side.name.find("(baseline)") == std::string::npos;
      if (judged) met = met && ok;
      std::printf("%-10s %-34s time %.2f of its floor, peak %s  (targets <= %.1f: %s)\n", SizeText(size).c_str(),
                  side.name.c_str(), ratio,
                  peakCounts ? (std::to_string(peak).substr(0, 4) + " of the file").c_str() : "not counted",
                  TargetRatio, !judged ? "baseline" : ok ? "met" : "MISSED");
    }
  }
  fs::remove_all(work);
  return met ? 0 : 3;
}
