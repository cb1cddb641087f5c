// The standard error and confidence interval of Chao's and the coverage
// estimates N of S species seen, on D = N - S, the species unseen (Chao
// 1987): log-normal on D where D > 0; where D = 0, that of S itself for
// abundance data of known individuals, or none at all. Also the undefined
// estimate, and the check that every value of a result is finite.
#pragma once

#include <span>
#include <string_view>

#include "jkspecies/jkspecies.h"

namespace jkspecies {

// Why a result is undefined where a value of it is not finite, or its
// variance negative.
inline constexpr std::string_view kNotFiniteReason =
    "a value is not finite (a division by zero, or beyond the range of double precision)";
inline constexpr std::string_view kNegativeVarianceReason = "the variance is negative";
// Why an estimate without singletons has no standard error where S's own
// variance is not known.
inline constexpr std::string_view kNoSingletonsReason =
    "no species seen once (f_1 = 0): the standard error is 0 and the interval [S, S]";

// An undefined estimate: every value 0, and the reason.
RichnessEstimate undefinedEstimate(std::string_view reason);

// The estimate N, D = N - S its unseen part (taken in its own terms: N - S
// would lose its digits where D is small beside S) and its variance, at z,
// for S species seen and the frequencies f_1 .. f_t of `data`:
// - D > 0: se = sqrt(variance), F = exp(z sqrt(ln(1 + variance / (D D)))),
//   the interval [S + D / F, S + D F];
// - D = 0: S's own variance where `data` is abundance data with n known and S
//   > 0 (the variance given is not read), else se 0, the interval [S, S] and
//   `noneUnseenReason`;
// - D < 0: undefined.
// Undefined too where the variance taken is negative or a value is not
// finite.
RichnessEstimate estimateWithInterval(double S, double estimate, double unseen, double variance,
                                      std::span<const double> frequencies, const RichnessData& data,
                                      double z, std::string_view noneUnseenReason);

}  // namespace jkspecies
