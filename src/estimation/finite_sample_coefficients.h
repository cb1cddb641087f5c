// The coefficients of the jackknife for K samples, the finite form:
//
//   a(i, k) = 1 - sum over j = i .. k of w_j C(K - i, j - i) / C(K, j),
//   w_j = (-1)^j (K - j)^k / (j! (k - j)!),
//
// for orders k = 1 .. min(K - 1, kMaxClasses), and 1 for classes i > k. w_j
// are the weights that make sum over j = 0 .. k of w_j S_(j) (S_(j) the
// species seen in K - j samples, averaged over every such subset) free of the
// terms in 1/K .. 1/K^k; C(K - i, j - i) / C(K, j) is the share of those
// subsets that lose a species seen in exactly i samples. Each a(i, k) is
// worked out in integers and rounded once to the nearest double.
#pragma once

#include <cstdint>

#include "estimation/jackknife_coefficients.h"

namespace jkspecies {

// a(i, k) for K = `samples` into `a`: orders 1 .. finiteSampleOrders(K),
// every class; the orders above, which no data set of K samples has, are
// left as they were.
void fillFiniteSampleCoefficients(std::uint64_t samples, CoefficientMatrix& a);

}  // namespace jkspecies
