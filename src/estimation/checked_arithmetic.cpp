/*
 * Ends a computation by throwing a ComputationFailure that pairs a short code with a sentence
 * saying where the arithmetic failed. The site's quantity and order are first turned into a
 * phrase, and the message is built around it. None of the three throwing functions returns to its
 * caller.
 */
#include "estimation/checked_arithmetic.h"

#include <charconv>
#include <string>

namespace jkspecies {

namespace {

// A step is named by its lower order: k = 2 reads "2 and 3".
std::string orders(int k) { return std::to_string(k) + " and " + std::to_string(k + 1); }

std::string describe(FailureSite site) {
  const std::string k = std::to_string(site.order);
  switch (site.quantity) {
    case Quantity::kSumOfFrequencies:
      return "the sum of the frequencies";
    case Quantity::kEstimate:
      return "the estimate of order " + k;
    case Quantity::kStep:
      return "the step between orders " + orders(site.order);
    case Quantity::kStepVariance:
      return "the variance of the step between orders " + orders(site.order);
    case Quantity::kStatistic:
      return "the statistic T of the test between orders " + orders(site.order);
    case Quantity::kVariance:
      return "the variance of the estimate of order " + k;
    case Quantity::kInterpolation:
      return "the interpolated estimate";
    case Quantity::kInterpolatedVariance:
      return "the standard error of the interpolated estimate";
    case Quantity::kConfidenceInterval:
      return "the confidence interval";
  }
  // Reached by a quantity that matches no case, so that control does not run off the end.
  return "a computed value";
}

std::string shortest(double value) {
  // The shortest form that reads back exactly needs at most 24 characters; to_chars adds no
  // terminator, hence the pointer pair below.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return {text, result.ptr};
}

}  // namespace

void failBeyondRange(FailureSite site) {
  throw ComputationFailure("KO-02", describe(site) + " exceeds the range of double precision");
}

void failDivisionByZero(FailureSite site) {
  throw ComputationFailure("KO-01", "division by zero in " + describe(site));
}

void failNegativeRoot(double value, FailureSite site) {
  throw ComputationFailure(
      "LI-03", "square root of a negative number (" + shortest(value) + ") in " + describe(site));
}

}  // namespace jkspecies
