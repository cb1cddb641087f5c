// The tests between successive orders: for k = 1 .. n - 1 the statistic T_k of
// the step from N_k to N_k+1, for every order its variance V_k and the
// two-sided probability P_k = 2 Q(|T_k|), and the chosen order m, the first
// whose probability exceeds kAlpha. Drives the report's title block and rows.
#pragma once

#include <bit>
#include <cstdint>

#include "input/data_set.h"
#include "estimation/jackknife_estimates.h"
#include "output/result_writer.h"

namespace jkspecies {

// The significance level 0.05 as the program has always held it: one unit in
// the last place below the single-precision 0.05 widened to double.
inline constexpr double kAlpha = std::bit_cast<double>(std::uint64_t{0x3FA999999FFFFFFF});

// The tests of one data set, entries 1 .. n of each vector; the entries
// above are left unset, as the estimation of the next data set is not worth
// 1,200 bytes of zeros.
struct OrderTests {
  ClassVector V;  // variance of N_k
  ClassVector T;  // statistic between orders k and k + 1; 0 for k = n
  ClassVector P;  // two-sided probability of T_k
  int m = 0;      // the chosen order, 0 while none is chosen
};

// Computes T_1 .. T_n before anything is written (failures there leave no part
// of the report) and P_1 .. P_n with m (the first order whose P_k exceeds
// `alpha`), then writes the title block, then for each order computes V_k and
// writes its row at once. `table` is what computeEstimates gave for `dataSet`. The result
// holds entries 1 .. n.
OrderTests runTests(const DataSet& dataSet, const JackknifeTable& table, ResultWriter& writer,
                    double alpha = kAlpha);

}  // namespace jkspecies
