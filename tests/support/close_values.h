// Values that pass through the exponential (P, theta and what follows) may
// differ from the worked figures in their last bits with another libm: those
// are compared within a relative 1e-14, everything else exactly.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

namespace jkspecies::testing_support {

inline void expectClose(double actual, double expected, const char* what = "") {
  EXPECT_LE(std::fabs(actual - expected), 1e-14 * std::fabs(expected))
      << what << (*what ? ": " : "") << actual << " versus " << expected;
}

}  // namespace jkspecies::testing_support
