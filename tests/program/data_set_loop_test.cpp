/*
 * Runs whole inputs through run() with sources and sinks in memory, and compares the bytes that
 * come out. Most tests hold the dialogue: a title, a line with the species total and the number of
 * frequencies, then the frequencies, with a prompt before each and a report after them, repeated
 * until the input ends where a title is wanted. A failure in a data set ends the run with status 1
 * and a diagnostic on the output stream, after what was already written; the error stream is used
 * when the output itself cannot be written. The last test takes the other form of run(), with
 * options, and checks the CSV rows of a grouped incidence table against direct calls of the
 * library.
 */
#include "program/data_set_loop.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "console_io/records.h"
#include "jkspecies/jkspecies.h"
#include "support/dialogue_text.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

using namespace testing_support;

struct Outcome {
  int status;
  std::string output;
  std::string errors;
};

// The chunk size sets how the source splits the input into reads. The default is larger than the
// inputs used here, so splitting matters just where a test asks for it.
Outcome runDialogue(const std::string& input, std::size_t chunkSize = 4096) {
  MemorySource source(input, chunkSize);
  MemorySink output;
  MemorySink errors;
  const int status = run(source, output, errors);
  return {status, output.bytes(), errors.bytes()};
}

TEST(RunTest, CompleteExchange) {
  const Outcome outcome = runDialogue("SAMPLE\n31 5\n20 5 3 2 1\n");
  EXPECT_EQ(outcome.status, 0);
  // After the report the run asks for another title, and the end of the input at that point is the
  // normal way to finish. That is why kLastPrompt closes the output and the status is 0.
  EXPECT_EQ(outcome.output, kPrompts + kSampleReport + kLastPrompt);
  EXPECT_EQ(outcome.errors, "");
}

TEST(RunTest, EmptyInputEndsAtOnce) {
  const Outcome outcome = runDialogue("");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output, kLastPrompt);
}

TEST(RunTest, EachDataSetUsesItsOwnValues) {
  const Outcome outcome = runDialogue("SAMPLE\n31 5\n20 5 3 2 1\nPAIR\n35 2\n30 5\n");
  EXPECT_EQ(outcome.status, 0);
  // For PAIR, order 1 gives 35 + 30 = 65 and order 2 gives 35 + 2 * 30 - 5 = 90. The standard
  // errors are the roots of 4 * 30 + 5 - 65 = 60 and 9 * 30 - 90 = 180. With P near 0 at order 1
  // and 1 at order 2, the level 0.05 lies a twentieth of the way between them, so the estimate is
  // 65 + 0.05 * 25 = 66.25.
  EXPECT_EQ(outcome.output, kPrompts + kSampleReport + kPrompts + titleBlock("PAIR") +
                                "    1    65.      7.7460    5.9512    0.0000\r\n"
                                "    2    90.     13.4164    0.0000    1.0000\r\n" +
                                results("     66.2500", "      8.0211") + kLastPrompt);
}

TEST(RunTest, OmittedValuesCarryOverAndTStartsAtFive) {
  // The second data set leaves S out and ends its list early with a slash:
  // S stays 31, t is 5 again, and f_4, f_5 keep the first data set's values.
  const Outcome outcome = runDialogue("FIRST\n31 5\n1 1 1 2 1\nSAMPLE\n,/\n20 5 3/\n");
  EXPECT_EQ(outcome.status, 0);
  // The report of FIRST is passed over. The carried values complete the second set to 31 5 and 20
  // 5 3 2 1, so its report must equal that of the plain SAMPLE input.
  EXPECT_TRUE(outcome.output.ends_with(kPrompts + kSampleReport + kLastPrompt)) << outcome.output;
}

TEST(RunTest, NoClassesConsumeOneLine) {
  // The third line would be malformed as numbers, and as a title it would start another data set.
  // That neither happens shows that it is read and dropped.
  const Outcome outcome = runDialogue("NONE\n30 0\nignored 1 2 3\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output,
            kPrompts + titleBlock("NONE") + results("      0.0000", "      0.0000") + kLastPrompt);
  EXPECT_EQ(runDialogue("NONE\n30 -1E300\n").status, 1);
}

struct FailureCase {
  std::string name;
  std::string input;
  // What the dialogue had written when the failure was met: kUpToCounts when the counts line
  // fails, kPrompts when the frequencies or the first computations do, and part of a report when
  // the failure comes later still.
  std::string outputBeforeDiagnostic;
  std::string diagnostic;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class RunFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(RunFailureTest, WritesOneDiagnosticAfterWhatWasWritten) {
  const FailureCase& c = GetParam();
  const Outcome outcome = runDialogue(c.input);
  EXPECT_EQ(outcome.status, 1);
  // The diagnostic follows the earlier output on the same stream and ends with CR LF like the
  // other records. Comparing the whole output also shows that nothing is written after it.
  EXPECT_EQ(outcome.output, c.outputBeforeDiagnostic + c.diagnostic + "\r\n");
  EXPECT_EQ(outcome.errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    Diagnostics, RunFailureTest,
    testing::Values(
        FailureCase{"EndOfInputAtCounts", "T\n", kUpToCounts,
                    "*ERR* IO-09 end of input while numbers are still wanted (after input line 1) "
                    "(data set 1 \"T\")"},
        FailureCase{"EndOfInputAtFrequencies", "T\n30 2\n10\n", kPrompts,
                    "*ERR* IO-09 end of input while numbers are still wanted (after input line 3) "
                    "(data set 1 \"T\")"},
        FailureCase{"NoClassesAtEndOfInput", "T\n30 0\n", kPrompts,
                    "*ERR* IO-09 end of input while numbers are still wanted (after input line 2) "
                    "(data set 1 \"T\")"},
        FailureCase{"Malformed", "T\n1.5.2 5\n", kUpToCounts,
                    "*ERR* IO-07 malformed number \"1.5.2\" on input line 2 (data set 1 \"T\")"},
        FailureCase{"OtherKind", "T\n30 5\n1 2 .TRUE.\n", kPrompts,
                    "*ERR* IO-11 truth value \".TRUE.\" where a number is wanted on input line 3 "
                    "(data set 1 \"T\")"},
        FailureCase{"OutOfRange", "T\n1E309 5\n", kUpToCounts,
                    "*ERR* IO-38 number \"1E309\" is out of range (nonzero magnitudes run from "
                    "1E-308 to 1.797693134862315E+308) on input line 2 (data set 1 \"T\")"},
        FailureCase{"TooManyClasses", "T\n30 51\n1\n", kUpToCounts,
                    "*ERR* DS-01 the number of frequencies 51 exceeds the limit of 50 frequency "
                    "classes on input line 2 (data set 1 \"T\")"},
        FailureCase{"FarTooManyClasses", "T\n30\n1E300\n", kUpToCounts,
                    "*ERR* DS-01 the number of frequencies 1e+300 exceeds the limit of 50 "
                    "frequency classes on input line 3 (data set 1 \"T\")"},
        FailureCase{"SpeciesCountOne", "T\n1 2\n1 0\n", kPrompts,
                    "*ERR* KO-01 division by zero in the variance of the step between orders 1 "
                    "and 2 (data set 1 \"T\")"},
        FailureCase{"NegativeStepVariance", "T\n5 2\n10 0\n", kPrompts,
                    "*ERR* LI-03 square root of a negative number (-12.5) in the variance of the "
                    "step between orders 1 and 2 (data set 1 \"T\")"},
        FailureCase{"NegativeInterpolatedVariance", "T\n51 2\n1 50\n",
                    kPrompts + titleBlock("T") +
                        "    1    52.      1.4142  -24.5000    0.0000\r\n"
                        "    2     3.      2.4495    0.0000    1.0000\r\n",
                    "*ERR* LI-03 square root of a negative number (-0.22249991067790376) in the "
                    "standard error of the interpolated estimate (data set 1 \"T\")"},
        FailureCase{"SecondDataSetFails", "SAMPLE\n31 5\n20 5 3 2 1\nT\nx\n",
                    kPrompts + kSampleReport + kUpToCounts,
                    "*ERR* IO-07 character \"x\" cannot begin a value on input line 5 (data set 2 "
                    "\"T\")"}));

// Records what the output held each time input was awaited.
class WatchingSource : public ByteSource {
 public:
  // The sink is held by reference, so it must outlive this source; the lines are moved in.
  WatchingSource(std::vector<std::string> lines, const MemorySink& output)
      : lines_(std::move(lines)), output_(output) {}
  std::size_t read(std::span<char> buffer) override {
    // The copy is taken before any byte is handed over, so it shows what a user would see while
    // the program waits. The read that finds the end is recorded too.
    seen.push_back(output_.bytes());
    // A count of 0 tells the reader that the input has ended.
    if (next_ == lines_.size()) return 0;
    const std::string& line = lines_[next_++];
    std::copy(line.begin(), line.end(), buffer.begin());
    return line.size();
  }
  std::vector<std::string> seen;

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  const MemorySink& output_;
};

// The report's results are written before each read, where the failure of a
// data set held back is met while the next one is read: it is still that
// data set's failure, named once.
TEST(RunTest, AFailureMetWhileTheNextDataSetIsReadNamesItsOwn) {
  const std::string failing = "Z\n1 2\n1 0\n";
  // The failing set is 10 bytes long, so the first read of 17 bytes ends after "NEXT", its line
  // feed and "31". The reader must come back for more in the middle of the next set's counts, with
  // Z's failure still to be reported.
  const std::string next = "NEXT\n31 5\n20 5 3 2 1\n";
  // The input comes in reads that end within the next data set's counts.
  MemorySource source(failing + next, failing.size() + 7);
  MemorySink output;
  MemorySink errors;
  EXPECT_EQ(run(source, output, errors), 1);
  // The end of the output is what counts: the diagnostic names data set 1 and "Z", not NEXT, and
  // nothing follows it.
  EXPECT_TRUE(output.bytes().ends_with(
      "*ERR* KO-01 division by zero in the variance of the step between orders 1 and 2 (data "
      "set 1 \"Z\")\r\n"))
      << output.bytes();
}

TEST(RunTest, EveryPromptIsOutBeforeItsAnswerIsAwaited) {
  MemorySink output;
  MemorySink errors;
  WatchingSource source({"SAMPLE\n", "31 5\n", "20 5 3 2 1\n"}, output);
  EXPECT_EQ(run(source, output, errors), 0);
  // Three lines and the read that finds the end make four. The ASSERT guards the indexing below.
  ASSERT_EQ(source.seen.size(), 4U);
  EXPECT_TRUE(source.seen[0].ends_with("TITLE:\r\n"));
  EXPECT_TRUE(source.seen[1].ends_with("INPUT TOTAL SPECIES, NUMBER OF FREQUENCIES:\r\n"));
  EXPECT_TRUE(source.seen[2].ends_with("INPUT FREQUENCIES:\r\n"));
  EXPECT_TRUE(source.seen[3].ends_with(kLastPrompt));
}

TEST(RunTest, OutputFailureIsReportedOnTheErrorStream) {
  // The input is complete and valid, so the one thing that can fail is the output, which has room
  // for 10 bytes.
  MemorySource source("SAMPLE\n31 5\n20 5 3 2 1\n");
  MemorySink output(10);
  MemorySink errors;
  EXPECT_EQ(run(source, output, errors), 1);
  EXPECT_EQ(output.bytes(), "");
  EXPECT_EQ(errors.bytes(), "*ERR* IO-09 cannot write standard output: No space left on device\n");
}

TEST(RunTest, OutputFailureWhileWritingADiagnostic) {
  MemorySource source("T\n");
  // Room for the prompts and 5 bytes more. The input ends where the counts are wanted, so a
  // diagnostic is due, and it is the first thing that does not fit.
  MemorySink output(kUpToCounts.size() + 5);
  MemorySink errors;
  EXPECT_EQ(run(source, output, errors), 1);
  // The 5 spare bytes stay unused: the diagnostic is not written in part.
  EXPECT_EQ(output.bytes(), kUpToCounts);
  // The report is about the failed write, not about the end of the input that led to the
  // diagnostic.
  EXPECT_EQ(errors.bytes(), "*ERR* IO-09 cannot write standard output: No space left on device\n");
}

// A long diagnostic naming a data set whose title needs four characters for
// each of its 80 bytes still fits one output record.
TEST(RunTest, ADiagnosticNamingTheDataSetFitsOneRecord) {
  const Outcome outcome =
      runDialogue(std::string(80, '\x01') + "\n1" + std::string(30, '\x02') + " 5\n");
  EXPECT_EQ(outcome.status, 1);
  std::string quotedNumber = "\"1";
  // The malformed number has 31 characters and is cut to 20, the leading 1 and 19 of the control
  // bytes, each shown as four characters.
  for (int i = 0; i < 19; ++i) quotedNumber += "\\x02";
  std::string quotedTitle = "\"";
  // The title is not cut: all 80 bytes appear, which makes 320 characters.
  for (int i = 0; i < 80; ++i) quotedTitle += "\\x01";
  const std::size_t start = outcome.output.rfind("*ERR* ");
  ASSERT_NE(start, std::string::npos);
  const std::string line = outcome.output.substr(start);
  EXPECT_EQ(line, "*ERR* IO-07 malformed number " + quotedNumber +
                      "\"... on input line 2 (data set 1 " + quotedTitle + "\")\r\n");
  // The 2 is for CR LF, which does not count towards the record's capacity.
  EXPECT_LE(line.size(), kRecordCapacity + 2);
}

}  // namespace
}  // namespace jkspecies

namespace jkspecies {
namespace {

using namespace testing_support;

// Groups of 2 .. 41 samples, then again of 2 .. 11: more numbers of samples
// than the loop keeps estimators for, and some met again after theirs were
// dropped. Species A is in every sample of a group, B in its first, C in its
// first two. Each row is the library's estimate of its group's S, frequencies
// and K, in the order rows the run writes.
TEST(ManySamplesTest, EachGroupTakesTheCoefficientsOfItsOwnSamples) {
  // The number of samples in each group, in the order of the table: 40 groups, then 10 that repeat
  // the first sizes under new labels.
  std::vector<std::uint64_t> sizes;
  for (std::uint64_t K = 2; K <= 41; ++K) sizes.push_back(K);
  for (std::uint64_t K = 2; K <= 11; ++K) sizes.push_back(K);
  std::string table = "sample,group,A,B,C\n";
  for (std::size_t g = 0; g < sizes.size(); ++g) {
    for (std::uint64_t row = 0; row < sizes[g]; ++row) {
      // For a group of 2 the rows have the cells 1,1,1 and 1,0,1; later rows of larger groups have
      // 1,0,0.
      table += "s,g" + std::to_string(g) + ",1," + (row == 0 ? "1" : "0") + "," +
               (row < 2 ? "1" : "0") + "\n";
    }
  }
  RunOptions options;
  options.input = InputKind::kIncidence;
  options.groupColumn = "group";
  options.format = OutputFormat::kCsv;
  options.orders = true;
  MemorySource source(table, 4096);
  MemorySink output;
  MemorySink errors;
  ASSERT_EQ(run(options, source, output, errors), 0) << errors.bytes();
  const std::string& csv = output.bytes();
  // Skips the header line. From here on, at is the start of the next row not yet compared.
  std::size_t at = csv.find('\n') + 1;
  for (std::size_t g = 0; g < sizes.size(); ++g) {
    const std::uint64_t K = sizes[g];
    SCOPED_TRACE(K);
    // C in 2 samples of 2 is in all of them: S only.
    const std::vector<double> f = K == 2 ? std::vector<double>{1} : std::vector<double>{1, 1};
    // The library gets as many frequencies as the finite form has orders for K samples, filled up
    // with zeros; the loop below drops what would go beyond them.
    std::vector<double> frequencies(static_cast<std::size_t>(finiteSampleOrders(K)), 0.0);
    for (std::size_t i = 0; i < f.size() && i < frequencies.size(); ++i) frequencies[i] = f[i];
    Settings settings;
    settings.samples = K;
    // Three species are seen in each group. The call is qualified because the variable being
    // declared hides the function of the same name.
    const Estimate estimate = jkspecies::estimate(3, frequencies, settings);
    ASSERT_EQ(estimate.status, "ok");
    for (const OrderRow& row : estimate.orders()) {
      const std::size_t end = csv.find('\n', at);
      ASSERT_NE(end, std::string::npos);
      const std::string line = csv.substr(at, end - at);
      at = end + 1;
      // A row begins with the data set's number from 1, the group's label and the order: "1,g0,1,"
      // for the first one. A missing or misplaced row fails on this prefix before its number is
      // read.
      const std::string start =
          std::to_string(g + 1) + ",g" + std::to_string(g) + "," + std::to_string(row.order) + ",";
      ASSERT_TRUE(line.starts_with(start)) << line;
      double N = 0.0;
      const std::string cells = line.substr(start.size());
      // Reading stops at the comma after the estimate, so the remaining cells do not matter.
      std::from_chars(cells.data(), cells.data() + cells.size(), N);
      // Compared exactly: the CSV must carry enough digits to read back as the same double, and
      // coefficients meant for another number of samples would show as a different estimate.
      EXPECT_EQ(N, row.estimate) << line;
    }
  }
  // The rows must be used up as well, so a surplus row after the last group fails here.
  EXPECT_EQ(at, csv.size());
}

}  // namespace
}  // namespace jkspecies
