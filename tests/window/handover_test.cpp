// One running copy: a second start says so and brings the running window
// to the front, a later start with a file hands it over (asking first about
// unsaved edits), a flood on the hand-over socket, a copy that answers
// nobody, and twenty starts at once.
#include "window/editor_fixture.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

// After the project's headers: X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/x.H>

namespace {

using namespace windowtest;

// Whether window A lies above window B, both children of the root (there is
// no window manager to frame them).
bool LiesAbove(const std::string& display, Window a, Window b) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  int at = -1, bAt = -1;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {  // bottom to top
      if (children[i] == a) at = static_cast<int>(i);
      if (children[i] == b) bAt = static_cast<int>(i);
    }
    XFree(children);
  }
  XCloseDisplay(d);
  return at >= 0 && bAt >= 0 && at > bAt;
}

// A second start says so, and once answered brings the running window to
// the front (here from under another program's window).
TEST_F(Editor, ASecondStartSaysSoAndALaterStartAfterACrashRuns) {
  Process first = Start();
  const Window editor = MainWindow(first);
  // Shown whole first: a window found by its title may still be on its way
  // to the screen, and would then come over the other one by itself.
  ASSERT_FALSE(WaitWidgets(x, editor, [](auto& shown) { return !shown.empty(); }).empty());
  Process other({"xlogo", "-geometry", "800x600+50+50"}, {{"DISPLAY", x.Display()}});
  const auto logo = x.WaitWindow(0, "^xlogo$");  // it names no process of its own
  ASSERT_TRUE(logo);
  for (const auto end = xtest::Clock::now() + 5s; !LiesAbove(x.Display(), *logo, editor); std::this_thread::sleep_for(20ms))
    ASSERT_LT(xtest::Clock::now(), end) << "the other window never covered the editor";
  Process second = Start();
  const Box box = Message(second, "saveedit");
  EXPECT_EQ(box.text, "すでに起動しています");
  EXPECT_TRUE(x.FindWindows(second.Pid(), "^ヴェルノア$").empty());
  Answer(box, "Return");
  EXPECT_EQ(second.Wait(10s), 0);
  EXPECT_TRUE(first.Running());
  bool front = false;
  for (const auto end = xtest::Clock::now() + 5s; !(front = LiesAbove(x.Display(), editor, *logo)) && xtest::Clock::now() < end;)
    std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(front) << "the running window stayed under the other one";

  first.Kill(SIGKILL);
  first.Wait(5s);
  Process third = Start();
  MainWindow(third);
}

TEST_F(Editor, OfTwentyStartedAtOnceOneOpensTheEditor) {
  std::vector<Process> starts;
  for (int i = 0; i < 20; ++i) starts.push_back(Start());
  int editors = 0;
  std::vector<Box> refused;
  const auto deadline = xtest::Clock::now() + 60s;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    Process& p = starts[i];
    for (;;) {
      if (!x.FindWindows(p.Pid(), "^ヴェルノア$").empty()) {
        ++editors;
        break;
      }
      if (const auto m = x.FindWindows(p.Pid(), "^saveedit$"); !m.empty()) {
        refused.push_back(Box{m.front(), x.TextProperty(m.front(), "_SAVEEDIT_MESSAGE").value_or("")});
        break;
      }
      ASSERT_TRUE(p.Running()) << "start " << i << " ended without a window, exit " << p.Wait(0ms).value_or(-1);
      ASSERT_LT(xtest::Clock::now(), deadline) << "start " << i << " showed neither the editor nor the message";
    }
  }
  EXPECT_EQ(editors, 1);
  ASSERT_EQ(refused.size(), 19u);
  for (const Box& b : refused) {
    EXPECT_EQ(b.text, "すでに起動しています");
    Answer(b, "Return");
  }
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (x.FindWindows(starts[i].Pid(), "^ヴェルノア$").empty()) {
      EXPECT_EQ(starts[i].Wait(10s), 0) << "start " << i << " after its message";
    }
  }
}

// Whether window A lies above window B (there is no window manager: both
// are children of the root window, listed from the bottom up).
bool LiesAbove(Display* display, Window a, Window b) {
  ::Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return false;
  int at = -1, bt = -1;
  for (unsigned i = 0; i < count; ++i) {
    if (children[i] == a) at = static_cast<int>(i);
    if (children[i] == b) bt = static_cast<int>(i);
  }
  if (children) XFree(children);
  return bt >= 0 && at > bt;
}

TEST_F(Editor, ASecondStartWithAFileHandsItToTheRunningCopy) {
  fs::create_directory(dir.path() / "other");
  const std::string other = dir.file("other/savedata.dat");
  testsupport::WriteFile(other, original);
  Process first = Start();
  const Window w = MainWindow(first);
  Click(w, Slot(1));

  // Another program's window over the editor.
  Display* display = XOpenDisplay(x.Display().c_str());
  ASSERT_TRUE(display);
  const auto g = x.GeometryOf(w);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  const ::Window cover = XCreateWindow(display, DefaultRootWindow(display), g.x - 10, g.y - 10,
                                       static_cast<unsigned>(g.width + 20), static_cast<unsigned>(g.height + 20), 0,
                                       CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
  XMapRaised(display, cover);
  XSync(display, False);
  ASSERT_TRUE(LiesAbove(display, cover, w));

  // Started in another folder, with a path relative to it, and with no
  // display: a hand-over needs none.
  Process second = StartWithoutDisplay({"savedata.dat"}, "other");
  EXPECT_EQ(second.Wait(15s), 0);
  const auto deadline = xtest::Clock::now() + 5s;
  while (!LiesAbove(display, w, cover) && xtest::Clock::now() < deadline) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(LiesAbove(display, w, cover)) << "the editor did not come to the front";
  XDestroyWindow(display, cover);
  XCloseDisplay(display);

  WriteAtt42(first, w, 1, other);
  EXPECT_TRUE(ReadFile(save) == original);

  // A later start given what names no file here refuses it itself.
  const auto refused = RunWithoutDisplay({"smb://server/share/savedata.dat"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.out.find("ファイル \"smb://server/share/savedata.dat\" を開けません。"), std::string::npos)
      << refused.out;
  // A hand-over after it is loaded: had the refused name reached the
  // running copy, its message would be up first, and the file handed over
  // next would wait for it.
  EXPECT_EQ(StartWithoutDisplay({save}).Wait(15s), 0);
  const std::map<std::string, std::string> loaded{{"StatusBar1", save}};
  EXPECT_EQ(WaitShown(w, loaded), loaded);
  EXPECT_TRUE(x.FindWindows(first.Pid(), "^Saveedit$").empty()) << "the running copy showed a message";
}

// A file handed over by a later start (a double click in a file manager)
// asks first when the running copy holds unsaved edits: Escape keeps them
// and does not load; 書き込む writes them, then loads the file.
TEST_F(Editor, AHandOverWithUnsavedEditsAsksFirst) {
  fs::create_directory(dir.path() / "other");
  const std::string other = dir.file("other/savedata.dat");
  Bytes otherBytes = original;
  otherBytes.at(static_cast<std::size_t>(*RecordOffset(1, 0) + 4)) = 77;
  testsupport::WriteFile(other, otherBytes);
  Process first = Start();
  const Window w = MainWindow(first);
  Click(w, Slot(1));
  Load(first, w, "savedata.dat");
  Type(w, kAtt, "42");

  Process second = StartWith({"savedata.dat"}, "other");
  EXPECT_EQ(second.Wait(15s), 0);
  Box question = Message(first, "書き込みの確認");
  EXPECT_NE(question.text.find("\"" + other + "\""), std::string::npos) << question.text;
  Answer(question, "Escape");
  const std::map<std::string, std::string> typed{{"Edit4", "42"}, {"StatusBar1", "＊未書き込み　" + save}};
  EXPECT_EQ(WaitShown(w, typed), typed);

  Process third = StartWith({"savedata.dat"}, "other");
  EXPECT_EQ(third.Wait(15s), 0);
  Answer(Message(first, "書き込みの確認"), "Return");  // 書き込む: write first
  const Box done = Message(first, "saveedit");
  EXPECT_EQ(done.text, "データを書き換えました。");
  Answer(done, "Return");
  const std::map<std::string, std::string> loaded{{"Edit4", "77"}, {"StatusBar1", other}};
  EXPECT_EQ(WaitShown(w, loaded), loaded);
  Bytes expected = original;
  expected.at(static_cast<std::size_t>(*RecordOffset(1, 0) + 4)) = 42;
  EXPECT_TRUE(ReadFile(save) == expected);
  EXPECT_TRUE(ReadFile(other) == otherBytes);
}

// Connections that never send, and a burst of hand-overs of a file that is
// not there: typing and writing go on at once, a genuine later start gets
// through, and the burst shows two messages (the first, and the newest
// while it was open), not one for every start.
TEST_F(Editor, AFloodOnTheHandOverSocketNeitherFreezesTheWindowNorFloodsIt) {
  Process first = StartWith({"savedata.dat"});
  const Window w = MainWindow(first);
  Click(w, Slot(1));
  const std::string socketPath = dir.file("run/saveedit/AppMutex.sock");
  std::vector<int> silent;
  for (int i = 0; i < 64; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) silent.push_back(fd);
    else close(fd);
  }
  EXPECT_GT(silent.size(), 32u);

  const auto typed = xtest::Clock::now();
  WriteAtt42(first, w, 1, save);
  EXPECT_LT(xtest::Clock::now() - typed, 1500ms) << "the window waited for the silent connections";

  fs::create_directory(dir.path() / "other");
  const std::string other = dir.file("other/savedata.dat");
  testsupport::WriteFile(other, original);
  const auto started = xtest::Clock::now();
  Process genuine = StartWithoutDisplay({other});
  EXPECT_EQ(genuine.Wait(10s), 0);
  EXPECT_LT(xtest::Clock::now() - started, 1500ms);
  for (int fd : silent) close(fd);
  WriteAtt42(first, w, 1, other);

  // Twenty at a time, and the newest last on its own.
  std::vector<Process> burst;
  for (int i = 0; i < 200; ++i) {
    if (i % 20 == 0 || i == 199)
      for (Process& p : burst) p.Wait(10s);
    burst.push_back(StartWithoutDisplay({dir.file("data/missing" + std::to_string(i) + ".dat")}));
  }
  for (std::size_t i = 0; i < burst.size(); ++i) {
    EXPECT_EQ(burst[i].Wait(10s), 0) << "start " << i;
  }
  std::vector<std::string> shown;
  for (;;) {
    const auto box = x.WaitWindow(first.Pid(), "^Saveedit$", 2s);
    if (!box) break;
    shown.push_back(x.TextProperty(*box, "_SAVEEDIT_MESSAGE").value_or(""));
    Answer(Box{*box, shown.back()}, "Return");
    ASSERT_LE(shown.size(), 2u) << "one message for every hand-over";
  }
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[1].find("missing199.dat"), std::string::npos) << "not the newest: " << shown[1];
  EXPECT_TRUE(first.Running());
}

TEST_F(Editor, ASecondStartThatCannotReachTheRunningCopySaysSo) {
  Process first = Start();
  MainWindow(first);
  first.Kill(SIGSTOP);  // running, but it answers nobody
  // A short wait: the same message comes once it has passed.
  Process second = StartWith({"--handover-wait-ms=250", "savedata.dat"});
  const Box box = Message(second, "saveedit");
  EXPECT_NE(box.text.find("すでに起動しています"), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("\"" + save + "\" を渡せませんでした"), std::string::npos) << box.text;
  Answer(box, "Return");
  EXPECT_EQ(second.Wait(10s), 1);
  first.Kill(SIGCONT);
  EXPECT_TRUE(first.Running());
}

}  // namespace
