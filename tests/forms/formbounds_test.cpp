// A form's bounds may hold any 32-bit value (a program's own SetBounds, a
// value read from outside before it was bounded): the sizes and positions
// derived from them stop at the ends of int and never wrap round.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "backends/headless/headless.h"

namespace {

int Held(int64_t v) { return static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v); }

TEST(FormBounds, ExtremeValuesNeitherOverflowNorWrapRound) {
  headless::Install();  // a 1024 x 768 screen
  TApplication app;
  const int values[] = {INT_MIN, INT_MIN + 20, -1, 0, 1, 547, INT_MAX - 20, INT_MAX};
  for (const int w : values) {
    for (const int h : values) {
      TForm form(&app);  // sizeable: 8 pixels of frame across, 27 down
      auto* bar = new TStatusBar(&form);
      bar->SetParent(&form);  // aligned to the bottom of the client area
      form.SetPosition(TPosition::poScreenCenter);
      form.SetBounds(INT_MAX, INT_MIN, w, h);
      EXPECT_EQ(form.ClientWidth(), Held(int64_t{w} - 8)) << w << " x " << h;
      EXPECT_EQ(form.ClientHeight(), Held(int64_t{h} - 27)) << w << " x " << h;
      EXPECT_EQ(bar->Width(), form.ClientWidth()) << w << " x " << h;
      EXPECT_LE(bar->Top(), form.ClientHeight()) << w << " x " << h;
      EXPECT_EQ(form.BoundsRect().Right, Held(int64_t{INT_MAX} + w)) << w << " x " << h;

      form.Show();  // centred on the screen
      EXPECT_NEAR(2 * int64_t{form.Left()} + w, 1024, 1) << w << " x " << h;
      EXPECT_NEAR(2 * int64_t{form.Top()} + h, 768, 1) << w << " x " << h;

      form.SetClientWidth(w);
      form.SetClientHeight(h);
      EXPECT_EQ(form.Width(), Held(int64_t{w} + 8)) << w << " x " << h;
      EXPECT_EQ(form.Height(), Held(int64_t{h} + 27)) << w << " x " << h;
    }
  }
}

}  // namespace
