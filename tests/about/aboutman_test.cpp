// The about box on the headless backend: its layout and pictures, and the
// scrolling credits as the recorded canvas calls show them on a manual clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "about/Aboutman.h"
#include "backends/headless/driver.h"
#include "classes/registry.h"
#include "support/registryfolder.h"

namespace {

using headless::TCanvasCall;

constexpr TColor kShadow = RGB(128, 128, 128);

// What the editor's about button does, with a script run while the box is up.
class AboutBox : public ::testing::Test {
protected:
  RegistryFolder registry;  // the placement store, in a fresh folder
  headless::THeadlessWidgetSet& ws = headless::Install();
  TApplication app;
  TForm* editor = nullptr;

  void SetUp() override {
    app.SetExeName("/usr/bin/saveedit");
    app.CreateForm(editor);
  }

  void RunBox(const std::function<void(TfrmAboutMan&)>& script, std::string_view layout = TfrmAboutMan::Layout()) {
    frmAboutMan = new TfrmAboutMan(editor, layout);
    ws.WhileModal([&](TForm& form) { script(static_cast<TfrmAboutMan&>(form)); });
    frmAboutMan->ShowModal();
    delete frmAboutMan;
  }

  std::vector<TCanvasCall>& Calls(TfrmAboutMan& box) {
    return ws.CanvasCalls(*box.Find<TPaintBox>("pbxView")->Canvas());
  }

  // Lets one tick pass and returns the frame it drew.
  std::vector<TCanvasCall> NextFrame(TfrmAboutMan& box) {
    Calls(box).clear();
    ws.Advance(100);
    return Calls(box);
  }

  // The y of the first black line in each frame, over the given number of ticks.
  std::vector<int> FirstLineY(TfrmAboutMan& box, int ticks) {
    std::vector<int> ys;
    for (int i = 0; i < ticks; ++i) {
      const auto frame = NextFrame(box);
      if (frame.size() < 3) {
        ADD_FAILURE() << "tick " << i << " drew " << frame.size() << " calls";
        break;
      }
      ys.push_back(frame[2].Y);
    }
    return ys;
  }
};

// The layout text with Memo1's first credit line replaced by Replacement.
std::string WithMemo(const std::string& from, const std::string& to) {
  std::string text(TfrmAboutMan::Layout());
  const auto at = text.find(from, text.find("object Memo1"));
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

double Luminance(TColor c) { return 0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c); }

TEST_F(AboutBox, LayoutPlacesEveryControl) {
  TfrmAboutMan box(editor);
  EXPECT_EQ(box.Name(), "frmAboutMan");
  EXPECT_EQ(box.Caption(), "About...");
  EXPECT_EQ(box.BorderStyle(), TFormBorderStyle::bsDialog);
  EXPECT_EQ(box.ClientWidth(), 344);
  EXPECT_EQ(box.ClientHeight(), 302);
  EXPECT_EQ(box.Position(), TPosition::poScreenCenter);
  EXPECT_EQ(box.Font()->Name(), "ＭＳ Ｐゴシック");
  EXPECT_EQ(box.Font()->Height(), -12);
  EXPECT_EQ(box.Font()->Charset(), SHIFTJIS_CHARSET);

  auto* panel = box.Find<TPanel>("Panel1");
  const struct {
    const char* name;
    TWinControl* parent;
    TRect bounds;
    bool visible;
  } controls[] = {
      {"Panel1", &box, Rect(12, 4, 12 + 317, 4 + 257), true},
      {"imgBack", panel, Rect(8, 52, 8 + 300, 52 + 200), false},
      {"Image2", panel, Rect(12, 12, 12 + 32, 12 + 32), true},
      {"pbxView", panel, Rect(8, 52, 8 + 300, 52 + 200), true},
      {"Button1", &box, Rect(120, 268, 120 + 101, 268 + 25), true},
      {"Memo1", &box, Rect(20, 224, 20 + 301, 224 + 29), false},
  };
  for (const auto& c : controls) {
    auto* control = box.Find<TControl>(c.name);
    EXPECT_EQ(control->Parent(), c.parent) << c.name;
    EXPECT_EQ(control->BoundsRect(), c.bounds) << c.name;
    EXPECT_EQ(control->Visible(), c.visible) << c.name;
  }
  EXPECT_EQ(panel->BevelInner(), TBevelCut::bvRaised);
  EXPECT_EQ(panel->BevelOuter(), TBevelCut::bvLowered);
  EXPECT_EQ(panel->Color(), clBtnFace);

  auto* label = box.Find<TLabel>("Label1");
  EXPECT_EQ(label->Parent(), panel);
  EXPECT_EQ(label->Left(), 112);
  EXPECT_EQ(label->Top(), 20);
  EXPECT_EQ(label->Caption(), "Ａｂｏｕｔ 情報");
  EXPECT_EQ(label->Font()->Height(), -15);
  EXPECT_EQ(label->Font()->Style(), TFontStyles{fsBold | fsItalic});
  EXPECT_EQ(box.Find<TButton>("Button1")->Caption(), "OK");
  EXPECT_FALSE(box.Find<TTimer>("Timer1")->Enabled());

  const TMemo& memo = *box.Find<TMemo>("Memo1");
  EXPECT_EQ(memo.Font().Name(), "ＭＳ ゴシック");
  EXPECT_EQ(memo.Font().Height(), -15);
  EXPECT_EQ(memo.Font().Style(), TFontStyles{fsItalic});
  const TStrings& lines = *memo.Lines();
  ASSERT_EQ(lines.Count(), 22);
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 20, 21}) EXPECT_EQ(lines[i], "") << "line " << i + 1;
  EXPECT_EQ(lines[11], "             ヴェルノア");
  EXPECT_EQ(lines[13], "           改造プログラム");
  EXPECT_EQ(lines[15], "            Version 1.00");
  EXPECT_FALSE(Trim(lines[17]).IsEmpty());
  EXPECT_EQ(Trim(lines[18]), ".");
  EXPECT_FALSE(Trim(lines[19]).IsEmpty());
}

TEST_F(AboutBox, PicturesHaveTheirSizesAndPalettesAndLeaveTheTextReadable) {
  TfrmAboutMan box(editor);
  const TBitmap& back = *box.Find<TImage>("imgBack")->Picture();
  const TBitmap& emblem = *box.Find<TImage>("Image2")->Picture();
  EXPECT_EQ(back.Width(), 300);
  EXPECT_EQ(back.Height(), 200);
  EXPECT_EQ(back.BitsPerPixel(), 8);
  EXPECT_EQ(back.PaletteSize(), 256);
  EXPECT_EQ(emblem.Width(), 32);
  EXPECT_EQ(emblem.Height(), 32);
  EXPECT_EQ(emblem.BitsPerPixel(), 4);
  EXPECT_EQ(emblem.PaletteSize(), 16);
  // Wherever the credits run, the gray shadow must stand out from the
  // background, and the black text all the more.
  double darkest = 255;
  for (int y = 14; y < 186; ++y)
    for (int x = 16; x < 284; ++x) darkest = std::min(darkest, Luminance(back.Pixel(x, y)));
  EXPECT_GE(darkest, Luminance(kShadow) + 40);

  // Both drawn again at twice the size for 192 dots per inch, in the same
  // colours: the same picture, sharper, not another one.
  const TBitmap& back2 = back.ForPPI(192);
  const TBitmap& emblem2 = emblem.ForPPI(192);
  EXPECT_EQ(std::make_pair(back2.Width(), back2.Height()), std::make_pair(600, 400));
  EXPECT_EQ(back2.PaletteSize(), 256);
  EXPECT_EQ(std::make_pair(emblem2.Width(), emblem2.Height()), std::make_pair(64, 64));
  EXPECT_EQ(emblem2.PaletteSize(), 16);
  double darkest2 = 255, apart = 0;
  for (int y = 28; y < 372; ++y)
    for (int x = 32; x < 568; ++x) darkest2 = std::min(darkest2, Luminance(back2.Pixel(x, y)));
  EXPECT_GE(darkest2, Luminance(kShadow) + 40);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      apart = std::max(apart, std::abs(Luminance(back.Pixel(x, y)) - Luminance(Resampled(back2, TRect{2 * x, 2 * y, 2 * x + 2, 2 * y + 2}, 1, 1).Pixel(0, 0))));
  EXPECT_LT(apart, 48);
}

TEST_F(AboutBox, FirstFrameComes100msAfterCreationWithTheTitleStillBelow) {
  RunBox([&](TfrmAboutMan& box) {
    auto* timer = box.Find<TTimer>("Timer1");
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 100u);
    ws.Advance(99);
    EXPECT_TRUE(Calls(box).empty());
    ws.Advance(1);
    const auto& frame = Calls(box);
    ASSERT_EQ(frame.size(), 1u + 2 * 22);
    // The previous frame is wiped by the background picture.
    EXPECT_EQ(frame[0].What, TCanvasCall::Kind::CopyRect);
    EXPECT_EQ(frame[0].Dest, Rect(0, 0, 300, 200));
    EXPECT_EQ(frame[0].Source, Rect(0, 0, 300, 200));
    EXPECT_EQ(frame[0].Bitmap, box.Find<TImage>("imgBack")->Picture());
    // Line 12, the title, lies below the 200 pixels of the surface.
    const TCanvasCall& title = frame[2 + 2 * 11];
    EXPECT_EQ(title.Text, "             ヴェルノア");
    EXPECT_GT(title.Y, 200);
    EXPECT_EQ(box.ScrollY(), -1);
  });
}

TEST_F(AboutBox, EachLineIsDrawnInGrayThreePixelsOffThenInBlack) {
  RunBox([&](TfrmAboutMan& box) {
    const TStrings& lines = *box.Find<TMemo>("Memo1")->Lines();
    NextFrame(box);
    const auto frame = NextFrame(box);  // the second frame, at offset -1
    ASSERT_EQ(frame.size(), 1u + 2 * 22);
    for (int i = 0; i < 22; ++i) {
      const TCanvasCall& shadow = frame[1 + 2 * static_cast<std::size_t>(i)];
      const TCanvasCall& text = frame[2 + 2 * static_cast<std::size_t>(i)];
      EXPECT_EQ(shadow.What, TCanvasCall::Kind::TextOut);
      EXPECT_EQ(shadow.FontColor, kShadow) << i;
      EXPECT_EQ(shadow.X, 23) << i;
      EXPECT_EQ(shadow.Y, 19 * i - 1 + 3) << i;
      EXPECT_EQ(text.FontColor, clBlack) << i;
      EXPECT_EQ(text.X, 20) << i;
      EXPECT_EQ(text.Y, 19 * i - 1) << i;
      EXPECT_EQ(shadow.Text, lines[i].str());
      EXPECT_EQ(text.Text, lines[i].str());
      for (const TCanvasCall* c : {&shadow, &text}) {
        EXPECT_EQ(c->BkMode, sys::TRANSPARENT);
        EXPECT_EQ(c->BrushStyle, TBrushStyle::bsClear);
      }
    }
  });
}

TEST_F(AboutBox, SurfaceFontTakesTheCreditsFaceAndSizeButNotTheirCharsetOrOtherStyles) {
  // The credits' font made bold: the surface still only adds italic to its own.
  const std::string bold = WithMemo("Font.Style = [fsItalic]", "Font.Style = [fsBold, fsItalic]");
  for (const std::string& layout : {std::string(TfrmAboutMan::Layout()), bold}) {
    RunBox(
        [&](TfrmAboutMan& box) {
          const TFont& font = *box.Find<TPaintBox>("pbxView")->Canvas()->Font();
          EXPECT_EQ(font.Name(), "ＭＳ ゴシック");
          EXPECT_EQ(font.Height(), -15);
          EXPECT_EQ(font.Style(), TFontStyles{fsItalic});
          EXPECT_EQ(font.Charset(), TFont().Charset());
          const auto frame = NextFrame(box);
          ASSERT_GE(frame.size(), 2u);
          EXPECT_EQ(frame[1].FontName, "ＭＳ ゴシック");
          EXPECT_EQ(frame[1].FontHeight, -15);
          EXPECT_EQ(frame[1].FontStyle, TFontStyles{fsItalic});
        },
        layout);
  }
}

// One pixel per tick; every offset from 0 to -(lines x pitch) is drawn once,
// then the credits start again from the top. The cycle follows the number of
// lines and the pitch of the credits' font, with nothing else changed.
TEST_F(AboutBox, CreditsRiseOnePixelPerTickAndStartAgainAfterACycle) {
  const struct {
    const char* what;
    std::string layout;
    int cycle;
  } cases[] = {
      {"22 lines, pitch 19", std::string(TfrmAboutMan::Layout()), 22 * 19 + 1},
      {"a line added", WithMemo("Lines.Strings = (", "Lines.Strings = (\n      'また会う日まで'"), 23 * 19 + 1},
      {"20-pixel font, pitch 24", WithMemo("Font.Height = -15", "Font.Height = -20"), 22 * 24 + 1},
  };
  ASSERT_EQ(cases[0].cycle, 419);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunBox(
        [&](TfrmAboutMan& box) {
          const std::vector<int> ys = FirstLineY(box, 2 * c.cycle + 1);
          ASSERT_EQ(ys.size(), std::size_t(2 * c.cycle + 1));
          for (int k = 0; k < 2 * c.cycle + 1; ++k)
            ASSERT_EQ(ys[std::size_t(k)], -(k % c.cycle)) << "tick " << k;
        },
        c.layout);
  }
}

TEST_F(AboutBox, OkClosesTheBoxAndEveryBoxStartsFromTheTop) {
  for (int run = 0; run < 2; ++run) {
    RunBox([&](TfrmAboutMan& box) {
      const auto first = NextFrame(box);
      ASSERT_GE(first.size(), 3u);
      EXPECT_EQ(first[2].Y, 0);
      for (int i = 0; i < 50; ++i) ws.Advance(100);
      EXPECT_EQ(box.ScrollY(), -51);
      headless::THeadlessDriver(box).Click("Button1");
      EXPECT_EQ(box.ModalResult(), mrCancel);
    });
    EXPECT_EQ(frmAboutMan, nullptr);
    ws.Advance(1000);  // the timer went with the box: nothing fires into it
  }
  EXPECT_EQ(editor->ComponentCount(), 0);
}

TEST_F(AboutBox, ReopensWhereItWasMovedTo) {
  // The box is centred on the first open; each close, by OK or by the close
  // box, remembers where the user had moved it.
  const struct {
    TRect opensAt;
    TPosition position;
    int moveToLeft, moveToTop;
    bool closeBox;
    const char* stored;
  } runs[] = {
      {Rect(337, 220, 337 + 350, 220 + 327), TPosition::poScreenCenter, 40, 30, false,
       "\"Top\"=dword:0000001e\n\"Left\"=dword:00000028\n\"Width\"=dword:0000015e\n\"Height\"=dword:00000147\n\"PixelsPerInch\"=dword:00000060\n"},
      {Rect(40, 30, 40 + 350, 30 + 327), TPosition::poDesigned, 500, 2, true,
       "\"Top\"=dword:00000002\n\"Left\"=dword:000001f4\n\"Width\"=dword:0000015e\n\"Height\"=dword:00000147\n\"PixelsPerInch\"=dword:00000060\n"},
      {Rect(500, 2, 500 + 350, 2 + 327), TPosition::poDesigned, 500, 2, false, nullptr},
  };
  for (const auto& run : runs) {
    RunBox([&](TfrmAboutMan& box) {
      EXPECT_EQ(box.BoundsRect(), run.opensAt);
      EXPECT_EQ(box.Position(), run.position);
      box.SetBounds(run.moveToLeft, run.moveToTop, box.Width(), box.Height());
      headless::THeadlessDriver driver(box);
      if (run.closeBox) driver.CloseBox();
      else driver.Click("Button1");
    });
    if (run.stored) {
      TRegistry reg;
      reg.SetRootKey(HKEY_LOCAL_MACHINE);
      ASSERT_TRUE(reg.OpenKey("SOFTWARE\\QOR\\TARVOSEL\\Aboutman", false));
      EXPECT_EQ(reg.ReadInteger("Top"), run.moveToTop);
      EXPECT_EQ(reg.ReadInteger("Left"), run.moveToLeft);
#if !defined(_WIN32)  // the file shows the order of the writes too
      EXPECT_EQ(registry.Text(), "Windows Registry Editor Version 5.00\n\n"
                                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TARVOSEL\\Aboutman]\n" +
                                     std::string(run.stored));
#endif
    }
  }
}

}  // namespace
