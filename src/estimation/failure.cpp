/*
 * Turns a recorded failure into a short tag and an English sentence. The sentence goes piece by
 * piece into a buffer the caller owns: the failure's kind picks the wording, its site the name of
 * the quantity, and numbers are first formatted in small local arrays. Text beyond the buffer's
 * end is dropped without a sign, so the tag, not the sentence, is the part that is always whole.
 */
#include "estimation/failure.h"

#include <algorithm>
#include <charconv>

#include "base/shortest_number.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {

namespace {

// Text appended to a fixed buffer, cut at its end: a message costs no
// allocation.
class SentenceBuilder {
 public:
  explicit SentenceBuilder(std::span<char> buffer) : buffer_(buffer) {}

  SentenceBuilder& operator<<(std::string_view text) {
    // length_ never passes the buffer's size, so this subtraction cannot wrap. With 10 characters
    // of buffer and 8 used, a text of 5 adds its first 2; every later append then adds nothing.
    const std::size_t room = buffer_.size() - length_;
    const std::size_t taken = std::min(room, text.size());
    std::copy_n(text.data(), taken, buffer_.data() + length_);
    length_ += taken;
    return *this;
  }
  SentenceBuilder& operator<<(int value) {
    char text[16];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return *this << std::string_view(text, static_cast<std::size_t>(written.ptr - text));
  }
  SentenceBuilder& operator<<(std::uint64_t value) {
    // The largest 64-bit value has 20 digits, so to_chars always has room and its error code needs
    // no check.
    char text[24];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return *this << std::string_view(text, static_cast<std::size_t>(written.ptr - text));
  }
  SentenceBuilder& operator<<(double value) {
    // The pointer writeShortest returns is taken as the end of the text; no terminating zero is
    // relied on.
    char text[kShortestCapacity];
    return *this << std::string_view(text,
                                     static_cast<std::size_t>(writeShortest(text, value) - text));
  }

  // A view into the caller's buffer, without a terminating zero: it lasts only as long as that
  // buffer.
  std::string_view text() const { return {buffer_.data(), length_}; }

 private:
  std::span<char> buffer_;
  std::size_t length_ = 0;
};

// The word brings its own leading space, so callers append it straight after the number; 0 takes
// the plural.
std::string_view samplesWord(std::uint64_t samples) {
  return samples == 1 ? " sample" : " samples";
}

// For a step, its variance or its statistic, order is the lower of the two orders compared: 2
// reads as "between orders 2 and 3". For a frequency it is the class.
void describe(SentenceBuilder& out, FailureSite site) {
  const int k = site.order;
  switch (site.quantity) {
    case Quantity::kSumOfFrequencies:
      out << "the sum of the frequencies";
      return;
    case Quantity::kEstimate:
      out << "the estimate of order " << k;
      return;
    case Quantity::kStep:
      out << "the step between orders " << k << " and " << k + 1;
      return;
    case Quantity::kStepVariance:
      out << "the variance of the step between orders " << k << " and " << k + 1;
      return;
    case Quantity::kStatistic:
      out << "the statistic T of the test between orders " << k << " and " << k + 1;
      return;
    case Quantity::kVariance:
      out << "the variance of the estimate of order " << k;
      return;
    case Quantity::kInterpolation:
      out << "the interpolated estimate";
      return;
    case Quantity::kInterpolatedVariance:
      out << "the standard error of the interpolated estimate";
      return;
    case Quantity::kConfidenceInterval:
      out << "the confidence interval";
      return;
    case Quantity::kSpeciesCount:
      out << "S";
      return;
    case Quantity::kFrequency:
      out << "f_" << k;
      return;
    case Quantity::kFrequencyCount:
      out << "the number of frequencies";
      return;
    case Quantity::kAlpha:
      out << "the significance level";
      return;
    case Quantity::kLevel:
      out << "the confidence level";
      return;
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler's
  // enum warnings can point out a quantity added without a name.
  out << "a computed value";
}

}  // namespace

// Later failures are ignored, so the order in which checks run decides what is reported. Only
// assigning a fresh Failures clears the record, as the estimator does before it retries with fewer
// orders.
void Failures::note(const Failure& failure) {
  if (any_) return;
  first_ = failure;
  any_ = true;
}

// The tags are string literals, so a result may keep the view for good. Both kinds of excess
// frequencies share one tag; only their sentences tell them apart.
std::string_view tagOf(FailureKind kind) {
  switch (kind) {
    case FailureKind::kDivisionByZero:
      return "KO-01";
    case FailureKind::kBeyondRange:
      return "KO-02";
    case FailureKind::kNegativeRoot:
      return "LI-03";
    case FailureKind::kTooManyClasses:
    case FailureKind::kTooManyForSamples:
      return "DS-01";
    case FailureKind::kNotFinite:
      return "DS-02";
    case FailureKind::kOutOfRange:
      return "DS-03";
    case FailureKind::kAboveSamples:
      return "DS-04";
  }
  return "KO-02";
}

// The returned length is the count actually written after any cut, which EstimateAccess::fail uses
// to set the message's size.
std::string_view writeSentence(const Failure& failure, std::span<char> buffer) {
  SentenceBuilder out(buffer);
  switch (failure.kind) {
    case FailureKind::kDivisionByZero:
      out << "division by zero in ";
      describe(out, failure.site);
      break;
    case FailureKind::kBeyondRange:
      describe(out, failure.site);
      out << " exceeds the range of double precision";
      break;
    case FailureKind::kNegativeRoot:
      out << "square root of a negative number (" << failure.value << ") in ";
      describe(out, failure.site);
      break;
    case FailureKind::kTooManyClasses:
      describe(out, failure.site);
      out << " " << failure.value << " exceeds the limit of " << kMaxClasses
          << " frequency classes";
      break;
    case FailureKind::kTooManyForSamples:
      describe(out, failure.site);
      // The limit is worked out again from K: 6 frequencies with 5 samples are reported against a
      // limit of 4, one order fewer than the samples.
      out << " " << failure.value << " exceeds the limit of " << finiteSampleOrders(failure.samples)
          << " frequency classes for " << failure.samples << samplesWord(failure.samples);
      break;
    case FailureKind::kNotFinite:
      describe(out, failure.site);
      out << " = " << failure.value << " is not a finite number";
      break;
    case FailureKind::kAboveSamples:
      describe(out, failure.site);
      out << " = " << failure.value << " is not zero with " << failure.samples
          << samplesWord(failure.samples) << ": no species is seen in more samples than there are";
      break;
    case FailureKind::kOutOfRange:
      describe(out, failure.site);
      out << " " << failure.value << " is not between 0 and 1";
      break;
  }
  return out.text();
}

}  // namespace jkspecies
