/*
 * Runs the real editor as a child process inside a temporary folder, drives it with keys and
 * clicks through the X server, and checks the outcome from outside. SetUp creates the folders and
 * the save file that Env and the start methods then point the program at. Input goes in through
 * the X server; answers come back as text properties on the windows, which Widgets splits into a
 * map, or as files on disk. The program works in its own time, so results are polled for until a
 * deadline.
 */
#include "window/editor_fixture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "backends/fltk/fonts.h"
#include "backends/fltk/layoutmath.h"

// After the project's headers: X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace windowtest {

// The captions are measured on the first call only, so that call's display serves for the whole
// test program. Only the layout, which depends on the selected tab, is computed anew.
Point Tab(const std::string& display, int tab, int selected) {
  static std::vector<int> widths;
  static int height = 0;
  if (widths.empty()) {
    // FLTK needs an open display before it can choose a font, and fl_width and fl_height answer
    // for the font last set by fl_font.
    fl_open_display(XOpenDisplay(display.c_str()));
    TFont font;
    font.SetName("ＭＳ Ｐゴシック");
    font.SetHeight(-15);
    font.SetStyle(fsBold);
    fl_font(fltkbackend::FontOf(font), fltkbackend::SizeOf(font));
    for (const char* caption : savelayout::TabCaptions) widths.push_back(static_cast<int>(fl_width(caption)));
    height = fl_height();
  }
  const auto strip = fltkbackend::LayoutTabs(widths, 353, height, true, selected);
  const TRect& r = strip.Tabs.at(static_cast<std::size_t>(tab));
  // The middle of the tab, moved by the tab control's corner (16, 64): a tab from 10 to 70 across
  // gives x = 16 + 40 = 56.
  return Point{16 + (r.Left + r.Right) / 2, 64 + (r.Top + r.Bottom) / 2};
}

// Splits at the first "=", so a value may itself contain one: "A=b=c" gives "b=c". Lines without
// "=" are skipped, and a repeated name keeps its last value.
std::map<std::string, std::string> Widgets(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (const auto eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  return values;
}

// A timeout returns just like a success, so the caller has to check the result. A window without
// the property counts as an empty map.
std::map<std::string, std::string> WaitWidgets(xtest::XServer& x, Window w,
                                               const std::function<bool(std::map<std::string, std::string>&)>& holds) {
  std::map<std::string, std::string> shown;
  for (const auto deadline = xtest::Clock::now() + 10s; xtest::Clock::now() < deadline;
       std::this_thread::sleep_for(20ms)) {
    shown = Widgets(x.TextProperty(w, "_SAVEEDIT_WIDGETS").value_or(""));
    if (holds(shown)) break;
  }
  return shown;
}

std::string FileURI(const std::string& path) {
  std::string uri = "file://";
  // Unsigned, because isalnum is undefined for negative values. Each byte of a UTF-8 character is
  // escaped separately: "é" becomes %C3%A9.
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

void Editor::SetUp() {
  for (const char* sub : {"state", "run", "home", "data"}) fs::create_directory(dir.path() / sub);
  // The XDG rules want a runtime directory that only its owner can enter; this replaces whatever
  // the umask left.
  fs::permissions(dir.path() / "run", fs::perms::owner_all);
  save = dir.file("data/savedata.dat");
  testsupport::WriteFile(save, original);
}

// Every start in a test gets the same folders, which is how a second copy meets the first one's
// socket under "run".
std::map<std::string, std::string> Editor::Env() const {
  // A bare X server, no desktop session: the program's own file dialog.
  return {{"DISPLAY", x.Display()},
          {"XDG_CURRENT_DESKTOP", ""},
          {"DESKTOP_SESSION", ""},
          {"XDG_STATE_HOME", dir.file("state")},
          {"XDG_RUNTIME_DIR", dir.file("run")},
          {"HOME", dir.file("home")}};
}

// Entries in extra win over Env, so a test can turn the empty XDG_CURRENT_DESKTOP into a desktop
// session.
Process Editor::Start(std::map<std::string, std::string> extra, const std::string& exe) {
  auto env = Env();
  for (auto& [k, v] : extra) env[k] = v;
  return Process({exe}, env, dir.file("data"));
}

// A relative file argument is resolved against cwd, which must already exist in the test's folder.
Process Editor::StartWith(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<std::string> argv = {SAVEEDIT_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return Process(argv, Env(), dir.file(cwd));
}

// The shell takes the program as $0 and its arguments as "$@". Its exec keeps the process id, so
// windows can still be found by p.Pid().
Process Editor::StartLogged(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"sh", "-c", "exec \"$0\" \"$@\" 2>\"$STDERR_FILE\"", SAVEEDIT_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  auto env = Env();
  env["STDERR_FILE"] = dir.file("stderr.txt");
  return Process(argv, env, dir.file("data"));
}

// A file that does not exist reads as empty text, which lets Registry() be polled before the
// program has stored anything.
std::string Editor::Text(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The client area is widened by the frame: width 539 with borders of 3 gives 545, stored as
// 00000221. A negative position appears in two's complement, -4 as fffffffc. The four values must
// follow the key directly, in this order.
void Editor::ExpectPlacementStored(const char* key, TFormBorderStyle style, xtest::XServer::Geometry g) {
  const TFrameExtents f = FrameExtents(style);
  char expected[512];
  std::snprintf(expected, sizeof expected,
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TARVOSEL\\%s]\n"
                "\"Top\"=dword:%08x\n\"Left\"=dword:%08x\n\"Width\"=dword:%08x\n\"Height\"=dword:%08x\n",
                key, static_cast<unsigned>(g.y - f.Top), static_cast<unsigned>(g.x - f.Left),
                static_cast<unsigned>(g.width + f.Left + f.Right), static_cast<unsigned>(g.height + f.Top + f.Bottom));
  // Each value is a write of its own: a box still closing may have
  // stored some of them only.
  for (const auto end = xtest::Clock::now() + 5s;
       Registry().find(expected) == std::string::npos && xtest::Clock::now() < end;)
    std::this_thread::sleep_for(20ms);
  EXPECT_NE(Registry().find(expected), std::string::npos) << "expected\n" << expected << "in\n" << Registry();
}

// A failed ASSERT leaves only this function; the calling test goes on.
void Editor::MoveTo(Window w, int left, int top) {
  x.Xdotool({"windowmove", std::to_string(w), std::to_string(left), std::to_string(top)});
  for (const auto end = xtest::Clock::now() + 5s; x.GeometryOf(w).x != left || x.GeometryOf(w).y != top;
       std::this_thread::sleep_for(20ms))
    ASSERT_LT(xtest::Clock::now(), end) << "the window did not move";
}

// Env sets DISPLAY, so env -u has to remove it again before the program starts.
Process Editor::StartWithoutDisplay(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<std::string> argv = {"env", "-u", "DISPLAY", SAVEEDIT_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return Process(argv, Env(), dir.file(cwd));
}

// Standard error is joined to standard output before the program starts, so both arrive in the
// result's out.
xtest::RunResult Editor::RunWithoutDisplay(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"sh", "-c", "exec 2>&1; exec env -u DISPLAY \"$0\" \"$@\"", SAVEEDIT_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return xtest::Run(argv, Env());
}

int Editor::Drop(Window w, Point at, const std::string& text) {
  x.Xdotool({"mousemove", "--window", std::to_string(w), std::to_string(at.x), std::to_string(at.y)});
  return xtest::Run({XDND_DROP_EXE, std::to_string(w), std::to_string(at.x), std::to_string(at.y), text},
                    {{"DISPLAY", x.Display()}})
      .exitCode;
}

// Throws because gtest's ASSERT macros cannot be used in a function that returns a value; the
// exception still fails the test.
Window Editor::MainWindow(Process& p) {
  const auto w = x.WaitWindow(p.Pid(), "^ヴェルノア$");
  if (!w) throw std::runtime_error("the editor window did not appear");
  return *w;
}

// The caption becomes part of a pattern, so regex characters in it would not be taken literally.
Editor::Box Editor::Message(Process& p, const std::string& caption) {
  const auto w = x.WaitWindow(p.Pid(), "^" + caption + "$");
  if (!w) throw std::runtime_error("no message box \"" + caption + "\"; " + Windows(p));
  return Box{*w, x.TextProperty(*w, "_SAVEEDIT_MESSAGE").value_or("(no text)")};
}

std::string Editor::Windows(Process& p) {
  std::string list = "its windows:";
  for (Window w : x.FindWindows(p.Pid(), ".*")) list += " \"" + x.Title(w) + "\"";
  if (const auto main = x.FindWindows(p.Pid(), "^ヴェルノア$"); !main.empty()) {
    // Named after the running test, so a second call in the same test overwrites the first
    // picture.
    const std::string shot = ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(".xwd");
    xtest::Run({"xwd", "-silent", "-id", std::to_string(main.front()), "-out", shot}, {{"DISPLAY", x.Display()}});
    list += "; picture in " + (fs::current_path() / shot).string();
  }
  return list;
}

// Waiting until the box is gone keeps a later Message call from finding the same box again.
void Editor::Answer(const Box& box, const std::string& key) {
  x.Key(box.window, key);
  if (!x.WaitGone(box.window)) throw std::runtime_error("the message box stayed open");
}

Editor::Buttons Editor::ButtonsOf(const Box& box) {
  Buttons b;
  auto shown = Widgets(x.TextProperty(box.window, "_SAVEEDIT_WIDGETS").value_or(""));
  // Numbering starts at 1 and the first missing number ends the list.
  for (int i = 1; shown.count("Button" + std::to_string(i)); ++i) b.captions.push_back(shown["Button" + std::to_string(i)]);
  // Focus holds a widget's name, such as Button2, whose own value is the caption. If no listed
  // widget has the focus, focused stays empty.
  if (shown.count(shown["Focus"])) b.focused = shown[shown["Focus"]];
  return b;
}

void Editor::Choose(const Box& box, const std::string& caption) {
  const Buttons b = ButtonsOf(box);
  const auto at = [&](const std::string& c) { return std::find(b.captions.begin(), b.captions.end(), c) - b.captions.begin(); };
  const auto n = static_cast<long>(b.captions.size());
  // A caption that is not found has index n. This also catches a box without buttons, before n is
  // used as a divisor below.
  if (at(caption) == n || at(b.focused) == n) throw std::runtime_error("the box has no button " + caption);
  // Tab wraps round: from the last of three buttons to the first is (0 - 2 + 3) % 3 = 1 press.
  for (long i = 0; i < (at(caption) - at(b.focused) + n) % n; ++i) x.Key(box.window, "Tab");
  Answer(box, "Return");
}

void Editor::Type(Window w, Point at, const std::string& text) {
  Click(w, at);
  // Selects the old content so that the typed text replaces it.
  x.Key(w, "ctrl+a");
  x.Type(w, text);
}

// Returns once the dialog has closed, which does not prove the file was loaded; WaitShown on
// StatusBar1 can tell.
void Editor::Load(Process& p, Window w, const std::string& path) {
  Click(w, kLoad);
  const auto dialog = x.WaitWindow(p.Pid(), "^ファイルを開く$");
  if (!dialog) throw std::runtime_error("the open-file dialog did not appear");
  x.Type(*dialog, path);
  x.Key(*dialog, "Return");
  if (!x.WaitGone(*dialog)) throw std::runtime_error("the open-file dialog stayed open");
}

// The slot must already be selected, and the file must have held the original bytes, since the
// comparison starts from those.
void Editor::WriteAtt42(Process& p, Window w, int slot, const std::string& file) {
  Type(w, kAtt, "42");
  Click(w, kWrite);
  const Box done = Message(p, "saveedit");
  EXPECT_EQ(done.text, "データを書き換えました。");
  Answer(done, "Return");
  Bytes expected = original;
  expected.at(static_cast<std::size_t>(*RecordOffset(slot, 0) + 4)) = 42;
  EXPECT_TRUE(ReadFile(file) == expected) << file << " is not the loaded file with Att 42";
}

// Widgets that were not asked for are left out, so they cannot spoil the comparison; a missing one
// leaves the map shorter and unequal.
std::map<std::string, std::string> Editor::WaitShown(Window w, const std::map<std::string, std::string>& expected) {
  std::map<std::string, std::string> shown;
  const auto deadline = xtest::Clock::now() + 5s;
  do {
    shown.clear();
    for (const auto& [name, value] : Widgets(x.TextProperty(w, "_SAVEEDIT_WIDGETS").value_or("")))
      if (expected.count(name)) shown[name] = value;
    if (shown == expected) break;
    std::this_thread::sleep_for(20ms);
  } while (xtest::Clock::now() < deadline);
  return shown;
}

std::map<std::string, std::string> Editor::RecordOf(const Bytes& b, int slot, int tab) {
  std::map<std::string, std::string> values{{"RadioGroup1", std::to_string(slot)},
                                            {"TabControl1", std::to_string(tab)}};
  // Byte reads signed values, so a stored FF is expected as "-1".
  for (const auto& f : savelayout::Fields) values[f.EditName] = std::to_string(Byte(b, slot, tab, f.Position));
  return values;
}

}  // namespace windowtest
