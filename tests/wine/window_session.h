// The session every case of the window test under Wine shares: one Wine
// prefix (made once, kept in the build folder), one wineserver and one
// Xvfb, made by the program's main() before the first case and ended after
// the last (window_session.cpp); and the ways to run a command or a Windows
// program in it.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/tempdir.h"
#include "support/xsession.h"

namespace winetest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::Bytes;
using testsupport::ReadFile;
using testsupport::WriteFile;
using xtest::Clock;
using xtest::Process;
using xtest::Window;

inline const std::string kSource = SAVEEDIT_SOURCE_DIR;
inline const std::string kWin32 = SAVEEDIT_WIN32_BUILD;
inline const std::string kWork = WINE_WORK_DIR;
inline const std::string kConfig = SAVEEDIT_CONFIG;
inline const std::string kXdndDrop = XDND_DROP_EXE;
inline const std::string kExe = kWin32 + "/shell/saveedit.exe";
inline const std::string kReadWidgets = kWin32 + "/tests/support/readwidgets.exe";
inline const std::string kDpiChange = kWin32 + "/tests/backends/win32/dpichange_test.exe";
// Large enough for the editor at 192 dots per inch.
constexpr int kScreenW = 2048, kScreenH = 1536;
// The editor's title; the others are those of its message boxes and dialogs.
inline const std::string kEditor = "^ヴェルノア$";

[[noreturn]] inline void Fail(const std::string& what) { throw std::runtime_error(what); }

// Runs Condition every 50 ms until it holds; false after Timeout.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 30s);

std::string Shell(const std::string& word);

// A Linux path as Wine's drive Z: shows it.
std::string ZPath(std::string path);

std::vector<std::string> Lines(const std::string& text);

// The session's X server.
extern std::unique_ptr<xtest::XServer> gX;

xtest::RunResult Sh(const std::string& command, std::chrono::milliseconds timeout = 60s);

// wine with these arguments, run to its end: its exit code and standard
// output (carriage returns dropped), its standard error discarded.
xtest::RunResult Wine(const std::vector<std::string>& args, std::chrono::milliseconds timeout = 60s);

// Imports registry lines (after the file's header) into the prefix.
void ImportRegistry(const std::vector<std::string>& lines);

}  // namespace winetest
