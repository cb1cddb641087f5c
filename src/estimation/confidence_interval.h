// The confidence interval around the final estimate N with standard error se.
// The usual one is log-normal on f0 = N - S, the species not seen (Chao 1987):
// it never falls below the S species seen and stretches further above N than
// below it. Where it does not apply (f0 <= 0) or is a point (se = 0), the
// interval is N -+ z se.
#pragma once

namespace jkspecies {

// z, the standard normal quantile at (1 + level) / 2. Requires (1 + level) / 2
// strictly between 0 and 1, as 0 < level < 1 gives but for levels so close to 1
// that it rounds to 1; elsewhere the result is NaN.
double intervalQuantile(double level);

enum class IntervalMethod {
  kLogNormal,  // S + f0 / C to S + f0 C, C = exp(z sqrt(ln(1 + se^2 / f0^2)))
  kNormal      // N - z se to N + z se
};

struct ConfidenceInterval {
  double lower;
  double upper;
  IntervalMethod method;
};

// The interval for S species seen, the estimate N, its standard error se and
// z from intervalQuantile: log-normal when f0 = N - S > 0 and se != 0, normal
// otherwise. A bound or factor beyond the double range ends the run ("KO-02").
ConfidenceInterval confidenceInterval(double S, double estimate, double standardError, double z);

}  // namespace jkspecies
