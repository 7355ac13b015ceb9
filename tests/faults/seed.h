#pragma once
// The random moments of the fault tests, and how many rounds the races run.

namespace faults {

// The seed of a test's random moments: SAVEEDIT_TEST_SEED where it is set,
// to replay a failure, or else a new one. It is printed either way, and the
// failure names it. A replay has the same delays; where a kill lands within
// the save still depends on how fast the machine is.
unsigned TestSeed();

// The rounds of a race: Usual, or SAVEEDIT_RACE_ROUNDS where it is set (to
// run the races longer than the test suite does).
int RaceRounds(int usual);

}  // namespace faults
