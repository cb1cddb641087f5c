// The computation of one data set, step by step: the estimates, the tests
// between orders, the variances of the orders, the interpolation and the
// interval. Each step runs only when the ones before it succeeded; the first
// failure becomes the result's status, with the rows computed before it.
#include <algorithm>
#include <cmath>

#include "estimation/class_vector.h"
#include "estimation/coefficient_cache.h"
#include "estimation/confidence_interval.h"
#include "estimation/estimate_access.h"
#include "estimation/failure.h"
#include "estimation/interpolation.h"
#include "estimation/jackknife_coefficients.h"
#include "estimation/jackknife_estimates.h"
#include "estimation/order_tests.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {

void EstimateAccess::fail(Estimate& result, Step step, const Failure& failure) {
  result.failedStep = step;
  result.status = tagOf(failure.kind);
  result.message.setSize(writeSentence(failure, result.message.room()).size());
}

bool isValidAlpha(double alpha) { return alpha > 0.0 && alpha < 1.0; }

bool isValidLevel(double level) {
  // (1 + L) / 2 must stay below 1 for the interval's quantile to exist.
  return level > 0.0 && level < 1.0 && (1.0 + level) / 2.0 < 1.0;
}

namespace {

// With K samples: a nonzero frequency of a class above K (the highest one is
// named), then more frequencies than the orders of K samples.
void checkSamples(std::uint64_t samples, std::span<const double> frequencies, Failures& failures) {
  for (std::size_t i = frequencies.size(); i > samples; --i) {
    if (frequencies[i - 1] != 0.0) {
      return failures.note({FailureKind::kAboveSamples,
                            {Quantity::kFrequency, static_cast<int>(i)},
                            frequencies[i - 1],
                            samples});
    }
  }
  if (frequencies.size() > static_cast<std::size_t>(finiteSampleOrders(samples))) {
    failures.note({FailureKind::kTooManyForSamples,
                   {Quantity::kFrequencyCount},
                   static_cast<double>(frequencies.size()),
                   samples});
  }
}

// The settings, then the data: more frequencies than classes, or a value that
// is not finite, then what the number of samples allows.
[[gnu::cold, gnu::noinline]] void checkInputs(const Settings& settings, double S,
                                              std::span<const double> frequencies,
                                              Failures& failures) {
  if (!isValidAlpha(settings.alpha)) {
    return failures.note({FailureKind::kOutOfRange, {Quantity::kAlpha}, settings.alpha});
  }
  if (settings.interval && !isValidLevel(settings.level)) {
    return failures.note({FailureKind::kOutOfRange, {Quantity::kLevel}, settings.level});
  }
  if (frequencies.size() > static_cast<std::size_t>(kMaxClasses)) {
    return failures.note({FailureKind::kTooManyClasses,
                          {Quantity::kFrequencyCount},
                          static_cast<double>(frequencies.size())});
  }
  if (!std::isfinite(S)) {
    return failures.note({FailureKind::kNotFinite, {Quantity::kSpeciesCount}, S});
  }
  for (std::size_t i = 0; i < frequencies.size(); ++i) {
    if (!std::isfinite(frequencies[i])) {
      return failures.note({FailureKind::kNotFinite,
                            {Quantity::kFrequency, static_cast<int>(i + 1)},
                            frequencies[i]});
    }
  }
  if (settings.samples.has_value()) checkSamples(*settings.samples, frequencies, failures);
}

// Whether checkInputs would find nothing, in one pass with no branch a value.
// With K samples, at most the orders of K frequencies leave no class above K.
bool acceptable(bool validSettings, std::size_t maxFrequencies, double S,
                std::span<const double> frequencies) {
  // Never more than kMaxClasses: told to the compiler, which so knows the copy
  // of the frequencies small and makes it inline.
  if (maxFrequencies > static_cast<std::size_t>(kMaxClasses)) __builtin_unreachable();
  if (!validSettings || frequencies.size() > maxFrequencies) return false;
  // An infinity or a NaN among the values makes the sum of each x 0 a NaN.
  double probe = S * 0.0;
  for (const double f : frequencies) probe = probe + f * 0.0;
  return probe == 0.0;
}

// The orders, and so the frequencies, that the settings allow.
std::size_t frequenciesAllowed(const Settings& settings) {
  return static_cast<std::size_t>(
      settings.samples.has_value() ? finiteSampleOrders(*settings.samples) : kMaxClasses);
}

// The tables of the finite form, where it has an order.
std::shared_ptr<const CoefficientTables> finiteTablesFor(const Settings& settings) {
  if (!settings.samples.has_value() || finiteSampleOrders(*settings.samples) == 0) return nullptr;
  return finiteSampleTables(*settings.samples);
}

}  // namespace

Estimator::Estimator(const Settings& settings)
    : settings_(settings),
      z_(settings.interval ? intervalQuantile(settings.level) : 0.0),
      valid_(isValidAlpha(settings.alpha) && (!settings.interval || isValidLevel(settings.level))),
      maxFrequencies_(frequenciesAllowed(settings)),
      finite_(finiteTablesFor(settings)),
      coefficients_(finite_ ? finite_.get() : &kLimitTables) {}

namespace {

// In the finite form a coefficient between 0 and 1 (a(2, 2) for every K
// above 2) makes a variance negative where the data have few singletons
// (none, say): the order whose variance, or the variance of the step to
// it, is negative is the first not taken. None for any other failure.
std::optional<int> firstOrderNotTaken(const Failures& failures) {
  if (!failures.any()) return std::nullopt;
  const Failure& failure = failures.first();
  if (failure.kind != FailureKind::kNegativeRoot) return std::nullopt;
  if (failure.site.quantity == Quantity::kStepVariance) return failure.site.order + 1;
  if (failure.site.quantity == Quantity::kVariance) return failure.site.order;
  return std::nullopt;
}

}  // namespace

Estimate Estimator::operator()(double S, std::span<const double> given) const {
  // Species seen in every one of K samples (f_K), and in more than the
  // kMaxClasses orders, count in S only.
  std::span<const double> frequencies =
      settings_.samples ? finiteSampleFrequencies(given, *settings_.samples) : given;
  Estimate result;
  Failures failures;
  if (!acceptable(valid_, maxFrequencies_, S, frequencies)) [[unlikely]] {
    checkInputs(settings_, S, frequencies, failures);
    EstimateAccess::fail(result, Step::kData, failures.first());
    return result;
  }
  for (;;) {
    if (estimateInto(result, S, frequencies, failures)) return result;
    // The finite form's tests stop before the first order whose variance
    // comes out negative: those of the orders before it are the estimate's.
    const std::optional<int> notTaken = finite_ ? firstOrderNotTaken(failures) : std::nullopt;
    if (!notTaken || *notTaken <= 1) return result;
    frequencies = frequencies.first(static_cast<std::size_t>(*notTaken - 1));
    const Failure failure = failures.first();
    result = Estimate();
    failures = Failures();
    result.stoppedBefore = *notTaken;
    result.stoppedAtStep = failure.site.quantity == Quantity::kStepVariance;
  }
}

bool Estimator::estimateInto(Estimate& result, double S, std::span<const double> frequencies,
                             Failures& failures) const {
  Observations data;
  data.S = S;
  data.n = static_cast<int>(frequencies.size());
  std::copy(frequencies.begin(), frequencies.end(), data.f.begin() + 1);

  // The finite form's tables or the limit's. (With one sample or none the
  // finite form has no tables, no order, and reads no coefficient.)
  const CoefficientTables& coefficients = *coefficients_;
  const JackknifeTable table = computeEstimates(data, coefficients, failures);
  OrderTests tests = testOrders(data, coefficients, table, settings_.alpha, failures);
  if (failures.any()) [[unlikely]] {
    EstimateAccess::fail(result, Step::kEstimates, failures.first());
    return false;
  }
  EstimateAccess::setRowCount(result, computeVariances(data, coefficients, table, tests,
                                                       EstimateAccess::rows(result), failures));
  if (failures.any()) [[unlikely]] {
    EstimateAccess::fail(result, Step::kOrders, failures.first());
    return false;
  }
  result.selectedOrder = tests.m;

  const Interpolation final =
      interpolate(data, coefficients, table, tests, settings_.alpha, failures);
  if (failures.any()) [[unlikely]] {
    EstimateAccess::fail(result, Step::kInterpolation, failures.first());
    return false;
  }
  result.theta = final.theta;
  result.estimate = final.nI;
  result.standardError = final.seI;

  if (settings_.interval) {
    const Interval interval = confidenceInterval(S, final.nI, final.seI, z_, failures);
    if (failures.any()) [[unlikely]] {
      EstimateAccess::fail(result, Step::kInterval, failures.first());
      return false;
    }
    result.interval = interval;
  }
  return true;
}

Estimate estimate(double S, std::span<const double> frequencies, const Settings& settings) {
  return Estimator(settings)(S, frequencies);
}

}  // namespace jkspecies
