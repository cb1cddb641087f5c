// The confidence interval around the final estimate N with standard error se.
// The usual one is log-normal on f0 = N - S, the species not seen (Chao 1987):
// it never falls below the S species seen and stretches further above N than
// below it. Where it does not apply (f0 <= 0) or is a point (se = 0), the
// interval is N -+ z se.
#pragma once

#include "estimation/failure.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {

// The interval for S species seen, the estimate N, its standard error se and
// z from intervalQuantile (jkspecies.h): log-normal when f0 = N - S > 0 and
// se != 0, normal otherwise. The log-normal ratio is (se se) / (f0 f0), or
// (se / f0)^2 where that is not finite. A ratio, factor or bound beyond the
// double range is "KO-02".
Interval confidenceInterval(double S, double estimate, double standardError, double z,
                            Failures& failures);

}  // namespace jkspecies
