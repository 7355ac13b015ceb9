// What the tests of the editor window share: the window on the headless
// backend, driven as a user would, with real save files in a fresh folder
// per test. Handler calls are put into the backend's event log beside the
// dialogs and message boxes, so each test reads one list of what happened,
// in order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/driver.h"
#include "editor/Unit1.h"
#include "savecore/savelayout.h"
#include "support/env.h"
#include "support/registryfolder.h"
#include "support/tempdir.h"

namespace unit1test {

using testsupport::Bytes;
using Texts = std::vector<std::string>;

// What the status bar puts before the file name while edits are unsaved.
inline const std::string kUnsaved = "＊未書き込み　";

inline int32_t At(int slot, int tab, int position) { return *savelayout::RecordOffset(slot, tab) + position; }

// The seven texts the boxes show for a record of these file bytes.
Texts Shown(const Bytes& bytes, int slot, int tab);

// The bytes with every field of the record at 1, a value each box accepts.
Bytes WithValidRecord(Bytes bytes, int slot, int tab);

class EditorWindow : public ::testing::Test {
protected:
  RegistryFolder registry;  // the placement store, away from the real home
#ifdef _WIN32
  // The backup history, away from the real one (on POSIX it follows the
  // registry folder's XDG_STATE_HOME).
  testsupport::TempDir localAppData;
  testsupport::ScopedEnv historyHome{"LOCALAPPDATA", localAppData.str().c_str()};
#endif
  testsupport::TempDir dir;
  headless::THeadlessWidgetSet& ws = headless::Install();
  TApplication app;
  TForm1* form = nullptr;
  std::string save;
  Bytes original;

  void SetUp() override;
  void TearDown() override { Form1 = nullptr; }

  // A new editor window, shown, its handler calls logged from here on.
  void ShowNewWindow();
  headless::THeadlessDriver Driver() { return headless::THeadlessDriver(*form); }
  // The opening most tests share: save number Slot chosen (0 is １), then
  // the save loaded through the dialog; Content, if given, is written to
  // the save first. The driver for what follows.
  headless::THeadlessDriver Open(int slot, const std::optional<Bytes>& content = std::nullopt);
  // The load button, with the dialog answering Path (nullopt: cancel).
  void Load(std::optional<std::string> path);
  void Write() { Driver().Click("Button3"); }
  TEdit& Edit(const char* name) { return *form->Find<TEdit>(name); }
  // What the screen shows (the headless backend's mirror of it), never what
  // the controls store.
  const headless::TShownControl& Screen(const TControl* control) { return ws.Shown(*control); }
  Texts Boxes();
  std::string StatusText();
  // The status text without the note a write puts before the file's name
  // ("HH:MM:SS に書き込みました（バックアップ: NAME） ").
  static std::string WithoutWriteNote(std::string status);

  // The system reports a change of the save, the file rests for the quiet
  // moment, and the main loop takes its next turn.
  void Settle();
  // The game saves Content while the window is open: in place, or as
  // careful programs do, into a new file renamed over the old one.
  void GameSaves(const Bytes& content, bool inPlace);

  // The save's copies in the backup history, newest first.
  std::vector<Bytes> History();
  // The tab control lies over the panel, covering it.
  bool Editing();

  // What happened since the last Mark(): handler calls, dialogs, messages.
  void Mark() { FMark = ws.Events().size(); }
  Texts Log();
  // The question before something that would throw unsaved edits away, as
  // the log has it; Before says what ("... 前に").
  std::string Question(const std::string& before);
  std::string BeforeLoading(const std::string& path);
  std::string LoadFailure(const std::string& path);
  std::size_t FMark = 0;
};

}  // namespace unit1test
