/*
 * Checks how a window's placement is saved to a registry text store and read back, including when
 * the store is damaged, locked or unwritable. The restore tests mostly put registry text into a
 * RegistryFolder, run RestoreFormPlacement on a TCentredForm and compare the result of PlacedOf
 * with a TPlaced. The store tests run StoreFormPlacement and compare the whole text of the store,
 * so key order, value order and hexadecimal form count too. The installed widget set is shared by
 * the whole process, so a test that installs one takes it out again at its end.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "backends/headless/headless.h"
#include "classes/registry.h"
#include "components/placement.h"
#include "support/child.h"
#include "support/registryfolder.h"

namespace {

// Where a form is and whether it keeps its designed position.
struct TPlaced {
  // The order is top before left, as in the brace lists below, while SetBounds takes left first.
  int Top, Left, Width, Height;
  // False stands for every position other than poDesigned; PrintTo words it as "centred".
  bool Designed;
  bool operator==(const TPlaced&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints readable text
// and not the raw bytes of the struct.
void PrintTo(const TPlaced& p, std::ostream* out) {
  *out << "top " << p.Top << ", left " << p.Left << ", " << p.Width << " x " << p.Height
       << (p.Designed ? ", designed" : ", centred");
}

TPlaced PlacedOf(const TForm& form) {
  return {form.Top(), form.Left(), form.Width(), form.Height(), form.Position() == TPosition::poDesigned};
}

// A form as both windows come from their layouts: centred on the screen,
// here 300 x 400 at 200, 100 unless told otherwise.
struct TCentredForm : TForm {
  explicit TCentredForm(int top = 100, int left = 200, int width = 300, int height = 400) : TForm(nullptr) {
    SetBounds(left, top, width, height);
    SetPosition(TPosition::poScreenCenter);
  }
};
// What a form looks like when nothing was restored: the default bounds of TCentredForm, and
// Designed still false because the form is still centred.
constexpr TPlaced kDesigned{100, 200, 300, 400, false};

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
const std::string kUnit1 = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TARVOSEL\\UNIT1]\n";

TEST(RestorePlacement, ReadsAndAppliesInOrderAndStopsAtTheFirstFailure) {
  // Values are taken in the order Top, Left, Width, Height, whatever their order in the file. Each
  // one read is applied at once, and the first that is missing or of the wrong type ends the pass.
  // Only a full set turns the form to poDesigned. So "no Top" changes nothing although Left is
  // there, and a text Width keeps the valid Height after it from being used.
  const struct { const char* what; const char* text; TPlaced placed; } cases[] = {
      {"no registry file", nullptr, kDesigned},
      {"no key", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TARVOSEL\\Aboutman]\n\"Top\"=dword:00000001\n", kDesigned},
      // The designed size stays, and so does the centring.
      {"only Top and Left", "\"Top\"=dword:0000000a\n\"Left\"=dword:00000014\n", {10, 20, 300, 400, false}},
      {"Width as a string",
       "\"Top\"=dword:0000000a\n\"Left\"=dword:00000014\n\"Width\"=\"640\"\n\"Height\"=dword:000001e0\n",
       {10, 20, 300, 400, false}},
      {"no Top", "\"Left\"=dword:00000014\n\"Width\"=dword:00000280\n", kDesigned},
      {"all four, in another order in the file",
       "\"Height\"=dword:000001e0\n\"Width\"=dword:00000280\n\"Left\"=dword:ffffff9c\n\"Top\"=dword:0000000a\n",
       {10, -100, 640, 480, true}},
  };
  for (const auto& c : cases) {
    RegistryFolder store;
    // A text starting with '[' brings its own key; any other is placed under UNIT1. A null text
    // leaves the store without a file.
    if (c.text) store.SetText(c.text[0] == '[' ? kHeader + c.text : kHeader + kUnit1 + c.text);
    TCentredForm window;
    RestoreFormPlacement(window, "UNIT1");
    EXPECT_EQ(PlacedOf(window), c.placed) << c.what;
  }
}

// Eight hex digits in two's complement, as a dword is written in the file: -5 gives fffffffb. The
// cast is there because %x takes an unsigned argument.
std::string Dword(int32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<uint32_t>(v));
  return text;
}

// Writes the four values in the order StoreFormPlacement does, so the result also serves as
// expected store text.
std::string PlacementValues(int32_t top, int32_t left, int32_t width, int32_t height) {
  return "\"Top\"=dword:" + Dword(top) + "\n\"Left\"=dword:" + Dword(left) + "\n\"Width\"=dword:" + Dword(width) +
         "\n\"Height\"=dword:" + Dword(height) + "\n";
}

TEST(RestorePlacement, ValuesAreHeldToTheScreenBeforeTheyAreApplied) {
  struct Screen { int width, height; };
  // Sizes are held between 120 x 60 and the screen, and 32 pixels must stay reachable. On 800 x
  // 600 the largest top is 600 - 32 = 568 and the largest left 800 - 32 = 768. On the left side
  // the width gives way: at -500 a width of 300 would end off the screen, so it grows to 500 + 32
  // = 532, while 600 already reaches back and stays.
  const struct { const char* what; Screen screen; int32_t stored[4]; TPlaced placed; } cases[] = {
      {"a sane placement stays", {800, 600}, {10, -20, 640, 480}, {10, -20, 640, 480, true}},
      {"sizes beyond X's 16 bits", {800, 600}, {10, 20, 65536, 65536}, {10, 20, 800, 600, true}},
      {"no size", {800, 600}, {10, 20, 0, 0}, {10, 20, 120, 60, true}},
      {"negative sizes", {800, 600}, {10, 20, -1, -640}, {10, 20, 120, 60, true}},
      {"the largest values", {800, 600}, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, {568, 768, 800, 600, true}},
      {"the smallest values", {800, 600}, {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}, {0, -768, 800, 60, true}},
      {"far off the left, wide enough to reach back", {800, 600}, {10, -500, 600, 400}, {10, -500, 600, 400, true}},
      {"far off the left, too narrow", {800, 600}, {10, -500, 300, 400}, {10, -500, 532, 400, true}},
      {"no widget set: a 1024 x 768 screen", {0, 0}, {INT32_MAX, -1, 65536, 65536}, {736, -1, 1024, 768, true}},
  };
  for (const auto& c : cases) {
    // A width of 0 marks the case that runs with no widget set installed, where the limits come
    // from the fallback screen size.
    if (c.screen.width) headless::Install().SetScreenSize(c.screen.width, c.screen.height);
    RegistryFolder store;
    store.SetText(kHeader + kUnit1 + PlacementValues(c.stored[0], c.stored[1], c.stored[2], c.stored[3]));
    {
      // The inner block destroys the form before the widget set is taken away below.
      TCentredForm window;
      RestoreFormPlacement(window, "UNIT1");
      EXPECT_EQ(PlacedOf(window), c.placed) << c.what;
    }
    InstallWidgetSet(nullptr);
  }
}

TEST(RestorePlacement, ADamagedFileLeavesTheWindowCentred) {
  RegistryFolder store;
  const auto garbage = testsupport::PatternBytes(3000, 5);
  // Top is whole, but the digits of Left break off after four and run into the pattern bytes. The
  // pass therefore applies 10 and stops, leaving left at 200.
  store.SetText(kHeader + kUnit1 + "\"Top\"=dword:0000000a\n\"Left\"=dword:0000" + std::string(garbage.begin(), garbage.end()));
  TCentredForm window;
  RestoreFormPlacement(window, "UNIT1");
  EXPECT_EQ(PlacedOf(window), (TPlaced{10, 200, 300, 400, false}));

  // Closing stores a clean file that the next start reads whole.
  StoreFormPlacement(window, "UNIT1");
  // The expected numbers are the form's current bounds: 0xc8 is 200, 0x12c is 300, 0x190 is 400,
  // and 0x60 is 96 dots per inch.
  EXPECT_EQ(store.Text(), kHeader + kUnit1 +
                              "\"Top\"=dword:0000000a\n\"Left\"=dword:000000c8\n"
                              "\"Width\"=dword:0000012c\n\"Height\"=dword:00000190\n\"PixelsPerInch\"=dword:00000060\n");
  // Bounds unlike the stored ones, so that a match can only come from the store.
  TCentredForm next(1, 2, 3, 4);
  RestoreFormPlacement(next, "UNIT1");
  EXPECT_EQ(PlacedOf(next), (TPlaced{10, 200, 300, 400, true}));
}

// Another process holds the store's lock (here a second open of the lock
// file, which flock sets against the store's own).
TEST(PlacementFault, AHeldStoreCostsAPassAboutASecondAndLeavesTheWindowCentred) {
  using Clock = std::chrono::steady_clock;
  RegistryFolder store;
  store.SetText(kHeader + kUnit1 + PlacementValues(10, 20, 640, 480));
  const std::string before = store.Text();
  // An flock lock belongs to the open file description, so this second open conflicts with the
  // store even inside one process.
  const int lock = ::open((store.file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);

  TCentredForm window;
  auto start = Clock::now();
  RestoreFormPlacement(window, "UNIT1");
  // The limit is generous for a slow machine; what matters is that the wait for the lock ends at
  // all.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
  EXPECT_EQ(PlacedOf(window), kDesigned);

  // A top that differs from the stored 10, so a write that got past the lock would change the text
  // compared below.
  window.SetTop(77);
  start = Clock::now();
  StoreFormPlacement(window, "UNIT1");
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
  EXPECT_EQ(store.Text(), before);

  ::close(lock);
  // Closing the descriptor released the lock, and the same store now reads normally although the
  // lock file still exists.
  TCentredForm next;
  RestoreFormPlacement(next, "UNIT1");
  EXPECT_EQ(PlacedOf(next), (TPlaced{10, 20, 640, 480, true}));
}

TEST(StorePlacement, FirstCloseCreatesTheKeyAndKeepsOtherWindows) {
  RegistryFolder store;
  TCentredForm about(-5);
  StoreFormPlacement(about, "Aboutman");
  TCentredForm window(100, 200, 640);
  StoreFormPlacement(window, "UNIT1");
  window.SetTop(1);
  StoreFormPlacement(window, "UNIT1");  // a second close rewrites the values in place
  // Keys stand in the order they were created, parted by a blank line. The second close changes
  // only the Top of UNIT1, from 100 to 1.
  EXPECT_EQ(store.Text(), kHeader +
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\TARVOSEL\\Aboutman]\n"
                              "\"Top\"=dword:fffffffb\n\"Left\"=dword:000000c8\n"
                              "\"Width\"=dword:0000012c\n\"Height\"=dword:00000190\n\"PixelsPerInch\"=dword:00000060\n"
                              "\n" + kUnit1 +
                              "\"Top\"=dword:00000001\n\"Left\"=dword:000000c8\n"
                              "\"Width\"=dword:00000280\n\"Height\"=dword:00000190\n\"PixelsPerInch\"=dword:00000060\n");
}

// The store holds the screen's pixels with the dots per inch they were
// stored at. Read back at another scale, a position stays the same place in
// the screen's pixels and a size the same in the layouts' units; a store
// without the value (or with one no screen has) was made at 96.
TEST(StorePlacement, TheStoreKeepsTheScaleItWasStoredAt) {
  auto& ws = headless::Install();
  RegistryFolder store;
  ws.SetPixelsPerInch(192);
  {
    TCentredForm window;
    window.SetBounds(-20, 51, 547, 377);
    StoreFormPlacement(window, "UNIT1");
  }
  // At 192 dots per inch each unit is two pixels, so 51, -20, 547, 377 are stored as 102, -40,
  // 1094, 754.
  EXPECT_EQ(store.Text(), kHeader + kUnit1 + PlacementValues(102, -40, 1094, 754) + "\"PixelsPerInch\"=dword:000000c0\n");

  // The position is converted with the scale read at, the size with the scale stored at. For 288
  // read at 96, top stays 102, while the width becomes 1641 * 96 / 288 = 547.
  const struct {
    const char* stored;  // the value beside the four; nullptr: none
    int32_t width, height;
    int ppi;  // the scale read at
    TPlaced placed;
  } cases[] = {
      {"000000c0", 1094, 754, 192, {51, -20, 547, 377, true}},
      {"000000c0", 1094, 754, 96, {102, -40, 547, 377, true}},  // stored at 200 %, read at 100 %
      {"00000060", 547, 377, 192, {51, -20, 547, 377, true}},   // stored at 100 %, read at 200 %
      {"00000120", 1641, 1131, 96, {102, -40, 547, 377, true}},  // 288: 300 %
      {nullptr, 547, 377, 192, {51, -20, 547, 377, true}},
      {nullptr, 800, 600, 96, {102, -40, 800, 600, true}},
      {"00000010", 800, 600, 96, {102, -40, 800, 600, true}},  // 16: none a screen has
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "none") + " at " + std::to_string(c.ppi));
    const std::string ppi = c.stored ? std::string("\"PixelsPerInch\"=dword:") + c.stored + "\n" : "";
    store.SetText(kHeader + kUnit1 + PlacementValues(102, -40, c.width, c.height) + ppi);
    ws.SetPixelsPerInch(c.ppi);
    TCentredForm window;
    RestoreFormPlacement(window, "UNIT1");
    EXPECT_EQ(PlacedOf(window), c.placed);
  }
  InstallWidgetSet(nullptr);
}

TEST(StorePlacement, AStoreThatCannotBeWrittenIsIgnored) {
  RegistryFolder store;
  // The state folder lies below a regular file: nothing can be created.
  testsupport::WriteFile(store.dir.file("file"), {1});
  // Declared after the store, so the variable is put back before the store is destroyed.
  testsupport::ScopedEnv state("XDG_STATE_HOME", store.dir.file("file/state").c_str());
  TCentredForm window;
  EXPECT_NO_THROW(StoreFormPlacement(window, "UNIT1"));
  EXPECT_NO_THROW(RestoreFormPlacement(window, "UNIT1"));
  EXPECT_EQ(PlacedOf(window), kDesigned);
}

TEST(StorePlacement, AFullDiskIsIgnoredAndKeepsTheOldPlacement) {
  RegistryFolder store;
  TCentredForm window;
  StoreFormPlacement(window, "UNIT1");
  const std::string before = store.Text();
  // The limit holds for a whole process, and a lowered hard limit cannot be raised again without
  // privileges, so this runs in a child.
  const int code = testsupport::ExitCodeInChild([] {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit fails with an error and does not kill the
    // process; a limit of 0 makes that true from the first byte.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &none);
    TCentredForm moved(7);
    // One call would rewrite an existing key, the next would add a new one.
    StoreFormPlacement(moved, "UNIT1");
    StoreFormPlacement(moved, "Aboutman");
    return 0;  // reached: the failure did not escape
  });
  EXPECT_EQ(code, 0);
  // The old text must be whole, so a failed write may not have emptied the file first.
  EXPECT_EQ(store.Text(), before);
}

}  // namespace
