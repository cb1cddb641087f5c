// The doubts about a data set and its estimate, as sentences: one place for
// the program's warnings, the tables' warnings field and the packages'.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/shortest_number.h"
#include "jkspecies/result_fields.h"

namespace jkspecies {

namespace {

void appendCount(std::string& out, std::uint64_t value) { out += std::to_string(value); }

// "f_1", "f_1 + f_2", "f_1 + ... + f_n".
void appendSumOfFrequencies(std::string& out, std::size_t n) {
  // Expects n of at least 1; the caller checks this, as n = 0 would name a class f_0.
  out += "f_1";
  if (n == 1) return;
  out += n == 2 ? " + f_" : " + ... + f_";
  appendCount(out, n);
}

// Appends one whole warning line; `text` brings its own leading space. With i = 3 and f = 2.5 the
// line starts "f_3 = 2.5 is not a whole number". The closing newline matters: it is what the later
// readers of these texts split at.
void appendFrequencyWarning(std::string& texts, std::size_t i, double f, std::string_view text) {
  texts += "f_";
  appendCount(texts, i);
  texts += " = ";
  appendShortest(texts, f);
  texts += text;
  texts += '\n';
}

// Why a data set gives no estimate, where it gives none: a sentence.
std::string_view noEstimateReason(const DataSetResult& result) {
  // The views returned are of string literals, so they stay valid however long the caller keeps
  // them.
  switch (missingForAnEstimate(result)) {
    case MissingForAnEstimate::kSamples:
      return result.coefficients == CoefficientForm::kFinite
                 ? "only 1 sample: the jackknife needs 2 or more, and the coefficients of 1 "
                   "sample have no order; there is no estimate to give"
                 : "only 1 sample: the jackknife needs 2 or more, and with t = 1 no order is "
                   "tested; there is no estimate to give";
    case MissingForAnEstimate::kClasses:
      return "t is below 1: with no frequency class there is no estimate to give";
    case MissingForAnEstimate::kSpecies:
      return "S = 0 and every frequency is 0: with no species there is no estimate to give";
    case MissingForAnEstimate::kNothing:
      break;
  }
  // Empty tells the caller that an estimate exists and its value can be examined.
  return {};
}

// " of order M", or ", between orders M - 1 and M," for an interpolated one.
void appendOrderOf(std::string& texts, const Estimate& estimate) {
  // An order M above 1 with theta other than 0 lies between two orders: M = 3 gives ", between
  // orders 2 and 3,". Order 1 has none below it to name, so it takes the plain form whatever theta
  // is.
  const auto m = static_cast<std::uint64_t>(estimate.selectedOrder);
  if (estimate.selectedOrder > 1 && estimate.theta != 0.0) {
    texts += ", between orders ";
    appendCount(texts, m - 1);
    texts += " and ";
    appendCount(texts, m);
    texts += ',';
  } else {
    texts += " of order ";
    appendCount(texts, m);
  }
}

constexpr std::string_view kOverCorrects =
    ": the jackknife over-corrects where f_1 is small against f_2";

}  // namespace

void appendValueWarnings(std::string& texts, double S, std::span<const double> frequencies,
                         std::optional<std::uint64_t> samples, CoefficientForm coefficients) {
  const std::size_t n = frequencies.size();
  // Summed in the same pass that checks the single values, for the comparison with S below.
  double sum = 0.0;
  for (std::size_t i = 1; i <= n; ++i) {
    const double f = frequencies[i - 1];
    sum = sum + f;
    // A negative fraction such as -1.5 gets this warning alone, not the one for fractions as well.
    if (f < 0.0) {
      appendFrequencyWarning(texts, i, f, " is negative; it enters the estimates as given");
    } else if (f != std::trunc(f)) {
      appendFrequencyWarning(texts, i, f,
                             " is not a whole number; it enters the estimates as given");
    }
  }
  // Each species counted in a class is also counted in S, so S cannot be the smaller one in
  // consistent data: S = 10 with frequencies 6 and 5 reads "S = 10 is smaller than f_1 + f_2 =
  // 11".
  if (n >= 1 && S < sum) {
    texts += "S = ";
    appendShortest(texts, S);
    texts += " is smaller than ";
    appendSumOfFrequencies(texts, n);
    texts += " = ";
    appendShortest(texts, sum);
    texts += '\n';
  }
  if (n >= 1 && frequencies[0] == 0.0) {
    texts += "f_1 = 0: no species was seen only once, so the first-order estimate is S itself\n";
  }
  // What follows concerns the cap on t, which is worked out from the number of samples.
  if (!samples) return;
  // The test for K > 0 keeps the unsigned K - 1 from wrapping round to a huge count.
  const bool finite = coefficients == CoefficientForm::kFinite;
  const std::uint64_t K = *samples;
  // K samples have K orders in the limit form, K - 1 in the finite form.
  const std::uint64_t orders = finite && K > 0 ? K - 1 : K;
  // With K = kMaxClasses + 1 the finite form has exactly kMaxClasses orders and nothing is cut
  // off, while the limit form has one too many and warns. Fewer classes than the maximum mean the
  // cap was not what ended them.
  if (orders > kMaxClasses && n == kMaxClasses) {
    appendCount(texts, K);
    texts += " samples: t is capped at ";
    appendCount(texts, std::uint64_t{kMaxClasses});
    texts += ", and species found in more than ";
    appendCount(texts, std::uint64_t{kMaxClasses});
    texts += " of them count in S only\n";
  }
}

namespace {

// Why Chao's or the coverage estimate has no value, or no standard error.
void appendRichnessWarning(std::string& texts, std::string_view name,
                           const RichnessEstimate& estimate) {
  if (estimate.reason.empty()) return;
  texts += name;
  // A defined estimate can still carry a reason, for instance that its standard error is 0; then
  // the reason follows the name directly instead of being given as the cause of a missing value.
  if (estimate.defined) {
    texts += ": ";
    texts += estimate.reason;
  } else {
    texts += " has no value (";
    texts += estimate.reason;
    texts += ')';
  }
  texts += '\n';
}

void appendJackknifeWarnings(std::string& texts, const DataSetResult& result) {
  const Estimate& estimate = result.estimate;
  // Comes before the check for failure, so a result that failed later on still tells where its
  // tests stopped. With stoppedBefore = 3 the text names order 3, or the step from order 2 to 3,
  // and says that the tests stop at order 2.
  if (estimate.stoppedBefore > 0) {
    const auto k = static_cast<std::uint64_t>(estimate.stoppedBefore);
    texts += "the variance of ";
    if (estimate.stoppedAtStep) {
      texts += "the step from order ";
      appendCount(texts, k - 1);
      texts += " to ";
    } else {
      texts += "order ";
    }
    appendCount(texts, k);
    texts +=
        " comes out negative in the finite form for these frequencies (their coefficients "
        "between 0 and 1 outweigh the rest): the tests stop at order ";
    appendCount(texts, k - 1);
    texts += '\n';
  }
  if (!estimate.ok()) return;
  // Returns early because the comparisons with S below would have no estimate to judge.
  if (const std::string_view reason = noEstimateReason(result); !reason.empty()) {
    texts += reason;
    texts += '\n';
    return;
  }
  // At most one of the two warnings is given: an estimate already below S makes a remark on its
  // lower bound superfluous. The bound alone can fall below S when the interval is the normal one,
  // N - z se.
  if (estimate.estimate < result.S) {
    texts += "the estimate ";
    appendShortest(texts, estimate.estimate);
    appendOrderOf(texts, estimate);
    texts += " is below S = ";
    appendShortest(texts, result.S);
    texts += kOverCorrects;
    texts += '\n';
  } else if (estimate.interval.method != IntervalMethod::kNone &&
             estimate.interval.lower < result.S) {
    texts += "the interval's lower bound ";
    appendShortest(texts, estimate.interval.lower);
    texts += " is below S = ";
    appendShortest(texts, result.S);
    texts += ": the species seen are at least S\n";
  }
}

}  // namespace

void appendEstimateWarnings(std::string& texts, const DataSetResult& result) {
  appendJackknifeWarnings(texts, result);
}

void appendRichnessWarnings(std::string& texts, const DataSetResult& result) {
  // Incidence data where the samples are known: Chao2 and ICE.
  const bool incidence = result.samples.has_value();
  appendRichnessWarning(texts, incidence ? "Chao2" : "Chao1", result.chao);
  appendRichnessWarning(texts, incidence ? "ICE" : "ACE", result.ace);
}

// Needs result.estimate filled in beforehand, since the richness estimates are computed from it
// too. The text buffer is the caller's and is emptied here, so a view from an earlier call with
// the same buffer no longer holds.
std::string_view completeResult(DataSetResult& result, const RichnessData& data, double z,
                                std::string& texts) {
  const RichnessEstimates richness =
      richnessEstimates(result.S, result.frequencies, data, z, result.estimate);
  result.chao = richness.chao;
  result.ace = richness.ace;
  texts.clear();
  appendValueWarnings(texts, result.S, result.frequencies, result.samples, result.coefficients);
  appendEstimateWarnings(texts, result);
  // Marks where the warnings on the values and the jackknife end; the view returned stops here,
  // while result.warnings also covers the Chao and coverage lines.
  const std::size_t warned = texts.size();
  appendRichnessWarnings(texts, result);
  // Taken after the last append, because growing the string may move its characters.
  result.warnings = texts;
  return result.warnings.substr(0, warned);
}

// Counts every data set that failed or has warnings, but keeps the text of the lowest-numbered
// one, so the outcome does not depend on the order of the calls. A failure takes precedence over
// warnings; otherwise the first warning line stands for all of them.
void CallWarning::note(const DataSetResult& result, std::string_view warned) {
  const bool failed = !result.estimate.ok();
  if (!failed && warned.empty()) return;
  ++count_;
  // The first data set counted is kept without comparison, as number_ means nothing until then.
  if (count_ > 1 && result.number >= number_) return;
  number_ = result.number;
  title_ = result.title;
  if (failed) {
    text_ = result.estimate.status;
    text_ += ' ';
    text_ += result.estimate.message.view();
  } else {
    text_ = warned.substr(0, warned.find('\n'));
  }
}

// The advice must end in a newline, or it runs together with whatever is added next.
void CallWarning::noteTable(std::string_view advice) { advice_ += advice; }

void CallWarning::merge(const CallWarning& other) {
  advice_ += other.advice_;
  if (other.count_ == 0) return;
  // An object that has counted nothing takes over the other's data set whatever its number.
  // Advice, by contrast, is joined in the order of the merges.
  if (count_ == 0 || other.number_ < number_) {
    number_ = other.number_;
    title_ = other.title_;
    text_ = other.text_;
  }
  count_ += other.count_;
}

std::string CallWarning::sentence(std::size_t dataSets, std::string_view name) const {
  // The table's texts first, joined as a warnings cell joins them.
  std::string out;
  // Without a final newline find gives npos, and min cuts that back to the end of the text.
  // "a\nb\n" becomes "a; b".
  for (std::size_t at = 0; at < advice_.size();) {
    const std::size_t end = std::min(advice_.find('\n', at), advice_.size());
    if (!out.empty()) out += "; ";
    out.append(advice_, at, end - at);
    at = end + 1;
  }
  if (count_ == 0) return out;
  if (!out.empty()) out += "; ";
  // Declared outside the branch because `name` may view it until the end of the function.
  std::string named;
  if (name.empty()) {
    named = "data set ";
    named += std::to_string(number_);
    named += " \"";
    named += title_;
    named += '"';
    name = named;
  }
  // A call of one data set names it alone.
  if (dataSets != 1) {
    // Two of five reads "2 of 5 data sets have warnings or failed; the first is", then the name;
    // with one, the name follows the comma directly.
    out += std::to_string(count_);
    out += " of ";
    out += std::to_string(dataSets);
    out += count_ == 1 ? " data sets has warnings or failed, "
                       : " data sets have warnings or failed; the first is ";
  }
  out += name;
  out += ": ";
  out += text_;
  return out;
}

}  // namespace jkspecies
