// The later start's wait for the running copy: the default, a setting in
// bounds, and settings that must not give a wait of nothing or of hours.
#include <gtest/gtest.h>

#include "sys/handover.h"

namespace {

TEST(HandOverWait, ASettingInBoundsReplacesTheDefaultAndAnyOtherIsHeldOrIgnored) {
  struct Case {
    const char* setting;
    sys::DWORD ms;
  };
  const Case cases[] = {
      {nullptr, sys::DefaultHandOverWaitMs},
      {"250", 250},
      {"60000", 60000},
      {"0", sys::MinHandOverWaitMs},
      {"99", sys::MinHandOverWaitMs},
      {"60001", sys::MaxHandOverWaitMs},
      {"99999999999999999999999", sys::MaxHandOverWaitMs},
      {"", sys::DefaultHandOverWaitMs},
      {"-1", sys::DefaultHandOverWaitMs},
      {" 250", sys::DefaultHandOverWaitMs},
      {"250ms", sys::DefaultHandOverWaitMs},
      {"0x100", sys::DefaultHandOverWaitMs},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sys::HandOverWaitMs(c.setting), c.ms) << (c.setting ? c.setting : "(not set)");
}

}  // namespace
