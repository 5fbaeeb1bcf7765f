#pragma once

#include "core/Clock.h"
#include "core/Random.h"

#include <memory>

// Test seams, hidden from the usage text: they let a test write the same card through the command line
// and through the window and compare the two.
//   FRONTDESK_TEST_NOW   "yyyy-MM-ddTHH:mm:ss": the clock stands still at this local time.
//   FRONTDESK_TEST_SEED  a whole number: the random source (card numbers, the authorization code)
//                        starts from this seed.
// Without them the clock is the system's and the seed fresh, as in the desktop program.
namespace TestSeams {
// nullptr when FRONTDESK_TEST_NOW is set but not a valid time.
std::unique_ptr<Clock> clock();
// nullptr when FRONTDESK_TEST_SEED is set but not a whole number.
std::unique_ptr<Random> random();
} // namespace TestSeams
