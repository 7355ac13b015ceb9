/*
 * Reads the environment variables that steer the fault tests, turning a malformed or too large
 * number into a test failure while the caller carries on with its own default.
 */
#include "faults/seed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>

namespace faults {

namespace {

// The number in the variable Name, if it holds one from 0 to Max.
bool NumberFrom(const char* name, unsigned long max, unsigned long& value) {
  const char* given = std::getenv(name);
  if (!given || !*given) return false;
  char* end = nullptr;
  value = std::strtoul(given, &end, 10);
  // A stop short of the terminator means trailing characters, so "12x" is refused, not read as 12.
  if (*end != '\0' || value > max) {
    ADD_FAILURE() << name << " is not a number from 0 to " << max << ": " << given;
    return false;
  }
  return true;
}

}  // namespace

unsigned TestSeed() {
  unsigned seed = std::random_device{}();
  unsigned long value = 0;
  if (NumberFrom("SAVEEDIT_TEST_SEED", 0xFFFFFFFFul, value)) seed = static_cast<unsigned>(value);
  std::cout << "random seed " << seed << " (SAVEEDIT_TEST_SEED=" << seed << " replays it)\n";
  return seed;
}

int RaceRounds(int usual) {
  unsigned long value = 0;
  // Zero passes the range check but still gives the usual count.
  return NumberFrom("SAVEEDIT_RACE_ROUNDS", 100000, value) && value > 0 ? static_cast<int>(value) : usual;
}

}  // namespace faults
