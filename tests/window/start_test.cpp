// The editor's start on its own X server: the window in its designed size
// with Japanese glyphs and its icon, the options read before anything, and
// a file named on the command line.
#include "window/editor_fixture.h"

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

// After the project's headers: X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/fl_utf8.h>
#include <FL/x.H>
#include <X11/Xatom.h>

namespace {

using namespace windowtest;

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

}  // namespace
