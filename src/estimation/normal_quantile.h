// The standard normal quantile, the inverse of the normal distribution
// function, by Wichura's algorithm AS 241 (PPND16, Applied Statistics 37, 1988):
// three rational approximations, one for the centre and two for the tails,
// good to about 1 part in 10^16. The confidence interval takes its z from it.
#pragma once

namespace jkspecies {

// x such that P(Z <= x) = p for a standard normal Z. Requires 0 < p < 1;
// elsewhere (0, 1 and NaN included) it gives NaN. Pure.
double normalQuantile(double p);

}  // namespace jkspecies
