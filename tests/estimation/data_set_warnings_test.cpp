// The warnings of an estimate, as the tables' warnings field and standard
// error give them: an estimate below S, the finite form's stop before a
// negative variance, and the data sets that give no estimate at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "jkspecies/jkspecies.h"
#include "jkspecies/result_fields.h"

namespace jkspecies {
namespace {

// One data set with the texts expected of it. givesAnEstimate is kept apart from expected because
// the two are independent: AFailureIsNoWarning has no texts and no estimate, while the two stopped
// finite cases have a text and still an estimate.
struct EstimateCase {
  std::string name;
  double S;
  std::vector<double> frequencies;
  std::optional<std::uint64_t> samples;
  CoefficientForm form;
  bool givesAnEstimate;
  std::string expected;  // appendEstimateWarnings's texts
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name when a
// test fails, instead of the bytes of the struct.
void PrintTo(const EstimateCase& c, std::ostream* out) { *out << c.name; }

struct Estimated {
  Estimate estimate;
  std::string warnings;
  bool givesAnEstimate;
};

// Runs the estimator with default settings, places the estimate in a result row and collects what
// the two functions under test say of that row. Only S, frequencies, samples and form of the case
// are read, so callers may leave its name and expected values empty.
Estimated estimateOf(const EstimateCase& c) {
  EstimatorSet estimators{Settings{}};
  Estimated out{estimators(c.S, c.frequencies, c.samples, c.form), {}, false};
  // The row must carry the same S, frequencies, samples and form that the estimator was given,
  // since the warnings are worked out from the row. The number 1 and title "D" appear in none of
  // the expected texts. The last three fields stay empty: the warnings, which are collected in out
  // instead, and the Chao and ACE results.
  const DataSetResult result{1,
                             "D",
                             c.S,
                             static_cast<double>(c.frequencies.size()),
                             c.frequencies,
                             out.estimate,
                             kDefaultAlpha,
                             kDefaultLevel,
                             c.samples,
                             c.form,
                             {},
                             {},
                             {}};
  // The function appends, so out.warnings has to start empty for the comparison to see its texts
  // alone.
  appendEstimateWarnings(out.warnings, result);
  out.givesAnEstimate = givesAnEstimate(result);
  return out;
}

class EstimateWarningsTest : public testing::TestWithParam<EstimateCase> {};

TEST_P(EstimateWarningsTest, AreTheseTexts) {
  const EstimateCase& c = GetParam();
  const Estimated got = estimateOf(c);
  EXPECT_EQ(got.warnings, c.expected);
  EXPECT_EQ(got.givesAnEstimate, c.givesAnEstimate);
}

constexpr auto kLimit = CoefficientForm::kLimit;
constexpr auto kFinite = CoefficientForm::kFinite;
// The common tail of both stop texts; each case puts the variance concerned in front of it. It
// begins with a space for that join and ends with a newline, as each warning is a line of its own.
const std::string kStopsAtOne =
    " comes out negative in the finite form for these frequencies (their coefficients between 0 "
    "and 1 outweigh the rest): the tests stop at order 1\n";

// NoSingletonsInTheFiniteForm by hand: with K = 5 the coefficient of f_2 at order 2 is 1 - 9/20 =
// 0.55, so N_2 = 10 - 0.45 x 5 = 7.75 and V_2 = 5 + 0.55^2 x 5 - 7.75 = -1.2375, which stops the
// tests at order 1. OneSampleInTheFiniteForm has no frequency class either, yet gets the text
// about the sample and not the one of NoClasses. SpeciesWithoutFrequencies differs from NoSpecies
// in S alone: with S = 3 there is an estimate.
INSTANTIATE_TEST_SUITE_P(
    Data, EstimateWarningsTest,
    testing::Values(
        EstimateCase{"SoundData", 31, {20, 5, 3, 2, 1}, std::nullopt, kLimit, true, ""},
        EstimateCase{"SoundDataOfSamples", 31, {20, 5, 3, 2, 1}, 12, kFinite, true, ""},
        EstimateCase{"NoSingletonsInTheFiniteForm",
                     10,
                     {0, 5, 2},
                     5,
                     kFinite,
                     true,
                     "the variance of order 2" + kStopsAtOne},
        EstimateCase{"TheStepToOrderTwoInTheFiniteForm",
                     7,
                     {0, 7},
                     8,
                     kFinite,
                     true,
                     "the variance of the step from order 1 to 2" + kStopsAtOne},
        EstimateCase{
            "NoSingletonsInTheLimitFormAreNoStop", 10, {0, 1, 9}, std::nullopt, kLimit, true, ""},
        EstimateCase{"OneSampleInTheLimitForm",
                     2,
                     {2},
                     1,
                     kLimit,
                     false,
                     "only 1 sample: the jackknife needs 2 or more, and with t = 1 no order is "
                     "tested; there is no estimate to give\n"},
        EstimateCase{"OneSampleInTheFiniteForm",
                     2,
                     {},
                     1,
                     kFinite,
                     false,
                     "only 1 sample: the jackknife needs 2 or more, and the coefficients of 1 "
                     "sample have no order; there is no estimate to give\n"},
        EstimateCase{"NoClasses",
                     5,
                     {},
                     std::nullopt,
                     kLimit,
                     false,
                     "t is below 1: with no frequency class there is no estimate to give\n"},
        EstimateCase{"NoSpecies",
                     0,
                     {0, 0},
                     std::nullopt,
                     kLimit,
                     false,
                     "S = 0 and every frequency is 0: with no species there is no estimate to "
                     "give\n"},
        EstimateCase{"SpeciesWithoutFrequencies", 3, {0, 0}, std::nullopt, kLimit, true, ""},
        EstimateCase{"AFailureIsNoWarning", 10, {0, 5}, std::nullopt, kLimit, false, ""}));

// f_1 = 0 and f_2 = 3 in the limit form: the estimate between orders 4 and 5
// is -14.71 (its digits pass through exp(), so only their words are fixed).
TEST(EstimateWarningsTest, AnEstimateBelowSNamesItsOrders) {
  const Estimated got = estimateOf({"", 5, {0, 3, 0, 1, 1}, std::nullopt, kLimit, true, ""});
  // The selected order is the upper one of the pair interpolated between, so 5 here means orders 4
  // and 5. The assertion ends the test early because the texts below name that pair.
  ASSERT_EQ(got.estimate.selectedOrder, 5);
  // In the limit form N_4 = 5 - 6 x 3 - 1 = -14 and N_5 = 5 - 10 x 3 - 5 x 1 + 1 = -29; the
  // estimate lies between them, close to N_4.
  EXPECT_NEAR(got.estimate.estimate, -14.711421745144683, 1e-12);
  const std::string prefix = "the estimate -14.71";
  const std::string suffix =
      ", between orders 4 and 5, is below S = 5: the jackknife over-corrects where f_1 is small "
      "against f_2\n";
  EXPECT_EQ(got.warnings.substr(0, prefix.size()), prefix);
  // Without this check a shorter text would make the unsigned subtraction below wrap around, and
  // substr would throw instead of the test failing with a message.
  ASSERT_GE(got.warnings.size(), suffix.size());
  EXPECT_EQ(got.warnings.substr(got.warnings.size() - suffix.size()), suffix);
}

// A row around an estimate filled in by hand, so that a test can set the estimate, the order and
// the interval freely. S and the frequencies are nonzero and no number of samples is given, which
// keeps the texts about missing estimates out of the result.
DataSetResult resultOf(const Estimate& estimate, double S) {
  // Static, so that the frequencies outlive the row returned.
  static const std::vector<double> kFrequencies = {1, 5};
  return {1,      "D", S,  2, kFrequencies, estimate, kDefaultAlpha, kDefaultLevel, std::nullopt,
          kLimit, {},  {}, {}};
}

// Values by hand: an order chosen alone, and the interval's lower bound.
TEST(EstimateWarningsTest, NameTheOrderChosenAloneAndTheIntervalsBound) {
  Estimate estimate;
  estimate.selectedOrder = 1;
  estimate.estimate = 9.5;
  estimate.interval = {8, 11, IntervalMethod::kNormal};
  std::string texts;
  appendEstimateWarnings(texts, resultOf(estimate, 10));
  // The interval's lower bound 8 is below S = 10 as well, but the whole text is compared: an
  // estimate below S is reported alone, without a second line for the bound.
  EXPECT_EQ(texts,
            "the estimate 9.5 of order 1 is below S = 10: the jackknife over-corrects where f_1 is "
            "small against f_2\n");

  // An estimate equal to S is not below it, so its warning goes away and the one for the lower
  // bound 8 takes its place.
  estimate.estimate = 10;
  texts.clear();
  appendEstimateWarnings(texts, resultOf(estimate, 10));
  EXPECT_EQ(texts,
            "the interval's lower bound 8 is below S = 10: the species seen are at least S\n");

  // A bound equal to S gives no warning: both comparisons are strict.
  estimate.interval = {10, 12, IntervalMethod::kNormal};
  texts.clear();
  appendEstimateWarnings(texts, resultOf(estimate, 10));
  EXPECT_EQ(texts, "");
}

// The stop leaves the estimate of the last order taken: with f_1 = 0 that is
// N_1 = S, its se 0, and the rows end there.
TEST(EstimateWarningsTest, TheFiniteFormsStopGivesTheLastOrderTaken) {
  const Estimated got = estimateOf({"", 10, {0, 5, 2}, 5, kFinite, true, ""});
  EXPECT_EQ(got.estimate.status, "ok");
  // The order that was not taken, one above the selected order. stoppedAtStep is false because the
  // variance of order 2 itself was negative, not that of the step from order 1 to 2.
  EXPECT_EQ(got.estimate.stoppedBefore, 2);
  EXPECT_FALSE(got.estimate.stoppedAtStep);
  EXPECT_EQ(got.estimate.selectedOrder, 1);
  EXPECT_EQ(got.estimate.estimate, 10.0);
  EXPECT_EQ(got.estimate.standardError, 0.0);
  EXPECT_EQ(got.estimate.orders().size(), 1u);
}

// A row completed as the program completes one: Chao and ACE of the data
// given, and the warnings of the values, then of the estimate (the part the
// program also writes to standard error), then of the two estimators, each
// set of them as its own function writes it.
TEST(CompleteResultTest, AddsChaoAceAndTheWarningsInTheProgramsOrder) {
  struct Case {
    const char* name;
    double S;
    std::vector<double> f;
    std::optional<std::uint64_t> samples;
    CoefficientForm form;
  };
  const Case cases[] = {
      {"fractional, ACE without its classes", 40, {12.5, 7, 5}, std::nullopt, kLimit},
      {"one sample, no estimate", 5, {5}, 1, kFinite},
      {"f_1 = 0 in the finite form", 10, {0, 5, 2}, 5, kFinite},
      {"no warnings", 31, {20, 5, 3, 2, 1, 0, 0, 0, 0, 0}, std::nullopt, kLimit},
  };
  // The quantile has to match the level 0.95 stored in the rows below, as the Chao and ACE
  // intervals are made from z.
  const double z = intervalQuantile(0.95);
  for (const Case& c : cases) {
    EstimatorSet estimators{Settings{}};
    const Estimate estimate = estimators(c.S, c.f, c.samples, c.form);
    DataSetResult result{1,
                         "D",
                         c.S,
                         static_cast<double>(c.f.size()),
                         c.f,
                         estimate,
                         kDefaultAlpha,
                         0.95,
                         c.samples,
                         c.form,
                         {},
                         {},
                         {}};
    const RichnessData data = countsRichnessData(c.S, c.f, c.samples);
    // Old content on purpose: completeResult has to replace it, or the comparison of
    // result.warnings with want below fails. This lets a caller use one buffer for row after row.
    std::string texts = "left from before";
    const std::string_view warned = completeResult(result, data, z, texts);

    const RichnessEstimates richness = richnessEstimates(c.S, c.f, data, z, estimate);
    EXPECT_EQ(result.chao.estimate, richness.chao.estimate) << c.name;
    EXPECT_EQ(result.chao.upper, richness.chao.upper) << c.name;
    EXPECT_EQ(result.ace.defined, richness.ace.defined) << c.name;
    EXPECT_EQ(result.ace.standardError, richness.ace.standardError) << c.name;
    // Copied after completeResult, because appendRichnessWarnings needs the Chao and ACE results
    // that it filled in.
    DataSetResult expected = result;
    std::string want;
    appendValueWarnings(want, c.S, c.f, c.samples, c.form);
    appendEstimateWarnings(want, expected);
    // Taken before the Chao and ACE texts are added: this is the part that completeResult returns,
    // while result.warnings holds the whole.
    const std::string shown = want;
    appendRichnessWarnings(want, expected);
    EXPECT_EQ(result.warnings, want) << c.name;
    EXPECT_EQ(warned, shown) << c.name;
    // Both views begin at the start of texts, so the returned part is a prefix of the row's
    // warnings and not a copy. They are valid only while texts lives unchanged.
    EXPECT_EQ(warned.data(), texts.data()) << c.name;
    EXPECT_EQ(result.warnings.data(), texts.data()) << c.name;
    // Guards the cases themselves: each one but the last must really produce warnings, otherwise
    // the comparisons above would hold for empty texts.
    EXPECT_EQ(want.empty(), std::string_view(c.name) == "no warnings") << c.name;
  }
}

// One warning for a call: the data sets with warnings that count or a
// failure, the first by number however the parts were noted and merged, its
// failure before its warnings.
TEST(CallWarningTest, CountsTheDataSetsAndNamesTheFirst) {
  Estimate ok;
  Estimate failed;
  failed.status = "KO-01";
  failed.failedStep = Step::kOrders;
  failed.message.assign("division by zero");
  // The warnings given here are the row's whole field; note() takes the ones that count as a
  // separate argument.
  const auto rowOf = [](std::int64_t number, std::string_view title, const Estimate& estimate,
                        std::string_view warnings) {
    DataSetResult row{number, title,        10,     2,        {}, estimate, kDefaultAlpha,
                      0.95,   std::nullopt, kLimit, warnings, {}, {}};
    return row;
  };
  CallWarning none;
  // The row has an ACE text in its field, but the texts that count are empty and the estimate is
  // ok, so the data set is not counted.
  none.note(rowOf(1, "A", ok, "ACE has no value (why)\n"), "");
  EXPECT_EQ(none.count(), 0U);
  EXPECT_EQ(none.sentence(1), "");

  CallWarning early;
  CallWarning late;
  late.note(rowOf(5, "E", ok, "f_1 = 0: first\nsecond\n"), "f_1 = 0: first\nsecond\n");
  late.note(rowOf(7, "G", failed, "S = 3 is smaller\n"), "S = 3 is smaller\n");
  early.note(rowOf(3, "C", failed, "f_2 = 1.5 is not whole\n"), "f_2 = 1.5 is not whole\n");
  // Neither a warning nor a failure: data set 4 adds nothing, which leaves 5, 7 and 3 for the
  // count of 3 below.
  early.note(rowOf(4, "D", ok, ""), "");
  // Merging in both orders shows that the lowest number wins, not the part merged first.
  for (const bool lateFirst : {true, false}) {
    CallWarning all;
    all.merge(lateFirst ? late : early);
    all.merge(lateFirst ? early : late);
    EXPECT_EQ(all.count(), 3U);
    EXPECT_EQ(all.number(), 3);
    EXPECT_EQ(all.title(), "C");
    EXPECT_EQ(all.text(), "KO-01 division by zero");
    EXPECT_EQ(all.sentence(10),
              "3 of 10 data sets have warnings or failed; the first is data set 3 \"C\": KO-01 "
              "division by zero");
    EXPECT_EQ(all.sentence(10, "row 2 of F"),
              "3 of 10 data sets have warnings or failed; the first is row 2 of F: KO-01 division "
              "by zero");
  }
  // Only the first line of the warnings is kept; "second" is dropped.
  EXPECT_EQ(late.text(), "f_1 = 0: first");
  CallWarning one;
  one.note(rowOf(1, "", ok, "f_1 = 0: first\n"), "f_1 = 0: first\n");
  // With a total of 1 the count is left out and the place comes first. A name passed as second
  // argument replaces the number and title.
  EXPECT_EQ(one.sentence(1), "data set 1 \"\": f_1 = 0: first");
  EXPECT_EQ(one.sentence(1, "jackknife"), "jackknife: f_1 = 0: first");
  EXPECT_EQ(one.sentence(4),
            "1 of 4 data sets has warnings or failed, data set 1 \"\": f_1 = 0: first");
}

// The table's advice comes first, its texts joined as a cell joins them,
// alone where no data set has a warning, and kept through a merge.
TEST(CallWarningTest, GivesTheTablesAdviceBeforeTheDataSets) {
  Estimate ok;
  DataSetResult row{2, "B", 10, 2, {}, ok, kDefaultAlpha, 0.95, std::nullopt, kLimit, {}, {}, {}};
  CallWarning quiet;
  quiet.noteTable("");
  EXPECT_EQ(quiet.sentence(3), "");
  CallWarning advised;
  advised.noteTable("column \"year\" is named as metadata\nthe last row is named as a total\n");
  // Advice about the table is no data set with a warning, so the count stays 0 although there is a
  // sentence.
  EXPECT_EQ(advised.count(), 0U);
  EXPECT_EQ(advised.sentence(3),
            "column \"year\" is named as metadata; the last row is named as a total");
  CallWarning part;
  part.note(row, "f_1 = 0: first\n");
  advised.merge(part);
  EXPECT_EQ(advised.sentence(3),
            "column \"year\" is named as metadata; the last row is named as a total; 1 of 3 data "
            "sets has warnings or failed, data set 2 \"B\": f_1 = 0: first");
  // Merging into an object without advice of its own takes over the advice together with the count
  // and the first data set.
  CallWarning other;
  other.merge(advised);
  EXPECT_EQ(other.sentence(1, "jackknife"),
            "column \"year\" is named as metadata; the last row is named as a total; jackknife: "
            "f_1 = 0: first");
}

}  // namespace
}  // namespace jkspecies
