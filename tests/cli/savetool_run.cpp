/*
 * Runs the savetool binary as a child process with a controlled locale and state folder, and reads
 * back what it left behind. RunTool redirects both output streams, waits for the end and returns
 * exit code, signal and text in one TResult. HistoryCopies and HistoryContents then look at the
 * backup history that such runs built up under the same folder. JsonAt and JsonSize parse the
 * printed text anew on each call and look a value up through ValueAt. Runs in one folder share its
 * .stdout, .stderr and state, so results must be taken from TResult and not from those files
 * later.
 */
#include "cli/savetool_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "support/child.h"

namespace savetooltest {

namespace {

// Keeps what savetool printed under --json in SAVETOOL_JSON_SAMPLES, named
// after the command, for the test savetool_json_schema, which validates
// every document against the installed schema once the tests have run.
void KeepJsonDocument(const std::vector<std::string>& args, const std::string& out) {
  // Finding "--json" also proves that args is not empty, which args.front() below relies on.
  if (out.empty() || std::find(args.begin(), args.end(), "--json") == args.end()) return;
  static std::atomic<int> count{0};
  const std::string command = args.front().rfind("-", 0) == 0 ? "none" : args.front();
  // The process ID keeps test programs apart and the counter the runs within one: the third
  // document, from a show, is named <pid>-3-show.json.
  const std::string name = std::to_string(getpid()) + "-" + std::to_string(++count) + "-" + command + ".json";
  std::filesystem::create_directories(SAVETOOL_JSON_SAMPLES);
  testsupport::WriteFile((std::filesystem::path(SAVETOOL_JSON_SAMPLES) / name).string(), Bytes(out.begin(), out.end()));
}

}  // namespace

TResult RunTool(const testsupport::TempDir& dir, const std::vector<std::string>& args, const TLocale& locale,
                TStdout where) {
  const std::string out = dir.file(".stdout"), err = dir.file(".stderr");
  // Full and ClosedPipe create no .stdout, so an earlier run's text would otherwise be read back
  // as this run's.
  std::filesystem::remove(out);
  int pipeEnds[2] = {-1, -1};
  // The reader is gone before savetool starts, so that no write can succeed.
  if (where == TStdout::ClosedPipe && (pipe(pipeEnds) != 0 || close(pipeEnds[0]) != 0)) return {};
  testsupport::TChild tool([&] {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
    for (const auto& [name, value] : locale) setenv(name.c_str(), value.c_str(), 1);
    setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1);
    const int o = where == TStdout::ClosedPipe ? pipeEnds[1]
                  : where == TStdout::Full     ? open("/dev/full", O_WRONLY)
                                               : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A failed step ends the child with 127, which reaches the test as TResult::Exit.
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(dir.path().c_str()) != 0) return 127;
    testsupport::ExecProgram(SAVETOOL_PATH, args);
  });
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  const testsupport::TChildEnd end = tool.Wait();
  const auto text = [](const std::string& path) {
    if (!FileExists(path)) return std::string();
    const Bytes b = ReadFile(path);
    return std::string(b.begin(), b.end());
  };
  TResult result{end.Exit, end.Signal, text(out), text(err)};
  if (where == TStdout::File) KeepJsonDocument(args, result.Out);
  return result;
}

std::vector<std::filesystem::path> HistoryCopies(const testsupport::TempDir& dir) {
  std::vector<std::filesystem::path> copies;
  // With the error code, a history folder that does not exist gives an empty list instead of an
  // exception.
  std::error_code ec;
  for (const auto& save : std::filesystem::directory_iterator(dir.file("state/saveedit/backups"), ec))
    for (const auto& copy : std::filesystem::directory_iterator(save.path()))
      if (copy.path().extension() == ".dat") copies.push_back(copy.path());
  // The names are time stamps of fixed width, so descending text order is newest first. Comparing
  // file names alone keeps the parent folders out of the order.
  std::sort(copies.begin(), copies.end(),
            [](const auto& a, const auto& b) { return a.filename().string() > b.filename().string(); });
  return copies;
}

std::vector<Bytes> HistoryContents(const testsupport::TempDir& dir) {
  std::vector<Bytes> contents;
  for (const auto& copy : HistoryCopies(dir)) contents.push_back(ReadFile(copy.string()));
  return contents;
}

namespace {

// The value at Pointer of the document Text, or nullptr.
const nlohmann::json* ValueAt(const nlohmann::json& document, const std::string& pointer) {
  // The result points into document, which must outlive it.
  const nlohmann::json::json_pointer at(pointer);
  return !document.is_discarded() && document.contains(at) ? &document.at(at) : nullptr;
}

}  // namespace

bool IsJson(const std::string& text) { return !nlohmann::json::parse(text, nullptr, false).is_discarded(); }

std::optional<std::string> JsonAt(const std::string& text, const std::string& pointer) {
  const auto document = nlohmann::json::parse(text, nullptr, false);
  const nlohmann::json* value = ValueAt(document, pointer);
  if (!value) return std::nullopt;
  // dump() would put quotes around a string. Without them the string "2" and the number 2 read the
  // same here.
  return value->is_string() ? value->get<std::string>() : value->dump();
}

std::optional<std::size_t> JsonSize(const std::string& text, const std::string& pointer) {
  const auto document = nlohmann::json::parse(text, nullptr, false);
  const nlohmann::json* value = ValueAt(document, pointer);
  // An object has a size too, so the type is checked first.
  if (!value || !value->is_array()) return std::nullopt;
  return value->size();
}

}  // namespace savetooltest
