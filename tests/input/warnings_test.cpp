// Warnings of likely mistakes in the data: each condition alone, several at
// once, and none for sound data or when warnings are off.
#include "input/warnings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "input/data_set_fixture.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

using testing_support::makeDataSet;

// `dataSet` of `samples` samples in `form`.
DataSet sampled(DataSet dataSet, std::uint64_t samples, CoefficientForm form) {
  // The parameter is taken by value, so the edits touch only this copy and a case can wrap a fresh
  // makeDataSet result in place.
  dataSet.samples = samples;
  dataSet.form = form;
  return dataSet;
}

// One row of the table below: `line` is the input line handed to checkValues, where nullopt leaves
// the ", input line N" part out of the message, and `expected` is the whole error text, empty when
// no warning is due.
struct WarningCase {
  std::string name;
  DataSet dataSet;
  std::optional<std::int64_t> line;
  std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup and then shows a failing case by its
// name instead of dumping the bytes of the struct.
void PrintTo(const WarningCase& c, std::ostream* out) { *out << c.name; }

class CheckValuesTest : public testing::TestWithParam<WarningCase> {};

TEST_P(CheckValuesTest, WritesTheseLines) {
  const WarningCase& c = GetParam();
  MemorySink errors;
  Warnings warnings(&errors);
  // The data set has to be set before the check, as its number and title begin each message; the 4
  // here must agree with the "data set 4" in the expected texts.
  warnings.setDataSet(4, c.dataSet, c.dataSet.frequencies());
  warnings.checkValues(c.line);
  // Messages stay in the buffer until a flush or the end of the object, and `warnings` is still
  // alive at the comparison, so without this call the sink would read as empty.
  warnings.flush();
  EXPECT_EQ(errors.bytes(), c.expected);
}

const std::string kSite = "jkspecies: warning: data set 4 \"SITE A\", input line 9: ";

// The sum is compared over the classes in use: 20 + 5 + 3 + 2 + 1 = 31 exceeds S = 10 and warns,
// but equals S = 31 in the sound case. With t = 2.9 two classes count, so the sum is 25 and the -3
// and 0.5 behind them go unmentioned. Messages on single classes come in class order, and the one
// on f_1 = 0 follows them. The cap on t warns from 51 samples in the limit form but from 52 in the
// finite form, where 51 samples have just 50 orders; 100 samples with t = 2 stay silent.
INSTANTIATE_TEST_SUITE_P(
    Data, CheckValuesTest,
    testing::Values(
        WarningCase{"SoundData", makeDataSet(31, 5, {20, 5, 3, 2, 1}, "SITE A"), 9, ""},
        WarningCase{"SpeciesCountBelowTheSum", makeDataSet(10, 5, {20, 5, 3, 2, 1}, "SITE A"), 9,
                    kSite + "S = 10 is smaller than f_1 + ... + f_5 = 31\n"},
        WarningCase{"NegativeFrequency", makeDataSet(31, 3, {20, -2, 3}, "SITE A"), 9,
                    kSite + "f_2 = -2 is negative; it enters the estimates as given\n"},
        WarningCase{"FractionalFrequency", makeDataSet(31, 3, {20, 2.5, 3}, "SITE A"), 9,
                    kSite + "f_2 = 2.5 is not a whole number; it enters the estimates as given\n"},
        WarningCase{"NoSingletons", makeDataSet(31, 3, {0, 5, 3}, "SITE A"), 9,
                    kSite +
                        "f_1 = 0: no species was seen only once, so the first-order estimate is "
                        "S itself\n"},
        WarningCase{"SeveralAtOnceInClassOrder", makeDataSet(1, 3, {0, -1, 0.5}, "SITE A"), 9,
                    kSite + "f_2 = -1 is negative; it enters the estimates as given\n" + kSite +
                        "f_3 = 0.5 is not a whole number; it enters the estimates as given\n" +
                        kSite +
                        "f_1 = 0: no species was seen only once, so the first-order estimate is "
                        "S itself\n"},
        WarningCase{"OnlyTheClassesUsedCount", makeDataSet(31, 2.9, {20, 5, -3, 0.5}, "SITE A"), 9,
                    ""},
        WarningCase{"NoClasses", makeDataSet(0, 0, {}, "SITE A"), 9, ""},
        WarningCase{"OneClass", makeDataSet(1, 1, {2}, "SITE A"), 9,
                    kSite + "S = 1 is smaller than f_1 = 2\n"},
        WarningCase{"TwoClasses", makeDataSet(1, 2, {2, 1}, "SITE A"), 9,
                    kSite + "S = 1 is smaller than f_1 + f_2 = 3\n"},
        WarningCase{"TablesNameNoLine", makeDataSet(3, 2, {0, 3}, "SITE A"), std::nullopt,
                    "jkspecies: warning: data set 4 \"SITE A\": f_1 = 0: no species was seen only "
                    "once, so the first-order estimate is S itself\n"},
        WarningCase{"FiftyOneSamplesCappedInTheLimitForm",
                    sampled(makeDataSet(2, 50, {1, 1}, "SITE A"), 51, CoefficientForm::kLimit), 9,
                    kSite + "51 samples: t is capped at 50, and species found in more than 50 of "
                            "them count in S only\n"},
        WarningCase{"FiftyOneSamplesHaveFiftyOrdersInTheFiniteForm",
                    sampled(makeDataSet(2, 50, {1, 1}, "SITE A"), 51, CoefficientForm::kFinite), 9,
                    ""},
        WarningCase{"FiftyTwoSamplesCappedInTheFiniteForm",
                    sampled(makeDataSet(2, 50, {1, 1}, "SITE A"), 52, CoefficientForm::kFinite), 9,
                    kSite + "52 samples: t is capped at 50, and species found in more than 50 of "
                            "them count in S only\n"},
        WarningCase{"ManySamplesBehindFewTypedClasses",
                    sampled(makeDataSet(2, 2, {1, 1}, "SITE A"), 100, CoefficientForm::kFinite), 9,
                    ""},
        WarningCase{"NoSamplesNoOrder",
                    sampled(makeDataSet(0, 0, {}, "SITE A"), 0, CoefficientForm::kFinite), 9, ""},
        WarningCase{"TitleTrimmedAndEscaped", makeDataSet(3, 2, {0, 3}, "\"Q\"\t\x01   "), 9,
                    "jkspecies: warning: data set 4 \"\\\"Q\\\"\\t\\x01\", input line 9: f_1 = 0: "
                    "no species was seen only once, so the first-order estimate is S itself\n"}));

TEST(WarningsTest, MoreValuesThanAskedFor) {
  MemorySink errors;
  Warnings warnings(&errors);
  const DataSet dataSet = makeDataSet(31, 5, {20, 5, 3, 2, 1}, "SITE A");
  warnings.setDataSet(4, dataSet, dataSet.frequencies());
  // The line number comes from this call, and checkValues is not run, so the message stands alone.
  warnings.moreValuesThanAskedFor(7);
  warnings.flush();
  EXPECT_EQ(errors.bytes(),
            "jkspecies: warning: data set 4 \"SITE A\", input line 7: the line holds more values "
            "than were asked for; the rest is ignored\n");
}

TEST(WarningsTest, AFailingErrorStreamDoesNotEndTheRun) {
  MemorySink errors(0);
  Warnings warnings(&errors);
  // S = 3 equals 0 + 3, but f_1 = 0 still raises a warning, so the flush below has text to write.
  const DataSet dataSet = makeDataSet(3, 2, {0, 3}, "SITE A");
  warnings.setDataSet(1, dataSet, dataSet.frequencies());
  EXPECT_NO_THROW({
    warnings.checkValues(3);
    warnings.flush();
  });
}

// Warnings and hints in one buffer, in the order given, written once flushed
// or at the end; hints also where warnings are off, and neither when off.
TEST(WarningsTest, KeepsWarningsAndHintsInOrderUntilFlushed) {
  // Declared outside the inner block so that the sink outlives `warnings`, whose destructor still
  // writes to it.
  MemorySink errors;
  {
    // Both kinds go to the same sink, which lets them share one buffer and keep their order.
    Warnings warnings(&errors, &errors);
    // The classes sum to 23.5, below S = 31, so the fraction in f_2 is the single thing
    // checkValues reports.
    const DataSet dataSet = makeDataSet(31, 3, {20, 0.5, 3}, "SITE A   ");
    warnings.setDataSet(4, dataSet, dataSet.frequencies());
    warnings.hint("first");
    warnings.checkValues(9);
    warnings.hintOfDataSet(9, "second");
    warnings.warnOfInput("\"t.csv\"", 2, "third");
    warnings.hintOfDataSet(std::nullopt, "fourth");
    EXPECT_EQ(errors.bytes(), "");
  }
  // No flush was called: the text got here when `warnings` was destroyed at the closing brace.
  EXPECT_EQ(errors.bytes(),
            "jkspecies: hint: first\n" + kSite +
                "f_2 = 0.5 is not a whole number; it enters the estimates as given\n"
                "jkspecies: hint: data set 4 \"SITE A\", input line 9: second\n"
                "jkspecies: warning: \"t.csv\", input line 2: third\n"
                "jkspecies: hint: data set 4 \"SITE A\": fourth\n");
}

// The first message is still buffered when the second data set is set, yet it must keep the number
// and title it was raised under.
TEST(WarningsTest, NamesEachDataSetByItsOwnTitle) {
  MemorySink errors;
  Warnings warnings(&errors);
  const DataSet first = makeDataSet(3, 2, {0, 3}, "FIRST");
  const DataSet second = makeDataSet(3, 2, {0, 3}, "SECOND");
  warnings.setDataSet(1, first, first.frequencies());
  warnings.checkValues(std::nullopt);
  warnings.setDataSet(2, second, second.frequencies());
  warnings.checkValues(std::nullopt);
  warnings.flush();
  const std::string text =
      ": f_1 = 0: no species was seen only once, so the first-order estimate "
      "is S itself\n";
  EXPECT_EQ(errors.bytes(), "jkspecies: warning: data set 1 \"FIRST\"" + text +
                                "jkspecies: warning: data set 2 \"SECOND\"" + text);
}

// The warnings of an estimate are written also where those of the data are
// off (the plain dialogue's), and every text is kept for the warnings field.
TEST(WarningsTest, WritesTheEstimatesWarningsWhereHintsAloneAreOn) {
  MemorySink errors;
  // A null first sink turns the warnings of the data off, while the second one takes the hints and
  // the warnings of the estimate.
  Warnings warnings(nullptr, &errors);
  const DataSet dataSet = makeDataSet(5, 0, {}, "SITE A");
  warnings.setDataSet(1, dataSet, dataSet.frequencies());
  warnings.checkValues(3);
  const Estimate estimate{};
  // Filled by position, so a change to the order of the fields must be followed here. The leading
  // values repeat the data set above: number 1, its title, S = 5 and t = 0, the last being what
  // the expected message is about.
  const DataSetResult result{1,
                             "SITE A",
                             5,
                             0,
                             {},
                             estimate,
                             kDefaultAlpha,
                             kDefaultLevel,
                             std::nullopt,
                             CoefficientForm::kLimit,
                             {},
                             {},
                             {}};
  warnings.checkEstimate(3, result);
  warnings.flush();
  const std::string text = "t is below 1: with no frequency class there is no estimate to give";
  EXPECT_EQ(errors.bytes(),
            "jkspecies: warning: data set 1 \"SITE A\", input line 3: " + text + "\n");
  // The kept text has no prefix with data set and line, and it survives the flush.
  EXPECT_EQ(warnings.texts(), text + "\n");
  // Setting the next data set empties the kept texts, so a caller has to read them before moving
  // on.
  warnings.setDataSet(2, dataSet, dataSet.frequencies());
  EXPECT_EQ(warnings.texts(), "");
}

// The f_1 = 0 of this data set and the warnOfInput call would each give a line if warnings were
// on; here both are dropped and the hint alone remains.
TEST(WarningsTest, HintsAloneWhereWarningsAreOff) {
  MemorySink errors;
  Warnings warnings(nullptr, &errors);
  const DataSet dataSet = makeDataSet(3, 2, {0, 3}, "SITE A");
  warnings.setDataSet(1, dataSet, dataSet.frequencies());
  warnings.checkValues(3);
  warnings.warnOfInput("standard input", 1, "x");
  warnings.hint("only this");
  warnings.flush();
  EXPECT_EQ(errors.bytes(), "jkspecies: hint: only this\n");
  MemorySink other;
  // Two different sinks are refused at construction, since one buffer in a single order cannot
  // serve both.
  EXPECT_THROW(Warnings(&errors, &other), std::invalid_argument);
}

}  // namespace
}  // namespace jkspecies
