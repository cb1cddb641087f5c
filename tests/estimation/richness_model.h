// Chao's estimate and the coverage estimates worked out apart from the
// library, for the tests: the rational values (the estimates, their unseen
// parts, Chao's variance) in exact fractions, the derivatives of ace by
// forward differentiation in long double, its variance as the double sum over
// the multinomial covariances, and the exponentials, logarithms and roots in
// long double. Also random data sets of every kind, and the comparison of
// a result with the model.
#pragma once

#include <gmpxx.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <optional>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "jkspecies/jkspecies.h"

namespace jkspecies::testing_support {

struct ModelEstimate {
  bool defined = false;
  bool point = false;  // se 0 and the interval [S, S], which a reason explains
  long double estimate = 0.0L;
  long double standardError = 0.0L;
  long double lower = 0.0L;
  long double upper = 0.0L;
};

inline long double toLongDouble(const mpq_class& value) {
  mpfr_t x;
  mpfr_init2(x, 64);
  mpfr_set_q(x, value.get_mpq_t(), MPFR_RNDN);
  const long double result = mpfr_get_ld(x, MPFR_RNDN);
  mpfr_clear(x);
  return result;
}

// The frequencies of classes 1 .. 10 where every one is known: f_i up to t,
// and above it 0 where no species is beyond t or the caller says they are
// abundant.
struct ModelClasses {
  std::array<mpq_class, kRareClasses + 1> f;  // [i], class i
  int known = 0;
};

inline ModelClasses modelClasses(double S, std::span<const double> frequencies,
                                 const RichnessData& data) {
  ModelClasses classes;
  mpq_class listed = 0;
  for (const double f : frequencies) listed += mpq_class(f);
  const int t = static_cast<int>(frequencies.size());
  for (std::size_t i = 1; i <= static_cast<std::size_t>(kRareClasses); ++i) {
    classes.f[i] = i <= frequencies.size() ? mpq_class(frequencies[i - 1]) : 0;
  }
  const bool noneBeyond = listed >= mpq_class(S);
  // The finite form's t = K - 1 classes leave out class K: the rest of S,
  // abundant or not beyond the classes.
  const bool lastClassLeftOut = data.kind == RichnessData::Kind::kIncidence && data.samples &&
                                *data.samples == frequencies.size() + 1 && t < kRareClasses;
  if (!noneBeyond && lastClassLeftOut) classes.f[frequencies.size() + 1] = mpq_class(S) - listed;
  classes.known = noneBeyond || lastClassLeftOut || data.beyondAbundant ? kRareClasses
                                                                        : std::min(t, kRareClasses);
  return classes;
}

inline bool acceptedInput(double S, std::span<const double> frequencies, const RichnessData& data,
                          double z) {
  if (frequencies.size() > static_cast<std::size_t>(kMaxClasses)) return false;
  if (!std::isfinite(S) || !std::isfinite(z) || z < 0.0) return false;
  if (data.individuals.has_value() && !std::isfinite(*data.individuals)) return false;
  return std::all_of(frequencies.begin(), frequencies.end(),
                     [](double f) { return std::isfinite(f); });
}

// Nothing unseen: the variance of S where the individuals are known (the
// chance e^-i of missing a species of i), else none.
inline ModelEstimate modelSeenOnly(double S, std::span<const double> frequencies,
                                   const RichnessData& data, long double z) {
  ModelEstimate result;
  result.defined = true;
  result.estimate = S;
  result.lower = result.upper = S;
  if (data.kind != RichnessData::Kind::kAbundance || !data.individuals || !(S > 0.0)) {
    result.point = true;
    return result;
  }
  long double spread = 0.0L, weighted = 0.0L, missed = 0.0L;
  for (std::size_t c = 1; c <= frequencies.size(); ++c) {
    const auto i = static_cast<long double>(c);
    const long double f = frequencies[c - 1];
    spread += f * (std::exp(-i) - std::exp(-2.0L * i));
    weighted += i * std::exp(-i) * f;
    missed += f * std::exp(-i);
  }
  const long double variance = spread - weighted * weighted / *data.individuals;
  if (variance < 0.0L) return {};
  const long double q = 1.0L - missed / S;
  result.standardError = std::sqrt(variance);
  result.lower = std::max<long double>(S, S / q - z * result.standardError / q);
  result.upper = S / q + z * result.standardError / q;
  return result;
}

inline ModelEstimate modelLogNormal(double S, const mpq_class& estimate, long double variance,
                                    long double z) {
  if (variance < 0.0L) return {};
  const mpq_class unseen = estimate - mpq_class(S);
  const long double D = toLongDouble(unseen);
  const long double F = std::exp(z * std::sqrt(std::log1p(variance / (D * D))));
  ModelEstimate result;
  result.defined = true;
  result.estimate = toLongDouble(estimate);
  result.standardError = std::sqrt(variance);
  result.lower = S + D / F;
  result.upper = S + D * F;
  return result;
}

inline mpq_class unseenWeightModel(const RichnessData& data) {
  const bool abundance = data.kind == RichnessData::Kind::kAbundance;
  if (abundance && data.individuals) {
    const mpq_class n(*data.individuals);
    return (n - 1) / n;
  }
  if (!abundance && data.samples) {
    const mpq_class K(static_cast<double>(*data.samples));
    return (K - 1) / K;
  }
  return 1;
}

inline ModelEstimate chaoModel(double S, std::span<const double> frequencies,
                               const RichnessData& data, double z) {
  if (!acceptedInput(S, frequencies, data, z)) return {};
  const ModelClasses classes = modelClasses(S, frequencies, data);
  if (classes.known < 2) return {};
  const mpq_class& f1 = classes.f[1];
  const mpq_class& f2 = classes.f[2];
  if (f1 == 0) return modelSeenOnly(S, frequencies, data, z);
  const mpq_class A = unseenWeightModel(data);
  if (f2 + 1 == 0) return {};
  const mpq_class unseen = A * f1 * (f1 - 1) / (2 * (f2 + 1));
  if (unseen == 0) return modelSeenOnly(S, frequencies, data, z);
  if (unseen < 0) return {};
  const mpq_class p = f2 + 1;
  const mpq_class variance = unseen + A * A * f1 * (2 * f1 - 1) * (2 * f1 - 1) / (4 * p * p) +
                             A * A * f1 * f1 * f2 * (f1 - 1) * (f1 - 1) / (4 * p * p * p * p);
  return modelLogNormal(S, mpq_class(S) + unseen, toLongDouble(variance), z);
}

// A value with its derivatives by f_1 .. f_10, forward differentiation.
struct Dual {
  long double value = 0.0L;
  std::array<long double, kRareClasses + 1> d{};
};

inline Dual operator+(Dual a, const Dual& b) {
  a.value += b.value;
  for (std::size_t i = 0; i < a.d.size(); ++i) a.d[i] += b.d[i];
  return a;
}
inline Dual operator-(Dual a, const Dual& b) {
  a.value -= b.value;
  for (std::size_t i = 0; i < a.d.size(); ++i) a.d[i] -= b.d[i];
  return a;
}
inline Dual operator*(const Dual& a, const Dual& b) {
  Dual r;
  r.value = a.value * b.value;
  for (std::size_t i = 0; i < r.d.size(); ++i) r.d[i] = a.d[i] * b.value + a.value * b.d[i];
  return r;
}
inline Dual operator/(const Dual& a, const Dual& b) {
  Dual r;
  r.value = a.value / b.value;
  for (std::size_t i = 0; i < r.d.size(); ++i) {
    r.d[i] = (a.d[i] * b.value - a.value * b.d[i]) / (b.value * b.value);
  }
  return r;
}
inline Dual constant(long double value) { return Dual{value, {}}; }

// The numbers the coverage formula runs in: exact fractions, or values with
// their derivatives.
template <typename T>
T number(const mpq_class& value);
template <>
inline mpq_class number<mpq_class>(const mpq_class& value) {
  return value;
}
template <>
inline Dual number<Dual>(const mpq_class& value) {
  return constant(toLongDouble(value));
}
inline const mpq_class& valueOf(const mpq_class& x) { return x; }
inline long double valueOf(const Dual& x) { return x.value; }

template <typename T>
struct CoverageValue {
  T estimate;
  bool positiveGamma;  // g > 0, on the branch with a derivative
};

// ace of the rare frequencies f[1] .. f[10] and the abundant species, which
// do not vary with them, in either number type; none where it is undefined
// (N_rare < 2, C <= 0, ICE without m or with m <= 1). Where f_1 = 0 it is S.
// g's branch is the one of its value, or `positiveGamma` where given (the
// exact one, for the derivatives: whole numbers often put g's ratio at 1
// exactly).
template <typename T>
std::optional<CoverageValue<T>> coverageModelValue(
    const mpq_class& abundant, const std::array<T, kRareClasses + 1>& f, const RichnessData& data,
    std::optional<bool> positiveGamma = std::nullopt) {
  const T zero = number<T>(0), one = number<T>(1);
  T species = zero, individuals = zero, pairs = zero;
  for (int c = 1; c <= kRareClasses; ++c) {
    const T& fc = f[static_cast<std::size_t>(c)];
    species = species + fc;
    individuals = individuals + number<T>(c) * fc;
    pairs = pairs + number<T>(c * (c - 1)) * fc;
  }
  if (valueOf(individuals) < 2) return std::nullopt;
  const T coverage = one - f[1] / individuals;
  if (!(valueOf(coverage) > 0)) return std::nullopt;
  T ratio = zero;
  if (data.kind == RichnessData::Kind::kAbundance) {
    ratio = species / coverage * pairs / (individuals * (individuals - one));
  } else {
    const std::optional<std::uint64_t> m = data.rareSamples ? data.rareSamples : data.samples;
    if (!m || *m <= 1) return std::nullopt;
    const mpq_class mm(static_cast<double>(*m));
    ratio = species / coverage * number<T>(mm / (mm - 1)) * pairs / (individuals * individuals);
  }
  const bool positive = positiveGamma.value_or(valueOf(ratio) > 1);
  const T gamma = positive ? ratio - one : zero;
  if (valueOf(f[1]) == 0) return CoverageValue<T>{number<T>(abundant) + species, positive};
  return CoverageValue<T>{number<T>(abundant) + species / coverage + f[1] / coverage * gamma,
                          positive};
}

inline std::array<Dual, kRareClasses + 1> dualRare(const ModelClasses& classes) {
  std::array<Dual, kRareClasses + 1> f;
  for (std::size_t i = 1; i <= static_cast<std::size_t>(kRareClasses); ++i) {
    f[i] = constant(toLongDouble(classes.f[i]));
    f[i].d[i] = 1.0L;
  }
  return f;
}

inline ModelEstimate aceModel(double S, std::span<const double> frequencies,
                              const RichnessData& data, double z) {
  if (!acceptedInput(S, frequencies, data, z)) return {};
  const ModelClasses classes = modelClasses(S, frequencies, data);
  if (classes.known < kRareClasses) return {};
  mpq_class abundant = S;
  for (std::size_t i = 1; i <= static_cast<std::size_t>(kRareClasses); ++i) {
    abundant -= classes.f[i];
  }
  const auto exact = coverageModelValue(abundant, classes.f, data);
  if (!exact) return {};
  const mpq_class& estimate = exact->estimate;
  const mpq_class unseen = estimate - mpq_class(S);
  if (unseen == 0) return modelSeenOnly(S, frequencies, data, z);
  if (unseen < 0) return {};
  const Dual derivatives =
      coverageModelValue(abundant, dualRare(classes), data, exact->positiveGamma)->estimate;
  // The delta method over the multinomial covariances, term by term.
  const long double ace = toLongDouble(estimate);
  const std::array<Dual, kRareClasses + 1> f = dualRare(classes);
  long double variance = 0.0L;
  for (std::size_t i = 1; i <= static_cast<std::size_t>(kRareClasses); ++i) {
    for (std::size_t j = 1; j <= static_cast<std::size_t>(kRareClasses); ++j) {
      const long double fi = f[i].value, fj = f[j].value;
      const long double covariance = i == j ? fi * (1.0L - fi / ace) : -fi * fj / ace;
      variance += derivatives.d[i] * derivatives.d[j] * covariance;
    }
  }
  return modelLogNormal(S, estimate, variance, z);
}

// The result against the model: the same verdict (defined, with a reason
// where the standard error is 0 and the interval [S, S]), and the values
// within a relative `tolerance`.
inline void expectAgrees(const RichnessEstimate& actual, const ModelEstimate& model,
                         double tolerance) {
  ASSERT_EQ(actual.defined, model.defined) << actual.reason;
  if (!model.defined) {
    EXPECT_FALSE(actual.reason.empty());
    EXPECT_EQ(actual.estimate, 0.0);
    EXPECT_EQ(actual.standardError, 0.0);
    EXPECT_EQ(actual.lower, 0.0);
    EXPECT_EQ(actual.upper, 0.0);
    return;
  }
  EXPECT_EQ(actual.reason.empty(), !model.point) << actual.reason;
  const auto close = [tolerance](double value, long double expected, const char* what) {
    const long double error = std::fabs(static_cast<long double>(value) - expected);
    EXPECT_LE(error, tolerance * std::fabs(expected))
        << what << ": " << value << " versus " << static_cast<double>(expected);
  };
  close(actual.estimate, model.estimate, "estimate");
  close(actual.standardError, model.standardError, "standard error");
  close(actual.lower, model.lower, "lower");
  close(actual.upper, model.upper, "upper");
}

// A data set as a caller would give it.
struct RichnessCase {
  double S = 0.0;
  std::vector<double> f;
  RichnessData data;
  double z = 0.0;
};

// The data set in full precision, to name a failing one.
inline std::string describe(const RichnessCase& c) {
  std::ostringstream text;
  text << std::setprecision(17) << "S " << c.S << ", f";
  for (const double f : c.f) text << ' ' << f;
  const RichnessData& d = c.data;
  text << (d.kind == RichnessData::Kind::kAbundance ? ", abundance" : ", incidence");
  if (d.individuals) text << ", n " << *d.individuals;
  if (d.samples) text << ", K " << *d.samples;
  if (d.rareSamples) text << ", m " << *d.rareSamples;
  if (d.beyondAbundant) text << ", beyond abundant";
  text << ", z " << c.z;
  return text.str();
}

// Random data sets of every kind: abundance with and without n, incidence
// with and without K and m; t from 0 to 50, with and without species beyond
// t; and often f_1 = 0, f_2 = 0, f_1 = 1 or every rare species a singleton.
inline RichnessCase randomRichnessCase(std::mt19937_64& random) {
  const auto uniform = [&random](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  RichnessCase c;
  const std::int64_t shape = uniform(0, 99);
  const std::int64_t t = shape < 10   ? uniform(0, 2)
                         : shape < 45 ? uniform(3, 9)
                         : shape < 85 ? uniform(10, 49)
                                      : 50;
  constexpr std::int64_t kScales[] = {3, 20, 200, 5000};
  const std::int64_t scale = kScales[uniform(0, 3)];
  for (std::int64_t i = 1; i <= t; ++i) {
    const bool empty = i > 2 && uniform(0, 9) < 3;
    c.f.push_back(empty ? 0.0
                        : static_cast<double>(uniform(0, std::max<std::int64_t>(scale / i, 1))));
  }
  const std::int64_t special = uniform(0, 9);
  const auto set = [&c](std::size_t i, double value) {
    if (i <= c.f.size()) c.f[i - 1] = value;
  };
  if (special == 0) set(1, 0.0);
  if (special == 1) set(2, 0.0);
  if (special == 2) set(1, 1.0);
  if (special == 3) {
    for (std::size_t i = 2; i <= std::min<std::size_t>(c.f.size(), kRareClasses); ++i) set(i, 0.0);
  }
  double listed = 0.0, individuals = 0.0;
  for (std::size_t i = 1; i <= c.f.size(); ++i) {
    listed += c.f[i - 1];
    individuals += static_cast<double>(i) * c.f[i - 1];
  }
  const double beyond = uniform(0, 1) == 0 ? 0.0 : static_cast<double>(uniform(1, scale));
  c.S = listed + beyond;
  c.data.beyondAbundant = uniform(0, 1) == 0;
  if (uniform(0, 1) == 0) {
    c.data.kind = RichnessData::Kind::kAbundance;
    // The beyond species of at least t + 1 individuals each.
    if (uniform(0, 1) == 0) {
      c.data.individuals = individuals + beyond * static_cast<double>(uniform(t + 1, t + 60));
    }
  } else {
    c.data.kind = RichnessData::Kind::kIncidence;
    if (uniform(0, 4) > 0)
      c.data.samples = static_cast<std::uint64_t>(std::max<std::int64_t>(t, 1) + uniform(0, 20));
    if (uniform(0, 4) > 1) {
      c.data.rareSamples = static_cast<std::uint64_t>(
          uniform(0, c.data.samples ? static_cast<std::int64_t>(*c.data.samples) : 30));
    }
  }
  c.z = uniform(0, 1) == 0 ? 1.959963984540054
                           : std::uniform_real_distribution<double>(0.5, 3.5)(random);
  return c;
}

}  // namespace jkspecies::testing_support
