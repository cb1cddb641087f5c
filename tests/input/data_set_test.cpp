#include "input/data_set.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace jkspecies {
namespace {

TEST(DataSetTest, ClassCountTruncatesAndNeverGoesBelowZero) {
  EXPECT_EQ(classCount(5.0), 5);
  EXPECT_EQ(classCount(5.9), 5);
  EXPECT_EQ(classCount(1.0), 1);
  EXPECT_EQ(classCount(0.999), 0);
  EXPECT_EQ(classCount(0.0), 0);
  EXPECT_EQ(classCount(-0.5), 0);
  EXPECT_EQ(classCount(-1e300), 0);
  EXPECT_EQ(classCount(-std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(classCount(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(classCount(50.999), 50);
}

// More than 50 classes would read past the frequencies: refused, not read.
TEST(DataSetTest, FrequenciesOfMoreThanFiftyClassesAreRefused) {
  DataSet dataSet;
  dataSet.t = 50.9;
  EXPECT_EQ(dataSet.frequencies().size(), 50u);
  dataSet.t = 51;
  EXPECT_THROW(static_cast<void>(dataSet.frequencies()), std::logic_error);
}

TEST(DataSetTest, MoreThanFiftyClassesExceedTheLimit) {
  EXPECT_FALSE(exceedsClassLimit(50.0));
  EXPECT_FALSE(exceedsClassLimit(50.999999999));
  EXPECT_TRUE(exceedsClassLimit(51.0));
  EXPECT_TRUE(exceedsClassLimit(1e300));
  EXPECT_FALSE(exceedsClassLimit(-1e300));
}

TEST(DataSetTest, StartsBlankAndZero) {
  const DataSet dataSet;
  EXPECT_EQ(std::string(dataSet.title.data(), dataSet.title.size()), std::string(80, ' '));
  EXPECT_EQ(dataSet.S, 0.0);
  EXPECT_EQ(dataSet.t, 5.0);
  for (const double f : dataSet.f) EXPECT_EQ(f, 0.0);
  EXPECT_EQ(dataSet.samples, std::nullopt);
  EXPECT_EQ(dataSet.form, CoefficientForm::kLimit);
}

// The title without its ending blanks, found as it is set: blanks and tabs
// inside it stay, and a title longer than the field is cut first.
TEST(DataSetTest, KeepsTheTitleWithoutItsEndingBlanks) {
  DataSet dataSet;
  EXPECT_EQ(dataSet.trimmedTitle(), "");
  setTitle(dataSet, "SITE\t A \t  ");
  EXPECT_EQ(dataSet.trimmedTitle(), "SITE\t A");
  setTitle(dataSet, "   ");
  EXPECT_EQ(dataSet.trimmedTitle(), "");
  setTitle(dataSet, std::string(79, 'x') + "  y");
  EXPECT_EQ(dataSet.trimmedTitle(), std::string(79, 'x'));
  EXPECT_EQ(describeDataSet(7, "A\"B"), "data set 7 \"A\\\"B\"");
}

// A table's frequencies come without samples, in the limit form, whatever
// the data set before had: an incidence table sets both after.
TEST(DataSetTest, FrequenciesResetTheSamplesAndTheForm) {
  DataSet dataSet;
  dataSet.samples = 12;
  dataSet.form = CoefficientForm::kFinite;
  Frequencies frequencies;
  frequencies.S = 5;
  frequencies.t = 2;
  frequencies.f[0] = 3;
  frequencies.f[1] = 1;
  setFrequencies(dataSet, frequencies);
  EXPECT_EQ(dataSet.S, 5.0);
  EXPECT_EQ(dataSet.t, 2.0);
  EXPECT_EQ(dataSet.samples, std::nullopt);
  EXPECT_EQ(dataSet.form, CoefficientForm::kLimit);
}

}  // namespace
}  // namespace jkspecies
