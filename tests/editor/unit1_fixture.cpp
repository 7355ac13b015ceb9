/*
 * Drives the editor window as a user would and turns what the headless backend recorded into texts
 * and bytes that tests can compare. SetUp writes a save and shows a window whose handlers log
 * their calls; Open and Load then feed it files. Shown computes expected texts from raw bytes,
 * while Boxes and StatusText read the backend's mirror of the screen. Log starts at FMark, so a
 * test calls Mark before the step it wants to see alone.
 */
#include "editor/unit1_fixture.h"

#include <filesystem>

#include "savecore/backuphistory.h"

namespace unit1test {

namespace {

// Wraps every handler bound on the window so that its call is logged first.
void LogHandlerCalls(TForm& form) {
  auto& ws = headless::Instance();
  const auto wrap = [&ws](TNotifyEvent& event, const std::string& name) {
    if (!event) return;
    // The capture copies the old handler before the assignment replaces it; calling event itself
    // from in here would recurse without end.
    event = [&ws, inner = event, name](TObject* sender) {
      ws.AddEvent("call", name);
      inner(sender);
    };
  };
  for (int i = 0; i < form.ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(form.Components(i));
    if (!control) continue;
    const std::string name = control->Name().str();
    wrap(control->OnClick, name + ".OnClick");
    if (auto* w = dynamic_cast<TWinControl*>(control)) wrap(w->OnExit, name + ".OnExit");
    if (auto* t = dynamic_cast<TTabControl*>(control)) wrap(t->OnChange, name + ".OnChange");
  }
}

}  // namespace

Texts Shown(const Bytes& bytes, int slot, int tab) {
  Texts texts;
  for (const auto& f : savelayout::Fields) {
    // An offset past the end reads as 0, so an empty image gives only zeros. The signed cast turns
    // 0xFF into -1 and 0x80 into -128.
    const auto at = static_cast<std::size_t>(At(slot, tab, f.Position));
    texts.push_back(std::to_string(at < bytes.size() ? static_cast<int8_t>(bytes[at]) : 0));
  }
  return texts;
}

Bytes WithValidRecord(Bytes bytes, int slot, int tab) {
  for (const auto& f : savelayout::Fields) bytes[static_cast<std::size_t>(At(slot, tab, f.Position))] = 1;
  return bytes;
}

void EditorWindow::SetUp() {
  app.SetExeName(dir.file("saveedit"));
  save = dir.file("savedata.dat");
  original = testsupport::SaveFixture();
  // Bytes of 128 and more are shown as negative numbers.
  original[static_cast<std::size_t>(At(2, 0, 8))] = 0xFF;
  original[static_cast<std::size_t>(At(2, 0, 4))] = 0x80;
  testsupport::WriteFile(save, original);
  ShowNewWindow();
}

void EditorWindow::ShowNewWindow() {
  app.CreateForm(Form1);
  form = Form1;
  // The components must exist before they can be wrapped. Mark comes last, so that what showing
  // the window logs stays out of Log.
  LogHandlerCalls(*form);
  form->Show();
  Mark();
}

headless::THeadlessDriver EditorWindow::Open(int slot, const std::optional<Bytes>& content) {
  if (content) testsupport::WriteFile(save, *content);
  auto d = Driver();
  d.SelectRadio("RadioGroup1", slot);
  Load(save);
  return d;
}

void EditorWindow::Load(std::optional<std::string> path) {
  // The answer is queued first because the dialog asks for it during the click.
  ws.AnswerOpenDialog(std::move(path));
  Driver().Click("Button1");
}

Texts EditorWindow::Boxes() {
  Texts texts;
  for (const auto& f : savelayout::Fields) texts.push_back(Screen(&Edit(f.EditName)).Text);
  return texts;
}

std::string EditorWindow::StatusText() {
  const auto& panels = Screen(form->StatusBar1).Panels;
  return panels.empty() ? std::string() : panels[0];
}

std::string EditorWindow::WithoutWriteNote(std::string status) {
  const std::string mark = "に書き込みました（バックアップ: ";
  const std::size_t at = status.find(mark);
  // The nine bytes before the mark are "HH:MM:SS ", eight for the time and one space. With fewer,
  // at - 9 would wrap around.
  if (at == std::string::npos || at < 9) return status;
  const std::size_t end = status.find("） ", at);
  // A note at the very start has at = 9, so the erase begins at 0; text before the time, such as
  // the unsaved mark, stays.
  return end == std::string::npos ? status : status.erase(at - 9, end + std::string("） ").size() - (at - 9));
}

void EditorWindow::Settle() {
  ws.FileChanged(save);
  ws.Advance(TFileWatcher::DefaultQuietTime);
  app.ProcessAsyncCalls();
}

void EditorWindow::GameSaves(const Bytes& content, bool inPlace) {
  if (inPlace) {
    testsupport::WriteFile(save, content);
  } else {
    // The new file lies in the save's own folder, so the rename stays within one file system.
    testsupport::WriteFile(dir.file("game.tmp"), content);
    std::filesystem::rename(testsupport::Utf8Path(dir.file("game.tmp")), testsupport::Utf8Path(save));
  }
  Settle();
}

std::vector<Bytes> EditorWindow::History() {
  std::vector<Bytes> copies;
  for (const auto& entry : TBackUpHistory().Entries(AnsiString(save)))
    copies.push_back(testsupport::ReadFile(entry.FileName.str()));
  return copies;
}

bool EditorWindow::Editing() {
  return ws.OnScreen(*form->TabControl1) && Screen(form->Button2).Enabled && Screen(form->Button3).Enabled;
}

Texts EditorWindow::Log() {
  Texts log;
  for (std::size_t i = FMark; i < ws.Events().size(); ++i) {
    const auto& e = ws.Events()[i];
    if (e.What != "show") log.push_back(e.What + " " + e.Detail);
  }
  return log;
}

std::string EditorWindow::Question(const std::string& before) {
  return "question ファイル \"" + save + "\" に、まだ書き込んでいない変更があります。\n" + before +
         "、変更を書き込みますか？\n「書き込まない」を選ぶと、変更は失われます。";
}

std::string EditorWindow::BeforeLoading(const std::string& path) { return Question("ファイル \"" + path + "\" を読み込む前に"); }

std::string EditorWindow::LoadFailure(const std::string& path) {
  // A second loader tries the same path to get the expected message, so the path must still fail
  // to load at this point.
  TQorFileDump probe(nullptr);
  probe.SetFileName(AnsiString(path));
  EXPECT_FALSE(probe.LoadFile());
  return probe.ErrMsg().str();
}

}  // namespace unit1test
