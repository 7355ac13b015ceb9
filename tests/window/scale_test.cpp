// The screen's scale: a placement stored at 200 % keeps its size at 100 %,
// and at 96 and 192 dots per inch every control lies at the layout's place
// scaled, its caption drawn whole.
#include "window/editor_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "backends/fltk/fonts.h"
#include "backends/fltk/layoutmath.h"
#include "backends/fltk/scale.h"

// After the project's headers: X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>

namespace {

using namespace windowtest;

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
