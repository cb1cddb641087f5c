// Sums that go side by side, one for each order k = 1 .. orders, each added up
// term by term in its own order of classes: the jackknife estimates, the
// variances of the steps between orders and the variances of the estimates.
// The orders are taken ten at a time, so that their sums stay in registers,
// two to a vector register, while the classes go by; each sum still takes its
// terms one by one, in increasing class, exactly as its formula adds them
// (lane by lane, a vector operation is the scalar one, rounding included).
//
// The classes above the last nonzero frequency are left out while no sum of
// the block is zero: their terms are c x 0 = +0 or -0 (every coefficient is
// finite), and a zero added to a sum that is not zero leaves it as it was.
// Only a zero sum can change, from -0 to +0; a block with one is summed
// again over every class it takes. The frequencies that fall off to zeros,
// as sampled communities' do, so cost their nonzero classes alone.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "estimation/jackknife_coefficients.h"

namespace jkspecies {

// The last class i <= classes whose f_i is not zero (+0 or -0); 0 if none.
inline int lastNonzeroClass(const double* f, int classes) {
  int last = classes;
  while (last > 0 && f[last] == 0.0) --last;
  return last;
}

// What every kind of sum has: which classes an order takes (all of them, or
// i <= k + kLag), the classes, the frequencies f_i at f[i], the coefficients
// c(i, k) of the terms and the last class whose f_i is not zero.
template <bool kAllClassesOf, int kLagOf = 0>
struct SumOverClasses {
  static constexpr bool kAllClasses = kAllClassesOf;
  static constexpr int kLag = kLagOf;
  int classes;  // n
  const double* f;
  const CoefficientMatrix& c;
  int lastNonzero = lastNonzeroClass(f, classes);  // f_i = +0 or -0 above it
};

// A kind of sum (the parameter Terms below) is a SumOverClasses that adds
// where order k's sum starts and how a term is grouped:
//
//   struct Terms : SumOverClasses<...> {
//     double start(int k) const;
//     template <typename V>
//     static V term(V f, V c);  // the term of f_i and c(i, k), grouped as written
//   };
//
// An order that is not all-classes must take no class above `classes`:
// orders + kLag <= classes.

// sums[k] for k = 1 .. orders. Returns whether every one of them is finite.
template <typename Terms>
bool sumByOrder(const Terms& terms, int orders, double* sums);

// Two doubles, one order each (GCC and clang vector extension: SSE2 on x86-64,
// NEON on arm64, pairs of scalars elsewhere).
using OrderPair = double __attribute__((vector_size(2 * sizeof(double))));

// Orders k and k + 1 of a vector indexed by order, at any alignment.
inline OrderPair loadOrders(const double* at) {
  OrderPair pair;
  std::memcpy(&pair, at, sizeof pair);
  return pair;
}

inline void storeOrders(OrderPair pair, double* at) { std::memcpy(at, &pair, sizeof pair); }

namespace order_sums_detail {

using Pair = OrderPair;

// Orders taken together; even, so that every block starts at an odd order,
// where the pairs of the coefficient rows are aligned. Ten measured best on
// the workload (most data sets have 2 to 12 classes): eight took two blocks
// where one does, twelve and more cost more than they save.
inline constexpr std::size_t kBlock = 10;
static_assert(kBlock % 2 == 0);

// Orders k and k + 1 of a coefficient row, k odd: an aligned pair.
[[gnu::always_inline]] inline Pair loadPair(const double* at) {
  Pair pair;
  std::memcpy(&pair, __builtin_assume_aligned(at, CoefficientMatrix::kPairAlignment), sizeof pair);
  return pair;
}

// The sums of kWidth orders k0 .. k0 + kWidth - 1: lanes 2q and 2q + 1 in
// pairs[q], the last lane of an odd width in `tail`.
template <std::size_t kWidth>
struct Block {
  static constexpr std::size_t kPairs = kWidth / 2;
  std::array<Pair, kPairs> pairs;
  double tail;
};

// A class added to the sums of lanes kFirst .. kWidth - 1: its f_i, and its
// coefficients from order k0 on at c.
template <std::size_t kFirst, typename Terms, std::size_t kWidth>
[[gnu::always_inline]] inline void addClass(double f, const double* c, Block<kWidth>& block) {
  constexpr std::size_t kPairs = Block<kWidth>::kPairs;
  if constexpr (kFirst % 2 == 1 && kFirst < 2 * kPairs) {  // the upper lane of a pair alone
    block.pairs[kFirst / 2][1] = block.pairs[kFirst / 2][1] + Terms::term(f, c[kFirst]);
  }
  const Pair f2 = {f, f};
  [&]<std::size_t... kPair>(std::index_sequence<kPair...>) {
    constexpr std::size_t kFirstPair = (kFirst + 1) / 2;
    ((block.pairs[kFirstPair + kPair] = block.pairs[kFirstPair + kPair] +
                                        Terms::term(f2, loadPair(c + 2 * (kFirstPair + kPair)))),
     ...);
  }
  (std::make_index_sequence<kPairs - (kFirst + 1) / 2>());
  if constexpr (kWidth % 2 == 1) block.tail = block.tail + Terms::term(f, c[kWidth - 1]);
}

// The last class that an order of the block k0 .. k0 + kWidth - 1 takes.
template <std::size_t kWidth, typename Terms>
int lastClassOfBlock(const Terms& terms, int k0) {
  return Terms::kAllClasses ? terms.classes : k0 + static_cast<int>(kWidth) - 1 + Terms::kLag;
}

// The sums of orders k0 .. k0 + kWidth - 1 over the classes each takes, up
// to class `last` at most.
template <std::size_t kWidth, typename Terms>
[[gnu::always_inline]] inline Block<kWidth> sumClasses(const Terms& terms, int k0, int last) {
  constexpr std::size_t kPairs = Block<kWidth>::kPairs;
  Block<kWidth> block;
  for (std::size_t q = 0; q < kPairs; ++q) {
    const int k = k0 + static_cast<int>(2 * q);
    block.pairs[q] = Pair{terms.start(k), terms.start(k + 1)};
  }
  if constexpr (kWidth % 2 == 1) block.tail = terms.start(k0 + static_cast<int>(kWidth) - 1);
  // The classes that every order of the block takes...
  const int shared = Terms::kAllClasses ? terms.classes : k0 + Terms::kLag;
  const int sharedTaken = shared < last ? shared : last;
  for (int i = 1; i <= sharedTaken; ++i) {
    addClass<0, Terms>(terms.f[i], terms.c.ofClass(i) + k0, block);
  }
  // ...then those that only its later orders take, one order fewer each time;
  // their places from those of class `shared`, at constant distances.
  if constexpr (!Terms::kAllClasses) {
    const double* f = terms.f + shared;
    const double* c = terms.c.ofClass(shared) + k0;
    [&]<std::size_t... kLater>(std::index_sequence<kLater...>) __attribute__((always_inline)) {
      ((shared + static_cast<int>(kLater) + 1 <= last
            ? addClass<kLater + 1, Terms>(f[kLater + 1],
                                          c + (kLater + 1) * CoefficientMatrix::kRowLength, block)
            : void()),
       ...);
    }
    (std::make_index_sequence<kWidth - 1>());
  }
  return block;
}

// Whether a sum of the block is +0 or -0: the lanes compared to zero two at
// a time.
template <std::size_t kWidth>
[[gnu::always_inline]] inline bool holdsZero(const Block<kWidth>& block) {
  using Mask = decltype(Pair{} == Pair{});
  Mask zero = {0, 0};
  for (std::size_t q = 0; q < Block<kWidth>::kPairs; ++q) zero |= block.pairs[q] == Pair{0.0, 0.0};
  if constexpr (kWidth % 2 == 1) zero |= Pair{block.tail, 1.0} == Pair{0.0, 0.0};
  return (zero[0] | zero[1]) != 0;
}

// The block over every class its orders take, zeros and all.
template <std::size_t kWidth, typename Terms>
[[gnu::noinline, gnu::cold]] Block<kWidth> sumEveryClass(const Terms& terms, int k0) {
  return sumClasses<kWidth>(terms, k0, lastClassOfBlock<kWidth>(terms, k0));
}

// The sums of orders k0 .. k0 + kWidth - 1, in registers; each sum x 0 added
// to `probe`, which so turns NaN if a sum is not finite and stays zero if not.
template <std::size_t kWidth, typename Terms>
[[gnu::always_inline]] inline void sumBlock(const Terms& terms, int k0, double* out, Pair& probe) {
  constexpr std::size_t kPairs = Block<kWidth>::kPairs;
  Block<kWidth> block = sumClasses<kWidth>(terms, k0, terms.lastNonzero);
  if (terms.lastNonzero < lastClassOfBlock<kWidth>(terms, k0) && holdsZero(block)) [[unlikely]] {
    block = sumEveryClass<kWidth>(terms, k0);
  }
  for (std::size_t q = 0; q < kPairs; ++q) {
    storeOrders(block.pairs[q], out + k0 + 2 * q);
    probe = probe + block.pairs[q] * 0.0;
  }
  if constexpr (kWidth % 2 == 1) {
    out[k0 + static_cast<int>(kWidth) - 1] = block.tail;
    probe = probe + Pair{block.tail, 0.0} * 0.0;
  }
}

}  // namespace order_sums_detail

template <typename Terms>
[[gnu::always_inline]] inline bool sumByOrder(const Terms& terms, int orders, double* sums) {
  using namespace order_sums_detail;
  Pair probe = {0.0, 0.0};
  int k0 = 1;
  for (; k0 + static_cast<int>(kBlock) - 1 <= orders; k0 += static_cast<int>(kBlock)) {
    sumBlock<kBlock>(terms, k0, sums, probe);
  }
  // The orders left, fewer than a block, as a block of their own width.
  const int rest = orders - k0 + 1;
  [&]<std::size_t... kWidth>(std::index_sequence<kWidth...>) __attribute__((always_inline)) {
    ((rest == static_cast<int>(kWidth) + 1 ? sumBlock<kWidth + 1>(terms, k0, sums, probe) : void()),
     ...);
  }
  (std::make_index_sequence<kBlock - 1>());
  return std::isfinite(probe[0] + probe[1]);
}

}  // namespace jkspecies
