// The real program on its own X server, driven with xdotool as a user would:
// the window, the Japanese text, the whole edit road with the bytes on disk,
// refused values that stop the action or not, the keys on the tab strip as
// the strip shows them, the exit question, the questions about unsaved
// edits, one running copy, a file opened from the command line, by a later
// start and by a drop, the status bar, the placement, and the help viewer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <optional>
#include <stdexcept>
#include <thread>

#include "backends/fltk/fonts.h"
#include "backends/fltk/layoutmath.h"
#include "backends/fltk/scale.h"
#include "editor/savelayout.h"
#include "forms/forms.h"
#include "helppage/viewer.h"
#include "support/tempdir.h"
#include "support/xsession.h"

// After the project's headers: X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>
#include <FL/x.H>
#include <X11/Xatom.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using savelayout::RecordOffset;
using testsupport::Bytes;
using testsupport::ReadFile;
using testsupport::TempDir;
using xtest::Process;
using xtest::Window;

// Places in the editor window's client area, from its layout.
struct Point {
  int x, y;
};
constexpr Point kLoad{452, 28}, kClear{452, 68}, kWrite{452, 108}, kHelp{452, 148}, kAbout{452, 188},
    kExit{452, 228};
// Inside TabControl1 (16, 64): the edit boxes of Level, Att and Def.
constexpr Point kLevel{16 + 136 + 28, 64 + 56 + 11}, kAtt{16 + 136 + 28, 64 + 120 + 11},
    kDef{16 + 136 + 28, 64 + 152 + 11};
// The radio group's items lie in eight cells of (353 - 10) / 8 pixels.
Point Slot(int index) { return Point{16 + 8 + 42 * index + 21, 8 + 27}; }

constexpr int kClientW = 539, kClientH = 350;

// The tab strip as the backend lays it out, measured in the same face.
Point Tab(const std::string& display, int tab, int selected) {
  static std::vector<int> widths;
  static int height = 0;
  if (widths.empty()) {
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
  return Point{16 + (r.Left + r.Right) / 2, 64 + (r.Top + r.Bottom) / 2};
}

// The widgets' values from the text a window publishes ("Name=value" lines).
std::map<std::string, std::string> Widgets(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (const auto eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  return values;
}

class Editor : public ::testing::Test {
protected:
  Editor() : Editor(1024, 768) {}
  // On a screen of that size.
  Editor(int width, int height) : x(width, height) {}

  void SetUp() override {
    for (const char* sub : {"state", "run", "home", "data"}) fs::create_directory(dir.path() / sub);
    fs::permissions(dir.path() / "run", fs::perms::owner_all);
    save = dir.file("data/savedata.dat");
    testsupport::WriteFile(save, original);
  }

  std::map<std::string, std::string> Env() const {
    // A bare X server, no desktop session: the program's own file dialog.
    return {{"DISPLAY", x.Display()},
            {"XDG_CURRENT_DESKTOP", ""},
            {"DESKTOP_SESSION", ""},
            {"XDG_STATE_HOME", dir.file("state")},
            {"XDG_RUNTIME_DIR", dir.file("run")},
            {"HOME", dir.file("home")}};
  }

  Process Start(std::map<std::string, std::string> extra = {}, const std::string& exe = SAVEEDIT_EXE) {
    auto env = Env();
    for (auto& [k, v] : extra) env[k] = v;
    return Process({exe}, env, dir.file("data"));
  }
  // The program given these arguments, started in the folder Cwd of the
  // test's.
  Process StartWith(const std::vector<std::string>& args, const std::string& cwd = "data") {
    std::vector<std::string> argv = {SAVEEDIT_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return Process(argv, Env(), dir.file(cwd));
  }

  // The program given these arguments, its standard error going to the
  // file that Stderr() reads.
  Process StartLogged(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"sh", "-c", "exec \"$0\" \"$@\" 2>\"$STDERR_FILE\"", SAVEEDIT_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    auto env = Env();
    env["STDERR_FILE"] = dir.file("stderr.txt");
    return Process(argv, env, dir.file("data"));
  }
  std::string Stderr() const { return Text(dir.file("stderr.txt")); }

  static std::string Text(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string Registry() const { return Text(dir.file("state/saveedit/registry.reg")); }
  // The placement stored under Key (UNIT1, Aboutman) is, or soon is, the
  // outer frame of a window of that border style whose client area lay at G.
  void ExpectPlacementStored(const char* key, TFormBorderStyle style, xtest::XServer::Geometry g) {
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
  // Moves W (there is no window manager: the move is the window's own) and
  // waits until it lies there.
  void MoveTo(Window w, int left, int top) {
    x.Xdotool({"windowmove", std::to_string(w), std::to_string(left), std::to_string(top)});
    for (const auto end = xtest::Clock::now() + 5s; x.GeometryOf(w).x != left || x.GeometryOf(w).y != top;
         std::this_thread::sleep_for(20ms))
      ASSERT_LT(xtest::Clock::now(), end) << "the window did not move";
  }

  // The same with no display at all ($DISPLAY unset), as a later start
  // from a terminal without one or a service would be.
  Process StartWithoutDisplay(const std::vector<std::string>& args, const std::string& cwd = "data") {
    std::vector<std::string> argv = {"env", "-u", "DISPLAY", SAVEEDIT_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return Process(argv, Env(), dir.file(cwd));
  }
  // The program run to its end with no display; its exit code and what it
  // wrote to its standard output and error.
  xtest::RunResult RunWithoutDisplay(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"sh", "-c", "exec 2>&1; exec env -u DISPLAY \"$0\" \"$@\"", SAVEEDIT_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return xtest::Run(argv, Env());
  }

  // Drops Text onto the window at a point, as a file manager does (XDND),
  // with the pointer there as in a real drag; xdnd_drop's exit code, 0 when
  // the drop was taken.
  int Drop(Window w, Point at, const std::string& text) {
    x.Xdotool({"mousemove", "--window", std::to_string(w), std::to_string(at.x), std::to_string(at.y)});
    return xtest::Run({XDND_DROP_EXE, std::to_string(w), std::to_string(at.x), std::to_string(at.y), text},
                      {{"DISPLAY", x.Display()}})
        .exitCode;
  }

  Window MainWindow(Process& p) {
    const auto w = x.WaitWindow(p.Pid(), "^ヴェルノア$");
    if (!w) throw std::runtime_error("the editor window did not appear");
    return *w;
  }

  struct Box {
    Window window;
    std::string text;
  };
  // The next message box of P with that caption, and its text.
  Box Message(Process& p, const std::string& caption) {
    const auto w = x.WaitWindow(p.Pid(), "^" + caption + "$");
    if (!w) throw std::runtime_error("no message box \"" + caption + "\"; " + Windows(p));
    return Box{*w, x.TextProperty(*w, "_SAVEEDIT_MESSAGE").value_or("(no text)")};
  }
  // What P shows, for a failure's message; the main window's picture is
  // kept in the test's folder.
  std::string Windows(Process& p) {
    std::string list = "its windows:";
    for (Window w : x.FindWindows(p.Pid(), ".*")) list += " \"" + x.Title(w) + "\"";
    if (const auto main = x.FindWindows(p.Pid(), "^ヴェルノア$"); !main.empty()) {
      const std::string shot = ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(".xwd");
      xtest::Run({"xwd", "-silent", "-id", std::to_string(main.front()), "-out", shot}, {{"DISPLAY", x.Display()}});
      list += "; picture in " + (fs::current_path() / shot).string();
    }
    return list;
  }

  void Answer(const Box& box, const std::string& key) {
    x.Key(box.window, key);
    if (!x.WaitGone(box.window)) throw std::runtime_error("the message box stayed open");
  }
  // A box's buttons as it publishes them, left to right, and the one with
  // the focus when it opened (which Enter presses).
  struct Buttons {
    std::vector<std::string> captions;
    std::string focused;
  };
  Buttons ButtonsOf(const Box& box) {
    Buttons b;
    auto shown = Widgets(x.TextProperty(box.window, "_SAVEEDIT_WIDGETS").value_or(""));
    for (int i = 1; shown.count("Button" + std::to_string(i)); ++i) b.captions.push_back(shown["Button" + std::to_string(i)]);
    if (shown.count(shown["Focus"])) b.focused = shown[shown["Focus"]];
    return b;
  }
  // Answers a question with the button of that caption, by the keys: Tab
  // from the focused one to it, then Enter.
  void Choose(const Box& box, const std::string& caption) {
    const Buttons b = ButtonsOf(box);
    const auto at = [&](const std::string& c) { return std::find(b.captions.begin(), b.captions.end(), c) - b.captions.begin(); };
    const auto n = static_cast<long>(b.captions.size());
    if (at(caption) == n || at(b.focused) == n) throw std::runtime_error("the box has no button " + caption);
    for (long i = 0; i < (at(caption) - at(b.focused) + n) % n; ++i) x.Key(box.window, "Tab");
    Answer(box, "Return");
  }

  void Click(Window w, Point at) { x.Click(w, at.x, at.y); }
  void Type(Window w, Point at, const std::string& text) {
    Click(w, at);
    x.Key(w, "ctrl+a");
    x.Type(w, text);
  }

  // The load button and the open-file dialog, with a name typed in: the
  // dialog starts in the program's folder. (xdotool types characters
  // outside the keyboard map by remapping a key for a moment, which races
  // with the program's reading of it: the name is kept to ASCII.)
  void Load(Process& p, Window w, const std::string& path) {
    Click(w, kLoad);
    const auto dialog = x.WaitWindow(p.Pid(), "^ファイルを開く$");
    if (!dialog) throw std::runtime_error("the open-file dialog did not appear");
    x.Type(*dialog, path);
    x.Key(*dialog, "Return");
    if (!x.WaitGone(*dialog)) throw std::runtime_error("the open-file dialog stayed open");
  }

  // Types 42 into Att of the shown record (slot Slot, the first tab) and
  // writes: File, the one loaded, has that byte changed and no other.
  void WriteAtt42(Process& p, Window w, int slot, const std::string& file) {
    Type(w, kAtt, "42");
    Click(w, kWrite);
    const Box done = Message(p, "saveedit");
    EXPECT_EQ(done.text, "データを書き換えました。");
    Answer(done, "Return");
    Bytes expected = original;
    expected.at(static_cast<std::size_t>(*RecordOffset(slot, 0) + 4)) = 42;
    EXPECT_TRUE(ReadFile(file) == expected) << file << " is not the loaded file with Att 42";
  }

  // Waits until the widgets of W show Expected (each named one); what they
  // show then.
  std::map<std::string, std::string> WaitShown(Window w, const std::map<std::string, std::string>& expected) {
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
  // The widgets' values that show record (Slot, Tab) of Bytes, and the slot
  // and tab chosen.
  std::map<std::string, std::string> RecordOf(const Bytes& b, int slot, int tab) {
    std::map<std::string, std::string> values{{"RadioGroup1", std::to_string(slot)},
                                              {"TabControl1", std::to_string(tab)}};
    for (const auto& f : savelayout::Fields) values[f.EditName] = std::to_string(Byte(b, slot, tab, f.Position));
    return values;
  }

  int32_t Byte(const Bytes& b, int slot, int tab, int position) {
    return static_cast<int8_t>(b.at(static_cast<std::size_t>(*RecordOffset(slot, tab) + position)));
  }

  xtest::XServer x;
  TempDir dir;
  Bytes original = testsupport::SaveFixture();
  std::string save;
};

TEST_F(Editor, StartsCentredInItsDesignedSizeWithJapaneseGlyphs) {
  Process p = Start();
  const Window w = MainWindow(p);
  const auto g = x.GeometryOf(w);
  // 547 x 377 outside: the client area within the classic frame.
  EXPECT_EQ(g.width, kClientW);
  EXPECT_EQ(g.height, kClientH);
  EXPECT_EQ(g.x, (x.Width() - 547) / 2 + 4);
  EXPECT_EQ(g.y, (x.Height() - 377) / 2 + 23);

  // Real glyphs: at least one stroke per character and no empty boxes. A
  // face without Japanese draws one empty box per character, and a missing
  // face nothing at all.
  struct Caption {
    const char* text;
    int left, top, right, bottom;
  };
  const Caption captions[] = {{"ファイル読み込み", 388, 19, 517, 38}, {"ファイルを読み込んで下さい", 20, 180, 365, 206}};
  const auto glyphsDrawn = [&](Process& program, const char* file) {
    // The window is mapped (black) before it is drawn; the whole picture
    // comes at once (double buffering), so the first one whose background
    // is the light face colour is the finished one.
    const Window win = MainWindow(program);
    std::optional<xtest::Screenshot> shot;
    const auto deadline = xtest::Clock::now() + 15s;
    for (;;) {
      shot.emplace(x, win, dir.file(file));
      if (shot->Brightness(6, 56) > 150 || xtest::Clock::now() > deadline) break;
      std::this_thread::sleep_for(20ms);
    }
    bool all = true;
    for (const Caption& c : captions) {
      const auto strokes = shot->Strokes(c.left, c.top, c.right, c.bottom);
      const auto boxes = std::count_if(strokes.begin(), strokes.end(), [](const auto& s) { return s.hollowBox; });
      const int characters = static_cast<int>(fl_utf_nb_char(reinterpret_cast<const unsigned char*>(c.text),
                                                             static_cast<int>(std::strlen(c.text))));
      const bool glyphs = static_cast<int>(strokes.size()) >= characters && boxes == 0;
      if (!glyphs)
        std::printf("%s: %zu strokes, %d empty boxes for %d characters (%s)\n", c.text, strokes.size(),
                    static_cast<int>(boxes), characters, file);
      all = all && glyphs;
    }
    if (!all) fs::copy_file(dir.file(file), file, fs::copy_options::overwrite_existing);
    return all;
  };
  EXPECT_TRUE(glyphsDrawn(p, "editor.xwd"));

  // The icon for the window manager, in the installed sizes, each opaque in
  // its middle (the shield) and clear in its corners.
  {
    Display* display = XOpenDisplay(x.Display().c_str());
    ASSERT_TRUE(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, MainWindow(p), XInternAtom(display, "_NET_WM_ICON", False), 0, 1L << 20, False,
                       XA_CARDINAL, &type, &format, &count, &after, &data);
    std::vector<int> sizes;
    const auto* v = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long at = 0; data && at + 2 <= count;) {
      const auto side = static_cast<int>(v[at]);
      if (static_cast<int>(v[at + 1]) != side || at + 2 + static_cast<unsigned long>(side) * side > count) break;
      sizes.push_back(side);
      const unsigned long* pixels = v + at + 2;
      // Xlib hands a CARDINAL over in a long, its sign spread above 32 bits.
      const auto alpha = [](unsigned long argb) { return (argb & 0xFFFFFFFFul) >> 24; };
      EXPECT_EQ(alpha(pixels[0]), 0u) << side;
      EXPECT_EQ(alpha(pixels[(side / 2) * side + side / 2]), 255u) << side;
      at += 2 + static_cast<unsigned long>(side) * side;
    }
    if (data) XFree(data);
    XCloseDisplay(display);
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 128, 256}));
  }

  // The same window where fontconfig knows no Japanese face: the check fails.
  const fs::path latin = "/usr/share/fonts/truetype/dejavu";
  if (fs::exists(latin)) {
    p.Kill(SIGKILL);
    p.Wait(5s);
    std::ofstream(dir.file("fonts.conf")) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << latin.string()
                                          << "</dir><cachedir>" << dir.file("fontcache") << "</cachedir></fontconfig>\n";
    Process q = Start({{"FONTCONFIG_FILE", dir.file("fonts.conf")}});
    EXPECT_FALSE(glyphsDrawn(q, "nofont.xwd"));
  }
}

TEST_F(Editor, WholeRoadWritesTheEditedByteAndKeepsABackup) {
  Process p = Start();
  const Window w = MainWindow(p);

  // A cancelled dialog says nothing (a message would stand in the way of
  // the next load and be the write's message).
  Click(w, kLoad);
  const auto dialog = x.WaitWindow(p.Pid(), "^ファイルを開く$");
  ASSERT_TRUE(dialog);
  x.Key(*dialog, "Escape");
  ASSERT_TRUE(x.WaitGone(*dialog));

  Load(p, w, "savedata.dat");
  Click(w, Slot(2));
  Type(w, kAtt, "42");
  Click(w, Tab(x.Display(), 3, 0));  // タリム
  Click(w, Tab(x.Display(), 0, 3));  // back to ザンベルク
  Click(w, kWrite);
  const Box done = Message(p, "saveedit");
  EXPECT_EQ(done.text, "データを書き換えました。");
  Answer(done, "Return");

  Bytes expected = original;
  expected.at(static_cast<std::size_t>(*RecordOffset(2, 0) + 4)) = 42;
  EXPECT_TRUE(ReadFile(save) == expected) << "only Att of slot ３, ザンベルク may change";
  EXPECT_TRUE(ReadFile(dir.file("data/savedata.BAK")) == original);

  Click(w, kExit);
  Answer(Message(p, "終了"), "Return");
  EXPECT_EQ(p.Wait(10s), 0);
}

// The boxes show the record of the slot and tab chosen, after a load and
// after a switch: read from the widgets themselves, not from the program's
// own idea of them.
TEST_F(Editor, TheBoxesShowTheChosenRecordAfterALoadAndASwitch) {
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, Slot(4));
  Load(p, w, "savedata.dat");
  const auto expect = [&](int slot, int tab) {
    const auto expected = RecordOf(original, slot, tab);
    EXPECT_EQ(WaitShown(w, expected), expected) << "slot " << slot << ", tab " << tab;
  };
  expect(4, 0);
  // Each box tips its range.
  const std::map<std::string, std::string> tips{{"Edit1.Hint", "0～3"}, {"Edit4.Hint", "0～99"}};
  EXPECT_EQ(WaitShown(w, tips), tips);
  Click(w, Tab(x.Display(), 5, 0));  // ロザナ
  expect(4, 5);
  Click(w, Slot(1));
  expect(1, 5);
}

// A refused value stops whatever left its box, a click or a key: the write,
// a tab, a slot, the Tab key. The box shows what it held before, the keys
// still go to it, and only the value finally typed there is written.
TEST_F(Editor, ARefusedValueStopsTheClickOrKeyThatLeftItsBox) {
  Process p = Start();
  const Window w = MainWindow(p);
  Load(p, w, "savedata.dat");
  Click(w, Slot(5));
  Type(w, kLevel, "4");
  x.Key(w, "Tab");  // leaving by Tab: refused, the keys stay in Level
  Box range = Message(p, "入力確認");
  EXPECT_EQ(range.text, "値が無効です。有効値は（0～3）です。");
  Answer(range, "Return");
  const std::map<std::string, std::string> level{{"Edit1", std::to_string(Byte(original, 5, 0, 8))}};
  EXPECT_EQ(WaitShown(w, level), level) << "the refused 4 is not gone";
  x.Key(w, "ctrl+a");
  x.Type(w, "2");
  Type(w, kAtt, "150");

  // The radio group and the tab strip as they show slot ６ and tab 0.
  const struct { int x, y, w, h; } radio{16, 8, 353, 41}, strip{16, 64, 353, 40};
  const auto pixels = [&](auto r) { return x.Pixels(w, r.x, r.y, r.w, r.h); };
  const auto radioBefore = x.SettledPixels(w, radio.x, radio.y, radio.w, radio.h),
             stripBefore = x.SettledPixels(w, strip.x, strip.y, strip.w, strip.h);
  ASSERT_FALSE(radioBefore.empty());
  ASSERT_FALSE(stripBefore.empty());
  // Unchanged once the window has been drawn again after the message.
  const auto shownAgain = [&](auto r, const std::vector<std::uint32_t>& before) {
    const auto deadline = xtest::Clock::now() + 3s;
    while (pixels(r) != before) {
      if (xtest::Clock::now() > deadline) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  };

  Click(w, kWrite);
  range = Message(p, "入力確認");
  EXPECT_EQ(range.text, "値が無効です。有効値は（0～99）です。");
  Answer(range, "Return");
  const std::map<std::string, std::string> att{{"Edit4", std::to_string(Byte(original, 5, 0, 4))}};
  EXPECT_EQ(WaitShown(w, att), att) << "the refused 150 is not gone";
  // Keys typed after the answer reach the box: had the write gone on, its
  // message would be up by then and take them.
  x.Key(w, "ctrl+a");
  x.Type(w, "120");
  const std::map<std::string, std::string> typed{{"Edit4", "120"}};
  EXPECT_EQ(WaitShown(w, typed), typed) << "the keys after the answer did not reach the box";
  EXPECT_TRUE(x.FindWindows(p.Pid(), "^saveedit$").empty()) << "the write went on";
  EXPECT_TRUE(ReadFile(save) == original);
  EXPECT_FALSE(fs::exists(dir.file("data/savedata.BAK")));

  Click(w, Tab(x.Display(), 3, 0));
  Answer(Message(p, "入力確認"), "Return");
  EXPECT_TRUE(shownAgain(strip, stripBefore)) << "the tab strip does not show tab 0; " << Windows(p);

  x.Key(w, "ctrl+a");
  x.Type(w, "130");
  Click(w, Slot(2));
  Answer(Message(p, "入力確認"), "Return");
  EXPECT_TRUE(shownAgain(radio, radioBefore)) << "the radio group does not show slot ６; " << Windows(p);

  x.Key(w, "ctrl+a");
  x.Type(w, "77");
  Click(w, kWrite);
  const Box done = Message(p, "saveedit");
  EXPECT_EQ(done.text, "データを書き換えました。");
  Answer(done, "Return");

  Bytes expected = original;
  expected.at(static_cast<std::size_t>(*RecordOffset(5, 0) + 8)) = 2;
  expected.at(static_cast<std::size_t>(*RecordOffset(5, 0) + 4)) = 77;
  EXPECT_TRUE(ReadFile(save) == expected) << "only Level and Att of slot ６, ザンベルク may change";
}

// A click on a tab takes the keyboard focus, as a button or a slot does:
// digits typed next reach no edit box, and the arrow keys switch tabs.
// Ctrl+Tab and Ctrl+Shift+Tab switch tabs from anywhere, the slots too. The
// strip shows each tab the keys chose.
TEST_F(Editor, ATabClickTakesTheFocusAndKeysSwitchTabs) {
  Process p = Start();
  const Window w = MainWindow(p);
  Load(p, w, "savedata.dat");
  Click(w, Slot(2));
  Type(w, kAtt, "39");
  const auto strip = [&](int tab) {
    const std::map<std::string, std::string> expected{{"TabControl1", std::to_string(tab)}};
    return WaitShown(w, expected) == expected;
  };
  Click(w, Tab(x.Display(), 3, 0));  // タリム
  x.Type(w, "7");
  x.Key(w, "Right");
  EXPECT_TRUE(strip(4)) << "→";
  x.Key(w, "Right");
  EXPECT_TRUE(strip(5)) << "→";
  x.Key(w, "Left");  // フェネラ
  EXPECT_TRUE(strip(4)) << "←";
  Type(w, kAtt, "55");
  Click(w, Slot(3));  // slot ４, still フェネラ; the focus on the slots
  x.Key(w, "ctrl+Tab");  // ロザナ
  EXPECT_TRUE(strip(5)) << "Ctrl+Tab";
  x.Key(w, "ctrl+shift+Tab");
  EXPECT_TRUE(strip(4)) << "Ctrl+Shift+Tab";
  x.Key(w, "ctrl+shift+Tab");  // タリム
  EXPECT_TRUE(strip(3)) << "Ctrl+Shift+Tab";
  // The strip knows where it is: a click on ザンベルク goes there.
  Click(w, Tab(x.Display(), 0, 3));
  EXPECT_TRUE(strip(0)) << "a click on the first tab";
  Click(w, Tab(x.Display(), 3, 0));
  EXPECT_TRUE(strip(3));
  Type(w, kDef, "66");
  Click(w, kWrite);
  Answer(Message(p, "saveedit"), "Return");

  Bytes expected = original;
  expected.at(static_cast<std::size_t>(*RecordOffset(2, 0) + 4)) = 39;
  expected.at(static_cast<std::size_t>(*RecordOffset(2, 4) + 4)) = 55;
  expected.at(static_cast<std::size_t>(*RecordOffset(3, 3) + 6)) = 66;
  const Bytes now = ReadFile(save);
  EXPECT_TRUE(now == expected) << "Att of slot ３ ザンベルク " << Byte(now, 2, 0, 4) << ", Att of slot ３ タリム "
                               << Byte(now, 2, 3, 4) << ", Att of slot ３ フェネラ " << Byte(now, 2, 4, 4)
                               << ", Def of slot ４ タリム " << Byte(now, 3, 3, 6) << "; " << Windows(p);
}

// クリアー, and the other buttons that do not store the box, go on after a
// refusal: text that is no number is a typo that clear undoes.
TEST_F(Editor, ClearAfterTextThatIsNoNumberGivesTheRecordBack) {
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, Slot(2));
  Load(p, w, "savedata.dat");
  Type(w, kAtt, "abc");
  Click(w, kClear);
  const Box refused = Message(p, "saveedit");
  EXPECT_EQ(refused.text, "'abc' は有効な整数値ではありません.");
  Answer(refused, "Return");
  const auto record = RecordOf(original, 2, 0);
  EXPECT_EQ(WaitShown(w, record), record);

  Type(w, kAtt, "abc");
  Click(w, kExit);
  Answer(Message(p, "saveedit"), "Return");
  const Box exit = Message(p, "終了");  // the exit goes on, and asks
  EXPECT_EQ(exit.text, "作業を終了しますか？");
  Answer(exit, "Escape");
  EXPECT_TRUE(p.Running());
  EXPECT_EQ(WaitShown(w, record), record);
}

// The close box asks about unsaved edits: Escape keeps the editor and the
// edits, いいえ throws them away. The status bar names them meanwhile and
// fits its panel with the short-file note.
TEST_F(Editor, TheCloseBoxAsksAboutUnsavedEditsAndTheStatusBarNamesThem) {
  Bytes shortFile(original.begin(), original.begin() + 1000);
  testsupport::WriteFile(save, shortFile);
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, Slot(0));
  Load(p, w, "savedata.dat");
  TFont font;
  font.SetName("ＭＳ Ｐゴシック");
  font.SetHeight(-12);
  fl_open_display(XOpenDisplay(x.Display().c_str()));
  fl_font(fltkbackend::FontOf(font), fltkbackend::SizeOf(font));
  // The panel reaches to the size grip (16 pixels), its text 5 pixels in.
  const double panel = kClientW - 16 - 5;
  const std::string note = "短いファイル（1000 バイト）　";
  std::map<std::string, std::string> bar{{"StatusBar1", note + save}};
  EXPECT_EQ(WaitShown(w, bar), bar);
  EXPECT_LE(fl_width((note + save).c_str()), panel) << "the status bar cuts " << note + save;
  // The marks go before the name and leave it most of the panel; the path
  // that no longer fits loses its middle, never its folder and name.
  Type(w, kAtt, "42");
  const std::string marks = "＊未書き込み　" + note;
  EXPECT_LE(fl_width(marks.c_str()), panel / 2) << marks;
  std::string shown;
  for (const auto end = xtest::Clock::now() + 5s; xtest::Clock::now() < end; std::this_thread::sleep_for(20ms)) {
    shown = Widgets(x.TextProperty(w, "_SAVEEDIT_WIDGETS").value_or(""))["StatusBar1"];
    if (shown.rfind(marks + "/", 0) == 0) break;
  }
  ASSERT_GT(fl_width((marks + save).c_str()), panel) << "the test's path is too short to be shortened";
  EXPECT_EQ(shown.rfind(marks + "/", 0), 0u) << shown;
  EXPECT_TRUE(shown.ends_with("…/data/savedata.dat")) << shown;
  EXPECT_LE(fl_width(shown.c_str()), panel) << shown;

  x.RequestClose(w);
  Box question = Message(p, "書き込みの確認");
  EXPECT_NE(question.text.find("まだ書き込んでいない変更があります。"), std::string::npos) << question.text;
  Answer(question, "Escape");
  EXPECT_TRUE(p.Running());
  EXPECT_EQ(WaitShown(w, {{"Edit4", "42"}}), (std::map<std::string, std::string>{{"Edit4", "42"}}));

  x.RequestClose(w);
  Choose(Message(p, "書き込みの確認"), "書き込まない");
  EXPECT_EQ(p.Wait(10s), 0);
  EXPECT_TRUE(ReadFile(save) == shortFile);
}

// The game saves while the editor is open: the write asks before it puts
// anything over the newer file, and each answer does what it says, read
// from the widgets and the file: 重ねて書き込む writes only the player's Att onto the
// newer file, 読み込み直す loads the newer file and drops the edit, Escape leaves
// both as they are.
TEST_F(Editor, AFileTheGameChangedSinceTheLoadIsAskedAboutAtTheWrite) {
  const int32_t record = *RecordOffset(2, 0);
  Bytes newer = testsupport::PatternBytes(original.size(), 51);
  newer.at(static_cast<std::size_t>(record + 4)) = 30;  // the game's Att
  newer.at(static_cast<std::size_t>(record + 6)) = 12;  // and its Def
  Bytes merged = newer;
  merged.at(static_cast<std::size_t>(record + 4)) = 42;
  const auto gameSaves = [&] {
    testsupport::WriteFile(dir.file("data/game.tmp"), newer);
    fs::rename(dir.path() / "data" / "game.tmp", fs::path(save));
  };
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, Slot(2));
  Load(p, w, "savedata.dat");

  // Escape: nothing is written, the edit stays.
  Type(w, kAtt, "42");
  gameSaves();
  Click(w, kWrite);
  Box question = Message(p, "ファイルが書き換えられています");
  EXPECT_NE(question.text.find("ほかのプログラム"), std::string::npos) << question.text;
  Answer(question, "Escape");
  EXPECT_EQ(WaitShown(w, {{"Edit4", "42"}}), (std::map<std::string, std::string>{{"Edit4", "42"}}));
  EXPECT_TRUE(ReadFile(save) == newer);

  // 重ねて書き込む (Enter): the player's Att onto the newer file; its Def shows now.
  Click(w, kWrite);
  question = Message(p, "ファイルが書き換えられています");
  EXPECT_EQ(ButtonsOf(question).captions, (std::vector<std::string>{"重ねて書き込む", "読み込み直す", "キャンセル"}));
  EXPECT_EQ(ButtonsOf(question).focused, "重ねて書き込む");
  Answer(question, "Return");
  const Box done = Message(p, "saveedit");
  EXPECT_EQ(done.text.rfind("データを書き換えました。", 0), 0u) << done.text;
  Answer(done, "Return");
  EXPECT_TRUE(ReadFile(save) == merged) << "only Att of the shown record may be the player's";
  EXPECT_TRUE(ReadFile(dir.file("data/savedata.BAK")) == newer) << "the backup is the file the game left";
  const std::map<std::string, std::string> afterMerge{{"Edit4", "42"}, {"Edit5", "12"}};
  EXPECT_EQ(WaitShown(w, afterMerge), afterMerge);

  // いいえ: the newer file is loaded again and the edit is gone.
  Type(w, kAtt, "50");
  gameSaves();
  Click(w, kWrite);
  Choose(Message(p, "ファイルが書き換えられています"), "読み込み直す");
  const std::map<std::string, std::string> reloaded{{"Edit4", "30"}, {"Edit5", "12"}};
  EXPECT_EQ(WaitShown(w, reloaded), reloaded);
  EXPECT_TRUE(ReadFile(save) == newer);

  x.RequestClose(w);  // nothing unsaved: no question
  EXPECT_EQ(p.Wait(10s), 0);
}

// A save deleted or moved away since the load is asked about at the write:
// キャンセル does nothing and keeps the edit, 新しく作る (Enter) makes the
// file anew from the window's content (and, there being no old content, no
// backup).
TEST_F(Editor, ASaveMovedAwaySinceTheLoadIsAskedAboutAtTheWrite) {
  const int32_t record = *RecordOffset(2, 0);
  Bytes written = original;
  written.at(static_cast<std::size_t>(record + 4)) = 42;
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, Slot(2));
  Load(p, w, "savedata.dat");
  Type(w, kAtt, "42");
  fs::rename(fs::path(save), dir.path() / "data" / "moved.dat");

  Click(w, kWrite);
  Box question = Message(p, "ファイルがありません");
  EXPECT_NE(question.text.find("削除されたか、別の場所に移されています"), std::string::npos) << question.text;
  EXPECT_EQ(ButtonsOf(question).captions, (std::vector<std::string>{"新しく作る", "キャンセル"}));
  EXPECT_EQ(ButtonsOf(question).focused, "新しく作る");
  Choose(question, "キャンセル");
  EXPECT_EQ(WaitShown(w, {{"Edit4", "42"}}), (std::map<std::string, std::string>{{"Edit4", "42"}}));
  EXPECT_FALSE(fs::exists(fs::path(save)));

  Click(w, kWrite);
  Answer(Message(p, "ファイルがありません"), "Return");
  const Box done = Message(p, "saveedit");
  EXPECT_EQ(done.text.rfind("データを書き換えました。", 0), 0u) << done.text;
  Answer(done, "Return");
  EXPECT_TRUE(ReadFile(save) == written);
  EXPECT_FALSE(fs::exists(dir.path() / "data" / "savedata.BAK"));

  x.RequestClose(w);  // written: no question
  EXPECT_EQ(p.Wait(10s), 0);
}

// The widgets of W once Holds is true of what they show (their "Name=value"
// lines); what they show at the last look, after at most 10 seconds.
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

// The lines of a list box as its widget publishes them: the chosen line's
// number first.
std::vector<std::string> ListLines(const std::string& value) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = value.find('\x1F', from)) != std::string::npos; from = at + 1)
    lines.push_back(value.substr(from, at - from));
  lines.push_back(value.substr(from));
  return lines;
}

// A "game" saves while the editor is open: in place, by a rename over the
// file, with the player's edits unsaved, and by removing it. The window
// follows, read back from its widgets.
TEST_F(Editor, TheGamesSavesReachTheWindowAsTheyHappen) {
  Process p = StartWith({"savedata.dat"});
  const Window w = MainWindow(p);
  Click(w, Slot(2));
  const auto record = [&](const Bytes& b) { return RecordOf(b, 2, 0); };
  EXPECT_EQ(WaitShown(w, record(original)), record(original));
  const auto statusHas = [&](const std::string& text) {
    return [text](std::map<std::string, std::string>& shown) {
      return shown["StatusBar1"].find(text) != std::string::npos;
    };
  };
  const std::string reread = "にファイルがほかのプログラムに書き換えられたため、読み込み直しました";

  Bytes newer = original;
  newer.at(static_cast<std::size_t>(*RecordOffset(2, 0) + 4)) = 31;
  testsupport::WriteFile(save, newer);  // in place
  auto shown = WaitWidgets(x, w, statusHas(reread));
  EXPECT_NE(shown["StatusBar1"].find(reread), std::string::npos) << shown["StatusBar1"];
  EXPECT_EQ(WaitShown(w, record(newer)), record(newer));

  Type(w, kDef, "7");  // the player's, unsaved, the focus in the box
  newer.at(static_cast<std::size_t>(*RecordOffset(2, 0) + 4)) = 32;
  newer.at(static_cast<std::size_t>(*RecordOffset(2, 0) + 6)) = 33;
  testsupport::WriteFile(dir.file("data/game.tmp"), newer);
  fs::rename(dir.path() / "data" / "game.tmp", fs::path(save));  // by rename
  shown = WaitWidgets(x, w, statusHas("重なる変更"));
  EXPECT_EQ(shown["StatusBar1"].rfind("＊未書き込み　", 0), 0u) << shown["StatusBar1"];
  EXPECT_NE(shown["StatusBar1"].find("（重なる変更: ３ ザンベルク Ｄｅｆ）"), std::string::npos) << shown["StatusBar1"];
  EXPECT_EQ(shown["Edit5"], "7");
  EXPECT_EQ(shown["Edit4"], "31") << "replaced while edits were unsaved";

  fs::remove(fs::path(save));
  shown = WaitWidgets(x, w, statusHas("にファイルが削除されたか、別の場所に移されました"));
  EXPECT_NE(shown["StatusBar1"].find("削除されたか"), std::string::npos) << shown["StatusBar1"];
  EXPECT_EQ(shown["Edit5"], "7");
  Click(w, kWrite);  // asks whether to make the file anew
  Choose(Message(p, "ファイルがありません"), "キャンセル");
}

// Three writes, the history window: its list and the differences read
// back, the first content taken back and written; the file is that
// content, and the history keeps the one before.
TEST_F(Editor, TheHistoryWindowTakesTheFirstContentBack) {
  Process p = StartWith({"savedata.dat"});
  const Window w = MainWindow(p);
  Click(w, Slot(2));
  EXPECT_EQ(WaitShown(w, RecordOf(original, 2, 0)), RecordOf(original, 2, 0));
  std::vector<Bytes> written;
  for (const char* att : {"11", "12", "13"}) {
    Type(w, kAtt, att);
    Click(w, kWrite);
    Answer(Message(p, "saveedit"), "Return");
    written.push_back(ReadFile(save));
  }
  x.Key(w, "ctrl+h");
  const auto history = x.WaitWindow(p.Pid(), "^バックアップ履歴$");
  ASSERT_TRUE(history) << Windows(p);
  auto shown = WaitWidgets(x, *history, [](auto& s) { return ListLines(s["ListBox1"]).size() == 4; });
  const std::vector<std::string> copies = ListLines(shown["ListBox1"]);
  ASSERT_EQ(copies.size(), 4u) << shown["ListBox1"];
  EXPECT_EQ(copies[0], "0");  // the newest chosen
  for (std::size_t i = 1; i < copies.size(); ++i) EXPECT_TRUE(copies[i].ends_with(" バイト\t1")) << copies[i];

  // The oldest, the file as it was before the first write, by the keys.
  x.Focus(*history);
  x.Key(*history, "Down Down");
  const std::string oldAtt = std::to_string(Byte(original, 2, 0, 4));
  shown = WaitWidgets(x, *history, [](auto& s) { return ListLines(s["ListBox1"])[0] == "2"; });
  EXPECT_EQ(ListLines(shown["ListBox2"]), (std::vector<std::string>{"-1", "３\tザンベルク\tＡｔｔ\t" + oldAtt + "\t13"}));
  std::istringstream button(shown["Button1.Bounds"]);
  int bx = 0, by = 0, bw = 0, bh = 0;
  ASSERT_TRUE(button >> bx >> by >> bw >> bh) << shown["Button1.Bounds"];
  x.Click(*history, bx + bw / 2, by + bh / 2);
  ASSERT_TRUE(x.WaitGone(*history));

  auto expected = RecordOf(original, 2, 0);
  EXPECT_EQ(WaitShown(w, expected), expected);
  shown = WaitWidgets(x, w, [](auto& s) { return s["StatusBar1"].rfind("＊未書き込み　", 0) == 0; });
  EXPECT_NE(shown["StatusBar1"].find("のバックアップの内容に戻しました"), std::string::npos) << shown["StatusBar1"];
  EXPECT_TRUE(ReadFile(save) == written[2]) << "written before ファイル書き込み";

  Click(w, kWrite);
  Answer(Message(p, "saveedit"), "Return");
  EXPECT_TRUE(ReadFile(save) == original);
  // The history: the file before each write, the third write's content the newest.
  std::vector<fs::path> kept;
  for (const auto& folder : fs::directory_iterator(dir.path() / "state" / "saveedit" / "backups"))
    for (const auto& file : fs::directory_iterator(folder.path()))
      if (file.path().extension() == ".dat") kept.push_back(file.path());
  std::sort(kept.begin(), kept.end());
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_TRUE(ReadFile(kept.back().string()) == written[2]);
  EXPECT_TRUE(ReadFile(kept.front().string()) == original);

  // Escape closes the window and takes nothing back.
  x.Key(w, "ctrl+h");
  const auto again = x.WaitWindow(p.Pid(), "^バックアップ履歴$");
  ASSERT_TRUE(again);
  x.Focus(*again);
  x.Key(*again, "Escape");
  EXPECT_TRUE(x.WaitGone(*again));
  shown = WaitWidgets(x, w, [](auto& s) { return !s["StatusBar1"].empty(); });
  EXPECT_EQ(shown["StatusBar1"].rfind("＊未書き込み", 0), std::string::npos) << shown["StatusBar1"];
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

TEST_F(Editor, ExitAsksFirstAndNoKeepsTheEditorRunning) {
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, kExit);
  Box question = Message(p, "終了");
  EXPECT_EQ(question.text, "作業を終了しますか？");
  Answer(question, "Escape");
  EXPECT_TRUE(p.Running());
  EXPECT_TRUE(x.Exists(w));

  // Space on the button that has the focus presses it again.
  x.Key(w, "space");
  question = Message(p, "終了");
  x.Key(question.window, "Tab");  // to いいえ
  Answer(question, "Return");
  EXPECT_TRUE(p.Running());

  Click(w, kExit);
  Answer(Message(p, "終了"), "Return");  // はい has the focus
  EXPECT_EQ(p.Wait(10s), 0);
}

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

// A file URI as a file manager writes it: every byte but the unreserved ones
// escaped.
std::string FileURI(const std::string& path) {
  std::string uri = "file://";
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

TEST_F(Editor, AFileOnTheCommandLineOpensOnceTheWindowIsShown) {
  Process p = StartWith({"savedata.dat"});  // relative to the folder it starts in
  Window w = MainWindow(p);
  Click(w, Slot(2));
  WriteAtt42(p, w, 2, save);
  EXPECT_TRUE(ReadFile(dir.file("data/savedata.BAK")) == original);
  p.Kill(SIGKILL);
  p.Wait(5s);

  // A file URI is decoded; a file that cannot be read gets the dialog's
  // message, naming it.
  Process q = StartWith({FileURI(dir.file("data/no such file.dat"))});
  MainWindow(q);
  const Box failed = Message(q, "saveedit");
  EXPECT_NE(failed.text.find("\"" + dir.file("data/no such file.dat") + "\" を開けません"), std::string::npos)
      << failed.text;
  q.Kill(SIGKILL);
  q.Wait(5s);

  // A URI that names no file of this computer is refused by its message,
  // not looked for as a relative path.
  fs::create_directories(dir.path() / "data" / "http:" / "example.com");
  testsupport::WriteFile(dir.file("data/http:/example.com/savedata.dat"), original);
  Process r = StartWith({"http://example.com/savedata.dat"});
  MainWindow(r);
  const Box refused = Message(r, "Saveedit");
  EXPECT_EQ(refused.text, "ファイル \"http://example.com/savedata.dat\" を開けません。ファイルの URI（file:）ではありません。");
}

// --help and --version need no display; an unknown option is refused with
// the usage; after "--" every argument names a file.
TEST_F(Editor, OptionsAreReadBeforeAnythingAndEndAtDoubleDash) {
  const struct {
    std::vector<std::string> args;
    int exit;
    std::string begins;
  } cases[] = {
      {{"--help"}, 0, "使い方: saveedit [ファイル]\n"},
      {{"savedata.dat", "--version"}, 0, "saveedit " SAVEEDIT_VERSION "\n"},
      {{"--frobnicate"}, 2, "saveedit: 不明なオプションです: --frobnicate\n使い方: saveedit [ファイル]\n"},
      {{"-x", "--help"}, 2, "saveedit: 不明なオプションです: -x\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const auto r = RunWithoutDisplay(c.args);
    EXPECT_EQ(r.exitCode, c.exit);
    EXPECT_EQ(r.out.substr(0, c.begins.size()), c.begins) << r.out;
  }
  testsupport::WriteFile(dir.file("data/--help"), original);
  Process p = StartWith({"--", "--help"});
  const Window w = MainWindow(p);
  Click(w, Slot(2));
  WriteAtt42(p, w, 2, dir.file("data/--help"));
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

// The drop goes to the whole window, so a file dropped over an edit box is
// opened, not typed into the box.
TEST_F(Editor, AFileDroppedOntoTheWindowOpens) {
  fs::create_directory(dir.path() / "drop here");
  const std::string dropped = dir.file("drop here/savedata.dat");
  testsupport::WriteFile(dropped, original);
  Process p = Start();
  const Window w = MainWindow(p);
  Load(p, w, "savedata.dat");
  Click(w, Slot(4));

  EXPECT_EQ(Drop(w, kAtt, FileURI(dropped) + "\r\n" + FileURI(save) + "\r\n"), 0);
  const Box refused = Message(p, "saveedit");
  EXPECT_EQ(refused.text, "開くファイルは一つだけにして下さい。");
  Answer(refused, "Return");

  EXPECT_EQ(Drop(w, kAtt, "file://otherhost" + dropped + "\r\n"), 0);
  const Box foreign = Message(p, "Saveedit");
  EXPECT_EQ(foreign.text, "ファイル \"file://otherhost" + dropped + "\" を開けません。別のコンピュータ（otherhost）のファイルです。");
  Answer(foreign, "Return");

  EXPECT_EQ(Drop(w, kAtt, "# from a file manager\r\n" + FileURI(dropped) + "\r\n"), 0);
  WriteAtt42(p, w, 4, dropped);
  EXPECT_TRUE(ReadFile(save) == original);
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

TEST_F(Editor, PlacementComesBackAfterACloseByTheCloseBox) {
  Process p = Start();
  const Window w = MainWindow(p);
  // The grip is where the drag below presses only once the window is drawn
  // at its size: a busy machine may show the window before that.
  ASSERT_TRUE(x.TextProperty(w, "_SAVEEDIT_WIDGETS", 10s)) << "the editor never drew its window";
  for (const auto end = xtest::Clock::now() + 10s;
       x.GeometryOf(w).width != kClientW || x.GeometryOf(w).height != kClientH; std::this_thread::sleep_for(20ms))
    ASSERT_LT(xtest::Clock::now(), end) << "the editor's window never got its designed size";
  x.Xdotool({"windowmove", std::to_string(w), "100", "120"});
  // Drag the size grip in the bottom right corner by (+90, +60).
  x.Xdotool({"mousemove", "--window", std::to_string(w), std::to_string(kClientW - 4), std::to_string(kClientH - 4)});
  x.Xdotool({"mousedown", "1"});
  x.Xdotool({"mousemove", "--window", std::to_string(w), std::to_string(kClientW + 86),
             std::to_string(kClientH + 56)});
  x.Xdotool({"mouseup", "1"});
  auto moved = x.GeometryOf(w);
  for (const auto end = xtest::Clock::now() + 5s;
       (moved.width != kClientW + 90 || moved.height != kClientH + 60) && xtest::Clock::now() < end;
       moved = x.GeometryOf(w))
    std::this_thread::sleep_for(20ms);
  EXPECT_EQ(moved.x, 100);
  EXPECT_EQ(moved.y, 120);
  EXPECT_EQ(moved.width, kClientW + 90);
  EXPECT_EQ(moved.height, kClientH + 60);

  x.RequestClose(w);  // no question on the close box
  EXPECT_EQ(p.Wait(10s), 0);
  ExpectPlacementStored("UNIT1", TFormBorderStyle::bsSizeable, {100, 120, kClientW + 90, kClientH + 60});

  Process again = Start();
  const auto back = x.GeometryOf(MainWindow(again));
  EXPECT_EQ(back.x, 100);
  EXPECT_EQ(back.y, 120);
  EXPECT_EQ(back.width, kClientW + 90);
  EXPECT_EQ(back.height, kClientH + 60);
}

// ---- windows destroyed from outside, and the display gone ------------------

// What the program reported of X errors: one line for each kind at most
// (at least one when Some), and never Xlib's own report, which ends the
// program.
void ExpectXErrorsReportedOnce(const std::string& stderrText, bool some) {
  EXPECT_EQ(stderrText.find("X Error of failed request"), std::string::npos) << stderrText;
  if (some) {
    EXPECT_NE(stderrText.find("X のエラーを無視して続けます"), std::string::npos) << stderrText;
  }
  std::istringstream lines(stderrText);
  std::set<std::string> seen;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("X のエラーを無視して続けます") == std::string::npos) continue;
    EXPECT_TRUE(seen.insert(line).second) << "reported twice: " << line;
  }
}

// Another client destroys the editor's window (xdotool windowclose; a
// session tool may): the editor closes as by its close box. Nothing unsaved:
// it ends at once, with 0, its placement stored and its hand-over socket
// gone, and the next start runs.
TEST_F(Editor, AWindowDestroyedFromOutsideEndsTheEditorAsItsCloseBoxWould) {
  Process p = StartLogged({});
  const Window w = MainWindow(p);
  ASSERT_TRUE(x.TextProperty(w, "_SAVEEDIT_WIDGETS", 10s)) << "the editor never drew its window";
  MoveTo(w, 100, 120);
  x.Xdotool({"windowclose", std::to_string(w)});
  EXPECT_EQ(p.Wait(10s), 0);
  ExpectPlacementStored("UNIT1", TFormBorderStyle::bsSizeable, {100, 120, kClientW, kClientH});
  EXPECT_FALSE(fs::exists(dir.path() / "run" / "saveedit" / "AppMutex.sock"));
  ExpectXErrorsReportedOnce(Stderr(), false);
  Process again = Start();
  EXPECT_EQ(x.GeometryOf(MainWindow(again)).x, 100);
}

// With unsaved edits it asks first, in a message box of its own: Escape
// keeps them, in a new window where the old one was; destroyed again, はい
// writes them, and the editor ends. The X errors that follow a window gone
// are reported once each, and end nothing.
TEST_F(Editor, AWindowDestroyedWithUnsavedEditsAsksAndKeepsOrWritesThem) {
  Process p = StartLogged({"savedata.dat"});
  const Window w = MainWindow(p);
  MoveTo(w, 100, 120);
  Click(w, Slot(1));
  Type(w, kAtt, "42");
  const std::map<std::string, std::string> unsaved{{"Edit4", "42"}, {"StatusBar1", "＊未書き込み　" + save}};
  ASSERT_EQ(WaitShown(w, unsaved), unsaved);

  x.Xdotool({"windowclose", std::to_string(w)});
  Answer(Message(p, "書き込みの確認"), "Escape");
  const Window again = MainWindow(p);
  EXPECT_NE(again, w);
  const auto g = x.GeometryOf(again);
  EXPECT_EQ(std::vector<int>({g.x, g.y, g.width, g.height}), std::vector<int>({100, 120, kClientW, kClientH}));
  EXPECT_EQ(WaitShown(again, unsaved), unsaved);
  EXPECT_TRUE(ReadFile(save) == original);

  x.Xdotool({"windowclose", std::to_string(again)});
  Answer(Message(p, "書き込みの確認"), "Return");  // はい
  const Box done = Message(p, "saveedit");
  EXPECT_EQ(done.text, "データを書き換えました。");
  Answer(done, "Return");
  EXPECT_EQ(p.Wait(10s), 0);
  Bytes expected = original;
  expected.at(static_cast<std::size_t>(*RecordOffset(1, 0) + 4)) = 42;
  EXPECT_TRUE(ReadFile(save) == expected) << "the edit was not written";
  ExpectPlacementStored("UNIT1", TFormBorderStyle::bsSizeable, {100, 120, kClientW, kClientH});
  EXPECT_FALSE(fs::exists(dir.path() / "run" / "saveedit" / "AppMutex.sock"));
  ExpectXErrorsReportedOnce(Stderr(), true);
}

// The about box destroyed from outside closes as by its OK, its placement
// stored; the requests on the window that is gone fail, and the editor
// goes on: a write works.
TEST_F(Editor, AnAboutBoxDestroyedFromOutsideClosesAndTheEditorGoesOn) {
  Process p = StartLogged({"savedata.dat"});
  const Window w = MainWindow(p);
  Click(w, kAbout);
  const auto box = x.WaitWindow(p.Pid(), "^About\\.\\.\\.$");
  ASSERT_TRUE(box) << Windows(p);
  MoveTo(*box, 50, 60);
  x.Xdotool({"windowclose", std::to_string(*box)});
  for (const auto end = xtest::Clock::now() + 5s; !x.FindWindows(p.Pid(), "^About\\.\\.\\.$").empty();
       std::this_thread::sleep_for(20ms))
    ASSERT_LT(xtest::Clock::now(), end) << "a new about box came instead";
  ExpectPlacementStored("Aboutman", TFormBorderStyle::bsDialog, {50, 60, 344, 302});
  Click(w, Slot(1));
  WriteAtt42(p, w, 1, save);
  EXPECT_TRUE(p.Running());
  ExpectXErrorsReportedOnce(Stderr(), true);
}

// A move the program reads only once its window is gone (the program was
// held up meanwhile) gives no place: FLTK asks the server where the
// window lies, the answer fails, and what it left was once stored as the
// about box's place. The place stored is the last one the window really had.
TEST_F(Editor, AMoveReadAfterTheWindowWasDestroyedIsNoPlaceToStore) {
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, kAbout);
  const auto box = x.WaitWindow(p.Pid(), "^About\\.\\.\\.$");
  ASSERT_TRUE(box) << Windows(p);
  const xtest::XServer::Geometry shown = x.GeometryOf(*box);
  ASSERT_EQ(::kill(p.Pid(), SIGSTOP), 0);
  x.Xdotool({"windowmove", std::to_string(*box), std::to_string(shown.x + 30), std::to_string(shown.y + 40)});
  x.Xdotool({"windowclose", std::to_string(*box)});
  ASSERT_EQ(::kill(p.Pid(), SIGCONT), 0);
  for (const auto end = xtest::Clock::now() + 5s; !x.FindWindows(p.Pid(), "^About\\.\\.\\.$").empty();
       std::this_thread::sleep_for(20ms))
    ASSERT_LT(xtest::Clock::now(), end) << "a new about box came instead";
  ExpectPlacementStored("Aboutman", TFormBorderStyle::bsDialog, {shown.x, shown.y, 344, 302});
  EXPECT_TRUE(p.Running());
}

// The X server ends under the editor (the session ended): it says so, and
// that the unsaved edits are lost, and ends with 1 through its usual way
// out, its hand-over socket gone; the file stays as it was.
TEST_F(Editor, WhenTheDisplayGoesTheEditorSaysSoAndEndsThroughItsUsualWayOut) {
  Process p = StartLogged({"savedata.dat"});
  const Window w = MainWindow(p);
  Click(w, Slot(1));
  Type(w, kAtt, "42");
  ASSERT_EQ(WaitShown(w, {{"StatusBar1", "＊未書き込み　" + save}}),
            (std::map<std::string, std::string>{{"StatusBar1", "＊未書き込み　" + save}}));
  ASSERT_TRUE(fs::exists(dir.path() / "run" / "saveedit" / "AppMutex.sock"));
  x.Stop();
  EXPECT_EQ(p.Wait(10s), 1);
  const std::string errors = Stderr();
  EXPECT_NE(errors.find("saveedit: ディスプレイ " + x.Display() + " との接続が切れたので終了します。\n"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("saveedit: 書き込んでいない変更は失われました。\n"), std::string::npos) << errors;
  EXPECT_FALSE(fs::exists(dir.path() / "run" / "saveedit" / "AppMutex.sock"));
  EXPECT_TRUE(ReadFile(save) == original);
}

TEST_F(Editor, HelpOpensCentredScrollsByTheWheelAndClosesByItsButtonOrEscape) {
  Process p = Start();
  const Window w = MainWindow(p);
  // Away from the screen's centre, where the viewer would open anyway.
  x.Xdotool({"windowmove", std::to_string(w), "60", "300"});
  const auto editor = x.GeometryOf(w);
  const auto openHelp = [&] {
    Click(w, kHelp);
    const auto help = x.WaitWindow(p.Pid(), "ヘルプ$");
    if (!help) throw std::runtime_error("the help viewer did not open; " + Windows(p));
    return *help;
  };
  Window help = openHelp();
  const auto g = x.GeometryOf(help);
  EXPECT_EQ(g.width, helppage::kWindowWidth);
  EXPECT_EQ(g.height, helppage::kWindowHeight);
  EXPECT_LE(std::abs(g.x + g.width / 2 - (editor.x + editor.width / 2)), 1) << g.x << " over " << editor.x;
  EXPECT_LE(std::abs(g.y + g.height / 2 - (editor.y + editor.height / 2)), 1) << g.y << " over " << editor.y;

  // One notch of the wheel moves the page up by a few lines: the picture
  // comes back shifted by that many rows.
  const int pageW = g.width - 16, pageH = g.height - helppage::kButtonBarHeight;
  std::vector<std::uint32_t> before;
  const auto deadline = xtest::Clock::now() + 5s;
  do {
    std::this_thread::sleep_for(100ms);
    before = x.Pixels(help, 0, 0, pageW, pageH);
  } while (std::count(before.begin(), before.end(), 0xFFFFFFu) < static_cast<long>(before.size()) / 2 &&
           xtest::Clock::now() < deadline);
  x.Xdotool({"mousemove", "--window", std::to_string(help), "200", "200", "click", "5"});
  std::vector<std::uint32_t> after;
  for (auto end = xtest::Clock::now() + 5s; xtest::Clock::now() < end;) {
    after = x.Pixels(help, 0, 0, pageW, pageH);
    if (after != before) break;
    std::this_thread::sleep_for(50ms);
  }
  const auto row = [&](const std::vector<std::uint32_t>& shot, int y) { return shot.begin() + y * pageW; };
  int moved = 0;
  for (int d = 1; d < pageH / 2 && moved == 0; ++d)
    if (std::equal(row(after, 0), row(after, pageH - d), row(before, d))) moved = d;
  EXPECT_GE(moved, helppage::kWheelLines * 12) << "moved by " << moved << " rows";
  EXPECT_LE(moved, helppage::kWheelLines * 30) << "moved by " << moved << " rows";

  // 閉じる (88 x 25, 8 pixels from the right in the bar along the bottom).
  x.Click(help, g.width - 8 - helppage::kButtonWidth / 2, g.height - helppage::kButtonBarHeight / 2);
  EXPECT_TRUE(x.WaitGone(help)) << "閉じる left the viewer open";
  help = openHelp();
  x.Key(help, "Escape");
  EXPECT_TRUE(x.WaitGone(help)) << "Escape left the viewer open";
  EXPECT_TRUE(p.Running());
  p.Kill(SIGKILL);
  p.Wait(5s);

  // A copy of the program without its help file beside it.
  const std::string lonely = dir.file("elsewhere/saveedit");
  fs::create_directory(dir.path() / "elsewhere");
  fs::copy_file(SAVEEDIT_EXE, lonely);
  Process q = Start({}, lonely);
  Click(MainWindow(q), kHelp);
  const Box missing = Message(q, "ヘルプ");
  EXPECT_NE(missing.text.find(dir.file("elsewhere/saveedit.HLP")), std::string::npos) << missing.text;
  Answer(missing, "Return");
  q.Kill(SIGKILL);
  q.Wait(5s);

  // Beside it, a help file of the classic help system: a message, not its
  // bytes laid out as a page.
  testsupport::WriteFile(dir.file("elsewhere/saveedit.HLP"), {0x3F, 0x5F, 0x03, 0x00, 0xFF, 0x00, 0x10, 0x00});
  Process r = Start({}, lonely);
  Click(MainWindow(r), kHelp);
  const Box winHelp = Message(r, "ヘルプ");
  EXPECT_NE(winHelp.text.find("Windows ヘルプ形式"), std::string::npos) << winHelp.text;
  EXPECT_TRUE(x.FindWindows(r.Pid(), "ヘルプ$").size() == 1) << "a viewer opened beside the message";
  Answer(winHelp, "Return");
}

}  // namespace

namespace {

// ---- keys, the remembered folder, the least size ------------------------------

// Ctrl+O and Ctrl+S act as clicks on their buttons from an edit box, F1
// opens the help. The next start's dialog opens in the folder of the file
// loaded, centred over the editor: a name typed alone is taken there.
TEST_F(Editor, KeysActAsTheButtonsAndTheDialogOpensWhereTheLastFileLay) {
  Process p = Start();
  Window w = MainWindow(p);
  Click(w, Slot(1));
  Load(p, w, "savedata.dat");
  Type(w, kAtt, "42");
  x.Key(w, "ctrl+s");
  Answer(Message(p, "Saveedit"), "Return");
  Bytes expected = original;
  expected.at(static_cast<std::size_t>(*RecordOffset(1, 0) + 4)) = 42;
  EXPECT_TRUE(ReadFile(save) == expected) << "Ctrl+S did not write Att 42";
  Click(w, kAtt);
  x.Key(w, "F1");
  EXPECT_TRUE(x.WaitWindow(p.Pid(), "ヘルプ$")) << "F1 opened no help; " << Windows(p);
  x.RequestClose(w);
  EXPECT_EQ(p.Wait(10s), 0);

  Process q = StartWith({}, "home");  // another folder than the save's
  w = MainWindow(q);
  x.Xdotool({"windowmove", std::to_string(w), "300", "260"});  // away from the screen's centre
  const auto editor = x.GeometryOf(w);
  Click(w, Slot(1));
  Click(w, kAtt);
  x.Key(w, "ctrl+o");
  const auto dialog = x.WaitWindow(q.Pid(), "^ファイルを開く$");
  ASSERT_TRUE(dialog) << "Ctrl+O opened no dialog; " << Windows(q);
  const auto g = x.GeometryOf(*dialog);
  EXPECT_LE(std::abs(g.x + g.width / 2 - (editor.x + editor.width / 2)), 1) << g.x << " over " << editor.x;
  EXPECT_LE(std::abs(g.y + g.height / 2 - (editor.y + editor.height / 2)), 1) << g.y << " over " << editor.y;
  x.Type(*dialog, "savedata.dat");
  x.Key(*dialog, "Return");
  ASSERT_TRUE(x.WaitGone(*dialog));
  Type(w, kDef, "43");
  Click(w, kWrite);
  Answer(Message(q, "Saveedit"), "Return");
  expected.at(static_cast<std::size_t>(*RecordOffset(1, 0) + 6)) = 43;
  EXPECT_TRUE(ReadFile(save) == expected) << "the dialog did not open in the save's folder";
}

// Resized below its layout's size, the window takes that size back.
TEST_F(Editor, TheWindowCannotBeMadeSmallerThanItsLayout) {
  Process p = Start();
  const Window w = MainWindow(p);
  x.Xdotool({"windowsize", std::to_string(w), "200", "33"});
  xtest::XServer::Geometry g;
  for (const auto deadline = xtest::Clock::now() + 5s; xtest::Clock::now() < deadline;) {
    g = x.GeometryOf(w);
    if (g.width == kClientW && g.height == kClientH) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(g.width, kClientW);
  EXPECT_EQ(g.height, kClientH);
  x.RequestClose(w);
  EXPECT_EQ(p.Wait(10s), 0);
  EXPECT_NE(Registry().find("\"Height\"=dword:00000179"), std::string::npos) << Registry();  // 377
}

// A refused box keeps the focus whatever key or click would leave it, and
// Enter leaves it not at all: the digit typed after the answer lands in
// the box the player was in, never in one below it.
TEST_F(Editor, TheDigitTypedAfterARefusalLandsInTheRefusedBox) {
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, Slot(3));
  Load(p, w, "savedata.dat");
  const struct {
    const char* how;
    const char* typed;
    const char* key;      // the key that leaves, or nullptr for a click into Def
    const char* message;  // the refusal's caption; nullptr: none
  } cases[] = {
      {"Tab", "4", "Tab", "入力確認"},
      {"Shift+Tab", "a", "shift+Tab", "saveedit"},
      {"Enter", "a", "Return", nullptr},
      {"Enter of the keypad", "4", "KP_Enter", nullptr},
      {"a click into Def", "4", nullptr, "入力確認"},
  };
  std::map<std::string, std::string> expected = RecordOf(original, 3, 0);
  expected["Edit1"] = "2";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Type(w, kLevel, c.typed);
    if (c.key) x.Key(w, c.key);
    else Click(w, kDef);
    if (c.message) Answer(Message(p, c.message), "Return");
    x.Key(w, "ctrl+a");
    x.Type(w, "2");
    EXPECT_EQ(WaitShown(w, expected), expected) << Windows(p);
  }
  x.Key(w, "ctrl+s");
  Answer(Message(p, "saveedit"), "Return");
  Bytes written = original;
  written.at(static_cast<std::size_t>(*RecordOffset(3, 0) + 8)) = 2;
  EXPECT_TRUE(ReadFile(save) == written) << "only Level of slot ４ may change";
}

// 終了 with unsaved edits asks what the close box asks, its buttons named by
// what they do and the one that loses nothing taking Enter.
TEST_F(Editor, ExitWithUnsavedEditsOffersToWriteThemFirst) {
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, Slot(1));
  Load(p, w, "savedata.dat");
  Type(w, kAtt, "42");
  Click(w, kExit);
  Box question = Message(p, "書き込みの確認");
  EXPECT_NE(question.text.find("終了する前に"), std::string::npos) << question.text;
  EXPECT_EQ(ButtonsOf(question).captions, (std::vector<std::string>{"書き込む", "書き込まない", "キャンセル"}));
  EXPECT_EQ(ButtonsOf(question).focused, "書き込む");
  Answer(question, "Escape");
  EXPECT_TRUE(p.Running());
  EXPECT_TRUE(ReadFile(save) == original);

  Click(w, kExit);
  Answer(Message(p, "書き込みの確認"), "Return");
  const Box done = Message(p, "saveedit");
  EXPECT_EQ(done.text, "データを書き換えました。");
  Answer(done, "Return");
  EXPECT_EQ(p.Wait(10s), 0);
  Bytes expected = original;
  expected.at(static_cast<std::size_t>(*RecordOffset(1, 0) + 4)) = 42;
  EXPECT_TRUE(ReadFile(save) == expected);
}

// A file shorter than a save (a text file dropped by mistake) is lengthened
// only when the player says so; Enter keeps it as it is.
TEST_F(Editor, AShortFileIsLengthenedOnlyWhenThePlayerSaysSo) {
  const Bytes notes{'n', 'o', 't', 'e', 's', '\n'};
  testsupport::WriteFile(dir.file("data/notes.txt"), notes);
  Process p = StartWith({"notes.txt"});
  const Window w = MainWindow(p);
  Click(w, Slot(0));
  const std::size_t grown = static_cast<std::size_t>(*RecordOffset(0, 0) + 12);
  x.Key(w, "ctrl+s");
  Box question = Message(p, "短いファイルへの書き込み");
  EXPECT_NE(question.text.find("は 6 バイトで"), std::string::npos) << question.text;
  EXPECT_NE(question.text.find(std::to_string(grown) + " バイトのファイルになります"), std::string::npos) << question.text;
  EXPECT_EQ(ButtonsOf(question).captions, (std::vector<std::string>{"書き込む", "キャンセル"}));
  Answer(question, "Return");
  EXPECT_TRUE(ReadFile(dir.file("data/notes.txt")) == notes);
  EXPECT_FALSE(fs::exists(dir.file("data/notes.BAK")));

  x.Key(w, "ctrl+s");
  Choose(Message(p, "短いファイルへの書き込み"), "書き込む");
  Answer(Message(p, "saveedit"), "Return");
  EXPECT_EQ(ReadFile(dir.file("data/notes.txt")).size(), grown);
  EXPECT_TRUE(ReadFile(dir.file("data/notes.BAK")) == notes);
}

// A window closed at 200 % comes back at 100 % in its size, not twice it.
TEST_F(Editor, APlacementStoredAtTwiceTheScaleKeepsItsSizeAtOnce) {
  Process big = Start({{"SAVEEDIT_SCALE", "2"}});
  const Window w = MainWindow(big);
  ASSERT_TRUE(x.TextProperty(w, "_SAVEEDIT_WIDGETS", 10s));
  x.RequestClose(w);
  ASSERT_EQ(big.Wait(10s), 0);
  std::ifstream reg(dir.file("state/saveedit/registry.reg"));
  std::stringstream text;
  text << reg.rdbuf();
  EXPECT_NE(text.str().find("\"Width\"=dword:00000446\n\"Height\"=dword:000002f2\n\"PixelsPerInch\"=dword:000000c0"),
            std::string::npos)
      << text.str();  // 1094 x 754 pixels at 192 dots per inch

  Process small = Start({{"SAVEEDIT_SCALE", "1"}});
  const auto g = x.GeometryOf(MainWindow(small));
  EXPECT_EQ(g.width, kClientW);
  EXPECT_EQ(g.height, kClientH);
}

// Where no desktop offers its own chooser, the program's dialog shows the
// folder it is in and goes up from it; a name typed there is taken in the
// folder shown.
TEST_F(Editor, TheOwnDialogShowsItsFolderAndGoesUp) {
  Process p = Start();
  const Window w = MainWindow(p);
  Click(w, Slot(1));
  Click(w, kLoad);
  const auto dialog = x.WaitWindow(p.Pid(), "^ファイルを開く$");
  ASSERT_TRUE(dialog);
  const auto folder = [&](const std::string& expected) {
    std::map<std::string, std::string> shown;
    for (const auto end = xtest::Clock::now() + 5s; xtest::Clock::now() < end; std::this_thread::sleep_for(20ms)) {
      shown = Widgets(x.TextProperty(*dialog, "_SAVEEDIT_WIDGETS").value_or(""));
      if (fs::path(shown["Folder"]).lexically_normal() == fs::path(expected).lexically_normal()) return shown;
    }
    ADD_FAILURE() << "the dialog shows " << shown["Folder"] << ", not " << expected;
    return shown;
  };
  auto shown = folder(dir.file("data"));
  int ux = 0, uy = 0, uw = 0, uh = 0;
  std::istringstream(shown["Up.Bounds"]) >> ux >> uy >> uw >> uh;
  ASSERT_GT(uw, 0) << "no button up";
  x.Click(*dialog, ux + uw / 2, uy + uh / 2);
  folder(dir.path().string());
  x.Type(*dialog, "data/savedata.dat");
  x.Key(*dialog, "Return");
  ASSERT_TRUE(x.WaitGone(*dialog));
  const std::map<std::string, std::string> loaded{{"StatusBar1", save}};
  EXPECT_EQ(WaitShown(w, loaded), loaded);
}

// At 200 % the dialog's filter arrow is drawn twice as large too (FLTK's
// own stops at 20 pixels).
TEST_F(Editor, TheOwnDialogsFilterArrowIsDrawnAtTheScale) {
  Process p = Start({{"SAVEEDIT_SCALE", "2"}});
  const Window w = MainWindow(p);
  x.Key(w, "ctrl+o");
  const auto dialog = x.WaitWindow(p.Pid(), "^ファイルを開く$");
  ASSERT_TRUE(dialog);
  int fx = 0, fy = 0, fw = 0, fh = 0;
  std::istringstream(Widgets(x.TextProperty(*dialog, "_SAVEEDIT_WIDGETS").value_or(""))["Filter.Bounds"]) >> fx >> fy >> fw >> fh;
  ASSERT_GT(fw, 0) << "the dialog publishes no filter";
  ASSERT_FALSE(x.SettledPixels(*dialog, fx, fy, fw, fh).empty());
  const xtest::Screenshot shot(x, *dialog, dir.file("dialog.xwd"));
  int widest = 0;
  for (const auto& stroke : shot.Strokes(fx + fw - 44, fy + 4, fx + fw - 2, fy + fh - 4))
    widest = std::max(widest, stroke.right - stroke.left);
  EXPECT_GE(widest, 20) << "the arrow is " << widest << " pixels wide";
}

// In a desktop session, where GTK is installed, the desktop's own chooser
// opens (titled as the program's); a path typed there is loaded.
TEST_F(Editor, InADesktopSessionTheDesktopsChooserOpens) {
  void* gtk = dlopen("libgtk-x11-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (!gtk) GTEST_SKIP() << "GTK 2 is not installed";
  dlclose(gtk);
  Process p = Start({{"XDG_CURRENT_DESKTOP", "test"}});
  const Window w = MainWindow(p);
  Click(w, Slot(1));
  Click(w, kLoad);
  const auto dialog = x.WaitWindow(p.Pid(), "^ファイルを開く$");
  ASSERT_TRUE(dialog) << Windows(p);
  EXPECT_FALSE(x.TextProperty(*dialog, "_SAVEEDIT_WIDGETS", 1s)) << "the program's own dialog opened";
  x.Focus(*dialog);
  x.Type(*dialog, save);  // a leading "/" opens the chooser's location box
  // The location box completes what is typed as it goes, in its own time:
  // a Return that comes while a completion is shown takes the completion,
  // the next one the name.
  bool gone = false;
  for (int tries = 0; tries < 5 && !gone; ++tries) {
    x.Key(*dialog, "Return");
    gone = x.WaitGone(*dialog, 2s);
  }
  ASSERT_TRUE(gone) << Windows(p);
  const std::map<std::string, std::string> loaded{{"StatusBar1", save}};
  EXPECT_EQ(WaitShown(w, loaded), loaded);
}

// ---- the screen's scale -----------------------------------------------------

// A control as the layout places it in the window's client area.
struct Designed {
  const char* name;
  TRect rect;        // left, top, right, bottom
  const char* text;  // drawn inside it, or null
  bool centred;      // the text in its middle, else from its left
};
// Inside TabControl1 (16, 64).
constexpr TRect InTabs(int l, int t, int w, int h) { return TRect{16 + l, 64 + t, 16 + l + w, 64 + t + h}; }
const Designed kDesigned[] = {
    {"Button1", {384, 16, 521, 41}, "ファイル読み込み", true},
    {"Button2", {384, 56, 521, 81}, "クリアー", true},
    {"Button3", {384, 96, 521, 121}, "ファイル書き込み", true},
    {"Button4", {384, 136, 521, 161}, "Ｈｅｌｐ", true},
    {"Button5", {384, 176, 521, 201}, "Ａｂｏｕｔ．．．", true},
    {"Button6", {384, 216, 521, 241}, "終了", true},
    {"RadioGroup1", {16, 8, 369, 49}, nullptr, false},
    {"TabControl1", {16, 64, 369, 321}, nullptr, false},
    {"Edit1", InTabs(136, 56, 57, 23), nullptr, false},
    {"Edit3", InTabs(240, 88, 57, 23), nullptr, false},
    {"Edit7", InTabs(136, 216, 57, 23), nullptr, false},
    {"StatusBar1", {0, 331, 539, 350}, nullptr, false},
};
// Labels size themselves to their text: only their places are the layout's.
const Designed kLabels[] = {
    {"Label1", InTabs(56, 56, 0, 0), "Ｌｅｖｅｌ", false},     {"Label2", InTabs(56, 88, 0, 0), "Ｖｉｔａｌｉｔｙ", false},
    {"Label3", InTabs(56, 120, 0, 0), "Ａｔｔ", false},       {"Label4", InTabs(56, 152, 0, 0), "Ｄｅｆ", false},
    {"Label5", InTabs(56, 184, 0, 0), "Ｄｅｘ", false},       {"Label6", InTabs(56, 216, 0, 0), "Ｍｏｖ", false},
};

// The widgets' places the window publishes ("Name.Bounds=x y w h").
std::map<std::string, TRect> PublishedBounds(const std::string& text) {
  std::map<std::string, TRect> bounds;
  for (const auto& [name, value] : Widgets(text)) {
    if (!name.ends_with(".Bounds")) continue;
    int x = 0, y = 0, w = 0, h = 0;
    std::istringstream(value) >> x >> y >> w >> h;
    bounds[name.substr(0, name.size() - 7)] = TRect{x, y, x + w, y + h};
  }
  return bounds;
}

// The ink of dark text inside a rectangle of a screenshot, as one box; an
// empty box when there is none.
TRect Ink(const xtest::Screenshot& shot, const TRect& r) {
  TRect ink{r.Right, r.Bottom, r.Left, r.Top};
  for (const auto& s : shot.Strokes(r.Left, r.Top, r.Right, r.Bottom)) {
    ink.Left = std::min(ink.Left, s.left);
    ink.Top = std::min(ink.Top, s.top);
    ink.Right = std::max(ink.Right, s.right);
    ink.Bottom = std::max(ink.Bottom, s.bottom);
  }
  return ink.Right > ink.Left ? ink : TRect{};
}

class Scaled : public Editor {
protected:
  Scaled() : Editor(2048, 1536) {}

  // The desktop's text resolution, as a desktop session sets it.
  void SetXftDpi(int dpi) {
    Display* display = XOpenDisplay(x.Display().c_str());
    ASSERT_TRUE(display);
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    XCloseDisplay(display);
  }

  // At PPI: the window and every control at the layout's places scaled, and
  // every caption drawn whole inside its control, as wide as the face gives
  // it at that size, in the picture Shot.
  void ExpectScaled(int ppi, const char* shotName) {
    fltkbackend::SetScreenPPI(ppi);
    const auto px = [ppi](const TRect& r) { return ScaleRectToPPI(r, ppi); };
    Process p = StartWith({"savedata.dat"});
    const Window w = MainWindow(p);
    const auto g = x.GeometryOf(w);
    EXPECT_EQ(g.width, ScaleToPPI(kClientW, ppi));
    EXPECT_EQ(g.height, ScaleToPPI(kClientH, ppi));
    x.Click(w, ScaleToPPI(Slot(0).x, ppi), ScaleToPPI(Slot(0).y, ppi));

    std::map<std::string, TRect> bounds;
    const auto deadline = xtest::Clock::now() + 10s;
    while (xtest::Clock::now() < deadline) {
      bounds = PublishedBounds(x.TextProperty(w, "_SAVEEDIT_WIDGETS").value_or(""));
      if (bounds.count("Edit1") && Widgets(x.TextProperty(w, "_SAVEEDIT_WIDGETS").value_or(""))["RadioGroup1"] == "0")
        break;
      std::this_thread::sleep_for(50ms);
    }
    for (const Designed& c : kDesigned) EXPECT_EQ(bounds[c.name], px(c.rect)) << c.name << " at " << ppi << " dpi";
    // The picture once the window is drawn.
    EXPECT_FALSE(x.SettledPixels(w, 0, 0, g.width, g.height).empty()) << "the window is never still";
    const xtest::Screenshot shot(x, w, dir.file(shotName));

    TFont caption;
    caption.SetName("ＭＳ Ｐゴシック");
    caption.SetHeight(-15);
    caption.SetStyle(fsBold);
    if (!fl_display) fl_open_display(XOpenDisplay(x.Display().c_str()));
    // The size the caption is to have, worked out here rather than asked
    // of the backend.
    const int size = ScaleToPPI(15, ppi);
    fl_font(fltkbackend::FontOf(caption), size);
    const int margin = ScaleToPPI(3, ppi);
    const auto expectWhole = [&](const std::string& name, const TRect& area, const char* text, bool centred) {
      const int width = static_cast<int>(fl_width(text));
      const TRect inner{area.Left + margin, area.Top + margin, area.Right - margin, area.Bottom - margin};
      const TRect ink = Ink(shot, inner);
      SCOPED_TRACE(name + " \"" + text + "\" at " + std::to_string(ppi) + " dpi, ink " + std::to_string(ink.Left) + ".." +
                   std::to_string(ink.Right) + " in " + std::to_string(inner.Left) + ".." + std::to_string(inner.Right));
      EXPECT_LE(width, inner.Width());
      // Glyphs end a little inside their advance; a cut caption loses more.
      EXPECT_GE(ink.Width(), width * 85 / 100);
      EXPECT_GT(ink.Left, inner.Left);
      EXPECT_LT(ink.Right, inner.Right);
      EXPECT_GE(ink.Height(), size * 6 / 10);
      if (centred) {
        EXPECT_LE(std::abs((ink.Left + ink.Right) - (inner.Left + inner.Right)), 2 * margin);
      }
    };
    for (const Designed& c : kDesigned)
      if (c.text) expectWhole(c.name, px(c.rect), c.text, c.centred);
    for (const Designed& c : kLabels) {
      const TRect at = bounds[c.name];
      EXPECT_EQ(std::make_pair(at.Left, at.Top), std::make_pair(ScaleToPPI(c.rect.Left, ppi), ScaleToPPI(c.rect.Top, ppi)))
          << c.name;
      // The label's own box ends where its text does: the check looks a
      // little wider, up to the edit box beside it.
      expectWhole(c.name, TRect{at.Left - margin - 1, at.Top - margin, px(InTabs(130, 0, 0, 0)).Left + margin,
                                at.Bottom + margin},
                  c.text, false);
    }
    // Each tab's caption within its tab, where the backend lays the strip.
    std::vector<int> widths;
    for (const char* tab : savelayout::TabCaptions) widths.push_back(static_cast<int>(fl_width(tab)));
    const TRect tabs = px(TRect{16, 64, 369, 321});
    const auto strip = fltkbackend::LayoutTabs(widths, tabs.Width(), fl_height(), true, 0, ppi);
    for (std::size_t i = 0; i < strip.Tabs.size(); ++i) {
      const TRect& t = strip.Tabs[i];
      expectWhole("tab " + std::to_string(i), TRect{tabs.Left + t.Left, tabs.Top + t.Top, tabs.Left + t.Right, tabs.Top + t.Bottom},
                  savelayout::TabCaptions[i], true);
    }
    if (HasFailure()) fs::copy_file(dir.file(shotName), shotName, fs::copy_options::overwrite_existing);
  }
};

TEST_F(Scaled, AtNinetySixDpiTheLayoutIsDrawnAsDesignedAndNoCaptionIsCut) { ExpectScaled(96, "scale-1.xwd"); }

TEST_F(Scaled, AtXftDpi192EverythingIsTwiceAsLargeAndNoCaptionIsCut) {
  SetXftDpi(192);
  ExpectScaled(192, "scale-2.xwd");
}

}  // namespace
