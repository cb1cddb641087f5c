// The failures of one data set's computation, as a record rather than an
// exception: the checks note the first one and the computation stops at the
// end of its step, so that a failure is a status in the result, with what was
// computed before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace jkspecies {

// What is being computed, or which value is wrong, to name it in the message.
enum class Quantity {
  kSumOfFrequencies,
  kEstimate,              // N_k
  kStep,                  // D, between orders k and k + 1
  kStepVariance,          // VD, between orders k and k + 1
  kStatistic,             // T_k
  kVariance,              // V_k
  kInterpolation,         // theta, nI
  kInterpolatedVariance,  // the variance behind seI
  kConfidenceInterval,    // the factor C and the bounds
  kSpeciesCount,          // S as given
  kFrequency,             // f_k as given
  kFrequencyCount,        // t, the number of frequencies given
  kAlpha,                 // the significance level of the tests
  kLevel                  // the confidence level of the interval
};

struct FailureSite {
  Quantity quantity;
  int order = 0;  // k, where the quantity has one
};

enum class FailureKind {
  kDivisionByZero,     // "KO-01"
  kBeyondRange,        // "KO-02"
  kNegativeRoot,       // "LI-03", with the value
  kTooManyClasses,     // "DS-01", with t
  kTooManyForSamples,  // "DS-01", with t and the number of samples
  kNotFinite,          // "DS-02", with the value
  kOutOfRange,         // "DS-03", with the value
  kAboveSamples        // "DS-04", at f_i, with its value and the number of samples
};

struct Failure {
  FailureKind kind;
  FailureSite site;
  double value = 0.0;         // what the message quotes, where it quotes one
  std::uint64_t samples = 0;  // K, where the message quotes it
};

// The first failure noted, if any: the rest follow from it.
class Failures {
 public:
  bool any() const { return any_; }
  const Failure& first() const { return first_; }

  // Out of line: only the cold paths of the checks call it.
  [[gnu::cold, gnu::noinline]] void note(const Failure& failure);

 private:
  Failure first_{FailureKind::kBeyondRange, {Quantity::kEstimate}};
  bool any_ = false;
};

// The failure's tag: "KO-01", "KO-02", "LI-03", "DS-01", "DS-02", "DS-03",
// "DS-04".
std::string_view tagOf(FailureKind kind);

// Writes the failure's sentence into `buffer`, cut to its size, and returns
// the part written.
std::string_view writeSentence(const Failure& failure, std::span<char> buffer);

}  // namespace jkspecies
