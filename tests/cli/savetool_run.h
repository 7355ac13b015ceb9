// What every test of savetool shares: savetool run as a program in a fresh
// folder, the copies of its backup history, and the fixture with a save file.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace savetooltest {

using testsupport::Bytes;
using testsupport::FileExists;
using testsupport::ReadFile;

struct TResult {
  int Exit = -1;    // -1 when ended by a signal
  int Signal = 0;
  std::string Out, Err;
};

// Where savetool's standard output goes.
enum class TStdout {
  File,        // a file, read back into TResult::Out
  Full,        // /dev/full: every write fails with ENOSPC
  ClosedPipe,  // a pipe without a reader: every write fails with EPIPE
};

// Inline, so that each is made before the tables of a test file that copy
// it, whichever file's initialisers run first.
using TLocale = std::map<std::string, std::string>;
inline const TLocale Japanese = {{"LANG", "ja_JP.UTF-8"}};
inline const TLocale English = {{"LANG", "en_US.UTF-8"}};
inline const TLocale NoLocale = {};  // none of LC_ALL, LC_MESSAGES and LANG

// Runs savetool in Dir with the given locale variables and nothing else of
// the locale inherited, its backup history in Dir/state.
TResult RunTool(const testsupport::TempDir& dir, const std::vector<std::string>& args,
                const TLocale& locale = Japanese, TStdout where = TStdout::File);

// The copies in the backup history of Dir's saves, newest first.
std::vector<std::filesystem::path> HistoryCopies(const testsupport::TempDir& dir);
std::vector<Bytes> HistoryContents(const testsupport::TempDir& dir);

// savetool's JSON documents read back, so that every one is proved
// well-formed. (The JSON library is read by savetool_run.cpp alone: its
// header takes longer to compile than a whole test file.)
// Whether Text is one JSON document.
bool IsJson(const std::string& text);
// The value at Pointer (a JSON pointer, "/errors/0/kind") of the document
// Text: a string as its text, anything else in JSON ("2", "false"); none
// where the document has no such value, or Text is no JSON.
std::optional<std::string> JsonAt(const std::string& text, const std::string& pointer);
// The number of elements of the array at Pointer; none as above.
std::optional<std::size_t> JsonSize(const std::string& text, const std::string& pointer);

// A fresh folder holding savedata.dat, the fixture's save file.
class SaveTool : public ::testing::Test {
protected:
  testsupport::TempDir dir;
  Bytes original = testsupport::SaveFixture();

  void SetUp() override { testsupport::WriteFile(Save(), original); }
  std::string Save() const { return dir.file("savedata.dat"); }
  std::string Backup() const { return dir.file("savedata.BAK"); }
  // Puts a byte into the fixture on disk (and into Original).
  void Preset(std::size_t offset, uint8_t value) {
    original[offset] = value;
    testsupport::WriteFile(Save(), original);
  }
};

}  // namespace savetooltest
