#include "input/warnings.h"

#include <cmath>

#include "base/shortest_number.h"

namespace jkspecies {

namespace {

std::string frequencyName(int i) { return "f_" + std::to_string(i); }

// "f_1", "f_1 + f_2", "f_1 + ... + f_n".
std::string sumOfFrequencies(int n) {
  if (n == 1) return frequencyName(1);
  return frequencyName(1) + (n == 2 ? " + " : " + ... + ") + frequencyName(n);
}

}  // namespace

void Warnings::setDataSet(std::int64_t number, const DataSet& dataSet) {
  number_ = number;
  dataSet_ = &dataSet;
}

void Warnings::moreValuesThanAskedFor(std::int64_t line) {
  warn(line, "the line holds more values than were asked for; the rest is ignored");
}

void Warnings::checkValues(std::optional<std::int64_t> line) {
  if (errors_ == nullptr) return;
  const DataSet& dataSet = *dataSet_;
  const int n = classCount(dataSet.t);
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double f = dataSet.f[static_cast<std::size_t>(i)];
    sum = sum + f;
    if (f < 0.0) {
      warn(line, frequencyName(i) + " = " + shortestText(f) +
                     " is negative; it enters the estimates as given");
    } else if (f != std::trunc(f)) {
      warn(line, frequencyName(i) + " = " + shortestText(f) +
                     " is not a whole number; it enters the estimates as given");
    }
  }
  if (n >= 1 && dataSet.S < sum) {
    warn(line, "S = " + shortestText(dataSet.S) + " is smaller than " + sumOfFrequencies(n) +
                   " = " + shortestText(sum));
  }
  if (n >= 1 && dataSet.f[1] == 0.0) {
    warn(line, "f_1 = 0: no species was seen only once, so the first-order estimate is S itself");
  }
  if (!dataSet.samples) return;
  const bool finite = dataSet.form == CoefficientForm::kFinite;
  if (*dataSet.samples == 1) {
    warn(line, finite ? "only 1 sample: the jackknife needs 2 or more, and the coefficients of 1 "
                        "sample have no order"
                      : "only 1 sample: the jackknife needs 2 or more, and with t = 1 no order "
                        "is tested");
  }
  // K samples have K orders in the limit form, K - 1 in the finite form.
  const std::uint64_t K = *dataSet.samples;
  const std::uint64_t orders = finite && K > 0 ? K - 1 : K;
  if (orders > kMaxClasses && classCount(dataSet.t) == kMaxClasses) {
    warn(line, std::to_string(*dataSet.samples) + " samples: t is capped at " +
                   std::to_string(kMaxClasses) + ", and species found in more than " +
                   std::to_string(kMaxClasses) + " of them count in S only");
  }
}

void Warnings::warnOfInput(std::string_view input, std::optional<std::int64_t> line,
                           const std::string& text) {
  if (errors_ == nullptr) return;
  std::string message = "jkspecies: warning: " + std::string(input);
  if (line) message += ", input line " + std::to_string(*line);
  message += ": " + text + "\n";
  writeQuietly(*errors_, message);
}

void Warnings::hint(const std::string& text) {
  if (hints_ == nullptr) return;
  writeQuietly(*hints_, "jkspecies: hint: " + text + "\n");
}

void Warnings::warn(std::optional<std::int64_t> line, const std::string& text) {
  if (errors_ == nullptr) return;
  std::string message = "jkspecies: warning: " + describeDataSet(number_, dataSet_->title);
  if (line) message += ", input line " + std::to_string(*line);
  message += ": " + text + "\n";
  // A warning that cannot be shown must not end the run.
  writeQuietly(*errors_, message);
}

}  // namespace jkspecies
