// Loading and saving a large file through TQorFileDump, against `cp` of the
// same file followed by `sync` of the copy; and the load alone against
// `cat FILE > /dev/null`. The sides take turns, round after round, in one
// process; the summary gives the median of each and the two ratios (the
// target is for the first).
//
// usage: filedump_bench [--dir=FOLDER] [--size-mib=N] [--rounds=N] [benchmark flags]
//
// FOLDER (default: the current one) should lie on the disk that is to be
// measured: a RAM-backed /tmp makes both sides look free.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "classes/fileutil.h"
#include "savecore/qorfileio.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double TargetRatio = 1.3;
constexpr const char* DumpName = "TQorFileDump load+save";
constexpr const char* CopyName = "cp + sync";
constexpr const char* LoadName = "TQorFileDump load";
constexpr const char* CatName = "cat, output dropped";

struct Settings {
  fs::path dir = ".";
  long sizeMiB = 256;
  int rounds = 7;
};

struct Files {
  std::string source, dumpCopy, cpCopy;
};

// Runs a program and waits for it; false when it could not start or failed.
// With Quiet its standard output goes to /dev/null.
bool Run(std::vector<std::string> args, bool quiet = false) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {}
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<uint8_t> Pattern(std::size_t size) {
  std::vector<uint8_t> data(size);
  uint64_t x = 0x9E3779B97F4A7C15u;
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    x ^= x << 13; x ^= x >> 7; x ^= x << 17;
    std::copy_n(reinterpret_cast<const uint8_t*>(&x), 8, data.data() + i);
  }
  return data;
}

Files Prepare(const Settings& s) {
  const fs::path dir = s.dir / "filedump-bench.tmp";
  fs::create_directories(dir);
  Files f{(dir / "source.dat").string(), (dir / "dump-copy.dat").string(), (dir / "cp-copy.dat").string()};
  const auto data = Pattern(static_cast<std::size_t>(s.sizeMiB) << 20);
  // Both sides replace an existing copy, as a save replaces the file it loaded.
  for (const auto& path : {f.source, f.dumpCopy, f.cpCopy}) SafeWriteFile(path.c_str(), data.data(), data.size());
  return f;
}

void DumpLoadSave(benchmark::State& state, const Files& f) {
  for (auto _ : state) {
    ::sync();  // nothing of the previous round left for this one to pay
    TQorFileDump dump(nullptr);
    const auto start = Clock::now();
    dump.SetFileName(f.source.c_str());
    bool ok = dump.LoadFile();
    dump.SetFileName(f.dumpCopy.c_str());
    ok = ok && dump.SaveFile();
    const std::chrono::duration<double> took = Clock::now() - start;
    if (!ok) state.SkipWithError(dump.ErrMsg().c_str());
    state.SetIterationTime(took.count());
  }
}

void CopyAndSync(benchmark::State& state, const Files& f) {
  for (auto _ : state) {
    ::sync();
    const auto start = Clock::now();
    const bool ok = Run({"cp", f.source, f.cpCopy}) && Run({"sync", f.cpCopy});
    const std::chrono::duration<double> took = Clock::now() - start;
    if (!ok) state.SkipWithError("cp or sync failed");
    state.SetIterationTime(took.count());
  }
}

// The load alone: the file is in the page cache, as it is after the first
// round, so this is what the image costs against merely reading the file.
void DumpLoad(benchmark::State& state, const Files& f) {
  for (auto _ : state) {
    TQorFileDump dump(nullptr);
    const auto start = Clock::now();
    dump.SetFileName(f.source.c_str());
    const bool ok = dump.LoadFile();
    const std::chrono::duration<double> took = Clock::now() - start;
    if (!ok) state.SkipWithError(dump.ErrMsg().c_str());
    state.SetIterationTime(took.count());
  }
}

void CatToNull(benchmark::State& state, const Files& f) {
  for (auto _ : state) {
    const auto start = Clock::now();
    const bool ok = Run({"cat", f.source}, true);
    const std::chrono::duration<double> took = Clock::now() - start;
    if (!ok) state.SkipWithError("cat failed");
    state.SetIterationTime(took.count());
  }
}

// Prints every round as usual and, at the end, the medians and their ratio.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
  explicit SummaryReporter(const Settings& s) : ConsoleReporter(OO_Tabular), FSettings(s) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const auto& r : reports) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const std::string& name = r.run_name.function_name;
      FTimes[name.substr(0, name.find('/'))].push_back(r.GetAdjustedRealTime());
    }
  }

  void Finalize() override {
    auto& out = GetOutputStream();
    char line[160];
    std::snprintf(line, sizeof line, "\n%ld MiB, %d alternating rounds\n%-24s %10s %10s %10s %10s\n",
                  FSettings.sizeMiB, FSettings.rounds, "", "median ms", "min ms", "max ms", "MiB/s");
    out << line;
    for (const char* name : {DumpName, CopyName, LoadName, CatName}) {
      auto& t = FTimes[name];
      if (t.empty()) continue;
      std::snprintf(line, sizeof line, "%-24s %10.1f %10.1f %10.1f %10.0f\n", name, Median(t),
                    *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()),
                    static_cast<double>(FSettings.sizeMiB) / (Median(t) / 1000.0));
      out << line;
    }
    if (FTimes[DumpName].empty() || FTimes[CopyName].empty()) {
      out << "no ratio: a side failed\n";
      FRatio = -1;
      return;
    }
    FRatio = Median(FTimes[DumpName]) / Median(FTimes[CopyName]);
    std::snprintf(line, sizeof line, "%-24s %10.2f   (target <= %.2f: %s)\n", "ratio load+save / cp", FRatio,
                  TargetRatio, FRatio <= TargetRatio ? "met" : "MISSED");
    out << line;
    if (!FTimes[LoadName].empty() && !FTimes[CatName].empty()) {
      std::snprintf(line, sizeof line, "%-24s %10.2f\n", "ratio load / cat", Median(FTimes[LoadName]) / Median(FTimes[CatName]));
      out << line;
    }
  }

  double Ratio() const { return FRatio; }

private:
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  Settings FSettings;
  std::map<std::string, std::vector<double>> FTimes;
  double FRatio = -1;
};

// Takes our own flags out of argv and leaves the rest to the library.
Settings ParseSettings(int& argc, char** argv) {
  Settings s;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--dir=", 0) == 0) s.dir = a.substr(6);
    else if (a.rfind("--size-mib=", 0) == 0) s.sizeMiB = std::stol(a.substr(11));
    else if (a.rfind("--rounds=", 0) == 0) s.rounds = std::stoi(a.substr(9));
    else argv[kept++] = argv[i];
  }
  argc = kept;
  if (s.sizeMiB < 1 || s.sizeMiB > 2047 || s.rounds < 1) throw std::invalid_argument("bad --size-mib or --rounds");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  Files files;
  try {
    settings = ParseSettings(argc, argv);
    files = Prepare(settings);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "filedump_bench: %s\n", e.what());
    return 2;
  }

  // Round 0 warms both sides up and is left out of the summary.
  for (int round = 0; round <= settings.rounds; ++round) {
    const std::string suffix = round == 0 ? "/warmup" : "/round:" + std::to_string(round);
    const std::string dumpName = (round == 0 ? "warmup " : "") + std::string(DumpName) + suffix;
    const std::string copyName = (round == 0 ? "warmup " : "") + std::string(CopyName) + suffix;
    benchmark::RegisterBenchmark(dumpName.c_str(), DumpLoadSave, files)
        ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(copyName.c_str(), CopyAndSync, files)
        ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(((round == 0 ? "warmup " : "") + std::string(LoadName) + suffix).c_str(), DumpLoad,
                                 files)
        ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(((round == 0 ? "warmup " : "") + std::string(CatName) + suffix).c_str(), CatToNull,
                                 files)
        ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  SummaryReporter reporter(settings);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::error_code ec;
  fs::remove_all(fs::path(files.source).parent_path(), ec);
  return reporter.Ratio() < 0 ? 1 : reporter.Ratio() <= TargetRatio ? 0 : 3;
}
