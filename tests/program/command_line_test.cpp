// The command line: what each argument list makes of the run's options, the
// usage errors with their exact messages, and the help and version texts as
// the user reads them.
#include "program/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_line_text.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

using namespace testing_support;

// What one call of handleCommandLine left behind. An empty status means that the run goes on with
// the options; a status of 0 follows a help or version text, and 2 follows a usage error.
struct Outcome {
  std::optional<int> status;
  RunOptions options;
  std::string output;
  std::string errors;
};

// Calls handleCommandLine with fresh options and two sinks in memory, then copies out what the
// sinks hold, so that a case can be judged from the returned value alone. The arguments are views,
// so the strings behind them must live through the call; the cases pass string literals, which do.
Outcome handle(const std::vector<std::string_view>& arguments) {
  Outcome outcome;
  MemorySink output;
  MemorySink errors;
  outcome.status = handleCommandLine(arguments, outcome.options, output, errors);
  outcome.output = output.bytes();
  outcome.errors = errors.bytes();
  return outcome;
}

// Arguments that leave the run to go on, and the options they give.
struct RunCase {
  std::string name;
  std::vector<std::string_view> arguments;
  RunOptions expected;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name where it
// would otherwise print the bytes of the struct. The cases are numbered in the test names, so this
// name is what tells a reader which one failed.
void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

// The options of a run without any, written out here field by field.
RunOptions defaults() {
  // Fields are set one by one although a RunOptions starts with values of its own: the NoArguments
  // case compares the two, so a changed default in the type fails there and does not slip into the
  // expectations. A new field needs a line here and one in GivesTheseOptions.
  RunOptions options;
  options.format = OutputFormat::kText;
  options.orders = false;
  options.input = InputKind::kCounts;
  options.groupColumn = std::nullopt;
  options.idColumn = std::nullopt;
  options.dropColumns = {};
  options.delimiter = std::nullopt;
  options.transposed = false;
  options.sampleColumn = std::nullopt;
  options.speciesColumn = std::nullopt;
  options.countColumn = std::nullopt;
  options.level = 0.95;
  // Kept apart from the level because the value cannot tell whether the user gave it: --level=0.95
  // leaves the level as it is and still sets this to true.
  options.levelGiven = false;
  options.alpha = std::nullopt;
  options.coefficients = std::nullopt;
  options.samples = std::nullopt;
  options.files = {};
  options.output = std::nullopt;
  return options;
}

// Starts from defaults() and applies one change, so a case names just the fields its arguments
// touch. The parameter is a plain function pointer, so a lambda passed here must capture nothing.
RunOptions with(void (*change)(RunOptions&)) {
  RunOptions options = defaults();
  change(options);
  return options;
}

class RunOptionsTest : public testing::TestWithParam<RunCase> {};

TEST_P(RunOptionsTest, GivesTheseOptions) {
  const RunCase& c = GetParam();
  const Outcome outcome = handle(c.arguments);
  // Stops the test when a status came back, since the arguments were then not taken as a run and
  // comparing the options would add noise. The error text is printed to say why.
  ASSERT_FALSE(outcome.status.has_value()) << outcome.errors;
  const RunOptions& got = outcome.options;
  const RunOptions& want = c.expected;
  EXPECT_EQ(got.format, want.format);
  EXPECT_EQ(got.orders, want.orders);
  EXPECT_EQ(got.input, want.input);
  EXPECT_EQ(got.groupColumn, want.groupColumn);
  EXPECT_EQ(got.idColumn, want.idColumn);
  EXPECT_EQ(got.dropColumns, want.dropColumns);
  EXPECT_EQ(got.delimiter, want.delimiter);
  EXPECT_EQ(got.transposed, want.transposed);
  EXPECT_EQ(got.sampleColumn, want.sampleColumn);
  EXPECT_EQ(got.speciesColumn, want.speciesColumn);
  EXPECT_EQ(got.countColumn, want.countColumn);
  // Doubles are compared exactly: the text of the argument must be read to the same double as the
  // literal in the case. So "9.9e-1" has to give the very value of 0.99, not one close to it.
  EXPECT_EQ(got.level, want.level);
  EXPECT_EQ(got.levelGiven, want.levelGiven);
  EXPECT_EQ(got.alpha, want.alpha);
  EXPECT_EQ(got.coefficients, want.coefficients);
  EXPECT_EQ(got.samples, want.samples);
  // The form follows from several options together, so it is worked out for both sides as well as
  // comparing the fields it is drawn from.
  EXPECT_EQ(coefficientFormOf(got), coefficientFormOf(want));
  EXPECT_EQ(got.files, want.files);
  EXPECT_EQ(got.output, want.output);
  // Arguments that let the run go on must leave both streams untouched, or the text would mix with
  // the output of the run itself.
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(outcome.errors, "");
}

// Each case lists the arguments without the program's name, and then the complete options
// expected. Fields a case does not mention are still compared, against their defaults, so an
// option that disturbs another one is noticed.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RunOptionsTest,
    testing::Values(
        RunCase{"NoArguments", {}, defaults()},
        RunCase{"FormatWithEquals", {"--format=csv"}, with([](RunOptions& o) {
                  o.format = OutputFormat::kCsv;
                })},
        RunCase{"FormatAsNextArgument", {"--format", "json"}, with([](RunOptions& o) {
                  o.format = OutputFormat::kJson;
                })},
        RunCase{"JsonlIsJson", {"--format=jsonl"}, with([](RunOptions& o) {
                  // There is no separate format for jsonl: both words give the same enumerator, so
                  // later code cannot tell which was written.
                  o.format = OutputFormat::kJson;
                })},
        RunCase{"TextIsTheDefault", {"--format=text"}, defaults()},
        RunCase{"TheLastFormatCounts", {"--format=csv", "--format=tsv"}, with([](RunOptions& o) {
                  o.format = OutputFormat::kTsv;
                })},
        RunCase{"OrdersWithTsv", {"--orders", "--format=tsv"}, with([](RunOptions& o) {
                  o.format = OutputFormat::kTsv;
                  // The --orders argument comes before the --format it depends on. The check that
                  // the two fit must therefore wait until the whole list is read, as a check on
                  // the spot would still see the default text format.
                  o.orders = true;
                })},
        RunCase{"IncidenceTable",
                {"--input=incidence", "--group", "site", "--transpose"},
                with([](RunOptions& o) {
                  o.input = InputKind::kIncidence;
                  o.groupColumn = "site";
                  o.transposed = true;
                })},
        RunCase{"EmptyGroupName", {"--input=incidence", "--group="}, with([](RunOptions& o) {
                  o.input = InputKind::kIncidence;
                  // An empty name is a name that was given, so the optional holds "" and is not
                  // nullopt. Treating the two alike would lose the user's --group.
                  o.groupColumn = "";
                })},
        RunCase{"AbundanceTable", {"--input", "abundance"}, with([](RunOptions& o) {
                  o.input = InputKind::kAbundance;
                })},
        RunCase{"LongTable",
                {"--input=abundance", "--sample=plot", "--species", "taxon", "--count=n",
                 "--group=site", "--delimiter=;"},
                with([](RunOptions& o) {
                  // Sample and species go together and mark a long table; count and group are
                  // additions to it. The arguments mix the --name=value and --name value spellings
                  // on purpose of coverage: both must fill the same fields.
                  o.input = InputKind::kAbundance;
                  o.sampleColumn = "plot";
                  o.speciesColumn = "taxon";
                  o.countColumn = "n";
                  o.groupColumn = "site";
                  o.delimiter = ';';
                })},
        RunCase{"LongTableOfPresences",
                {"--input=incidence", "--species=taxon", "--sample=plot"},
                with([](RunOptions& o) {
                  // The same long table without --count: countColumn stays nullopt, and no error
                  // arises from leaving it out.
                  o.input = InputKind::kIncidence;
                  o.sampleColumn = "plot";
                  o.speciesColumn = "taxon";
                })},
        RunCase{"CountsAreTheDefault", {"--input=counts"}, defaults()},
        RunCase{"Level", {"--level=0.9"}, with([](RunOptions& o) {
                  o.level = 0.9;
                  o.levelGiven = true;
                })},
        RunCase{"LevelInScientificNotation", {"--level", "9.9e-1"}, with([](RunOptions& o) {
                  o.level = 0.99;
                  o.levelGiven = true;
                })},
        RunCase{"DefaultLevelGivenExplicitly", {"--level=0.95"}, with([](RunOptions& o) {
                  // The level itself is not set here, as it equals the default; levelGiven is the
                  // one difference from a run without arguments.
                  o.levelGiven = true;
                })},
        RunCase{"Alpha", {"--alpha", "0.1"}, with([](RunOptions& o) { o.alpha = 0.1; })},
        RunCase{"File", {"data.txt"}, with([](RunOptions& o) { o.files = {"data.txt"}; })},
        RunCase{"DashIsStandardInput", {"-"}, with([](RunOptions& o) { o.files = {"-"}; })},
        RunCase{"OptionsAfterTheFile", {"data.txt", "--format=csv"}, with([](RunOptions& o) {
                  // A file name does not end the options: the --format after it is still read as
                  // an option, not as a second file.
                  o.files = {"data.txt"};
                  o.format = OutputFormat::kCsv;
                })},
        RunCase{"SeveralFilesInOrder", {"b.csv", "a.csv", "-", "b.csv"}, with([](RunOptions& o) {
                  // Names are neither sorted nor merged: b.csv is kept twice, and the dash keeps
                  // its place among the files.
                  o.files = {"b.csv", "a.csv", "-", "b.csv"};
                })},
        RunCase{"DoubleDashEndsTheOptions", {"--", "--format=csv"}, with([](RunOptions& o) {
                  // The double dash itself is not kept as a file. What follows it is taken as a
                  // name even though it looks like an option, so the format stays text.
                  o.files = {"--format=csv"};
                })},
        RunCase{
            "GroupWithAbundance", {"--input=abundance", "--group=site"}, with([](RunOptions& o) {
              o.input = InputKind::kAbundance;
              o.groupColumn = "site";
            })},
        RunCase{"IdAndDropsInOrder",
                {"--input=incidence", "--id", "plot", "--drop=date,habitat", "--drop", "x,y"},
                with([](RunOptions& o) {
                  o.input = InputKind::kIncidence;
                  o.idColumn = "plot";
                  // Each --drop adds one entry, and its value is stored as written. Two options
                  // with two names each give two strings, not four, so splitting at the comma is
                  // not done at this stage.
                  o.dropColumns = {"date,habitat", "x,y"};
                })},
        RunCase{
            "DelimiterSemicolon", {"--input=abundance", "--delimiter=;"}, with([](RunOptions& o) {
              o.input = InputKind::kAbundance;
              o.delimiter = ';';
            })},
        RunCase{
            "DelimiterTab", {"--input=abundance", "--delimiter", "tab"}, with([](RunOptions& o) {
              o.input = InputKind::kAbundance;
              // The word tab stands for the character, which is awkward to type in a shell. The
              // other delimiters are given as the character itself.
              o.delimiter = '\t';
            })},
        RunCase{"DelimiterComma", {"--input=incidence", "--delimiter=,"}, with([](RunOptions& o) {
                  o.input = InputKind::kIncidence;
                  o.delimiter = ',';
                })},
        RunCase{"OutputShort", {"-o", "out.csv", "in.txt"}, with([](RunOptions& o) {
                  // The short option takes the next argument as its value, so out.csv is not
                  // counted among the files and in.txt is the first of them.
                  o.output = "out.csv";
                  o.files = {"in.txt"};
                })},
        RunCase{
            "OutputShortJoined", {"-oout.csv"}, with([](RunOptions& o) { o.output = "out.csv"; })},
        RunCase{
            "OutputLong", {"--output=out.csv"}, with([](RunOptions& o) { o.output = "out.csv"; })},
        RunCase{"OutputLongAsNextArgument", {"--output", "-"}, with([](RunOptions& o) {
                  // The dash is stored as given, not turned into nullopt, so the options still
                  // show that an output was named.
                  o.output = "-";
                })},
        RunCase{"TheLastOutputCounts", {"-o", "a.csv", "--output=b.csv"}, with([](RunOptions& o) {
                  // The short and long spellings fill one field, so the later of them wins
                  // whichever way each was written.
                  o.output = "b.csv";
                })},
        RunCase{
            "SamplesOfTheCounts", {"--samples=12"}, with([](RunOptions& o) { o.samples = 12; })},
        RunCase{"SamplesAsNextArgumentWithFiniteSaidToo",
                {"--samples", "18446744073709551615", "--coefficients=finite"},
                with([](RunOptions& o) {
                  // This is 2^64 - 1, the largest value 64 unsigned bits hold. One more,
                  // 18446744073709551616, is refused among the usage errors below, so the two
                  // cases pin the limit from both sides.
                  o.samples = 18446744073709551615u;
                  o.coefficients = CoefficientForm::kFinite;
                })},
        RunCase{"OneSample", {"--samples=1"}, with([](RunOptions& o) { o.samples = 1; })},
        RunCase{"LimitForTheCountsSaidAloud", {"--coefficients", "limit"}, with([](RunOptions& o) {
                  // The limit form is what counts take without --samples anyway. The option is
                  // still recorded, so coefficients holds a value here where a run without
                  // arguments has nullopt.
                  o.coefficients = CoefficientForm::kLimit;
                })},
        RunCase{"LimitForAnIncidenceTable",
                {"--input=incidence", "--coefficients=limit"},
                with([](RunOptions& o) {
                  o.input = InputKind::kIncidence;
                  o.coefficients = CoefficientForm::kLimit;
                })},
        RunCase{"FiniteForAnIncidenceTableSaidAloud",
                {"--coefficients=finite", "--input=incidence"},
                with([](RunOptions& o) {
                  // Here --coefficients=finite stands before --input=incidence. With counts and no
                  // --samples it would be a usage error, so it must be judged against the final
                  // input and not the one in force when it is read.
                  o.input = InputKind::kIncidence;
                  o.coefficients = CoefficientForm::kFinite;
                })},
        RunCase{"LimitForAbundanceAsItTakesAnyway",
                {"--input=abundance", "--coefficients=limit"},
                with([](RunOptions& o) {
                  // Abundance accepts the limit form when it is asked for, and refuses the finite
                  // one, as the FiniteAbundance case below shows.
                  o.input = InputKind::kAbundance;
                  o.coefficients = CoefficientForm::kLimit;
                })},
        RunCase{"TheLastCoefficientsCount",
                {"--input=incidence", "--coefficients=limit", "--coefficients=finite"},
                with([](RunOptions& o) {
                  o.input = InputKind::kIncidence;
                  o.coefficients = CoefficientForm::kFinite;
                })}));

// The form each input takes, by default and as asked.
TEST(CoefficientFormTest, FollowsTheInputAndTheOptions) {
  // Counts are the default input, and with no number of samples there is nothing to build a finite
  // form from, so the limit form results.
  RunOptions options;
  EXPECT_EQ(coefficientFormOf(options), CoefficientForm::kLimit);
  // A number of samples alone turns counts to the finite form; the coefficients option need not be
  // given.
  options.samples = 6;
  EXPECT_EQ(coefficientFormOf(options), CoefficientForm::kFinite);
  // Starts again from the defaults, as the samples set above would otherwise carry into the
  // incidence check and could give the finite form by themselves.
  options = {};
  options.input = InputKind::kIncidence;
  EXPECT_EQ(coefficientFormOf(options), CoefficientForm::kFinite);
  // An explicit choice overrides the form the input would take by itself: incidence goes from
  // finite to limit.
  options.coefficients = CoefficientForm::kLimit;
  EXPECT_EQ(coefficientFormOf(options), CoefficientForm::kLimit);
  options = {};
  options.input = InputKind::kAbundance;
  EXPECT_EQ(coefficientFormOf(options), CoefficientForm::kLimit);
}

// Arguments that cannot be run: the message on the error stream, status 2.
struct UsageCase {
  std::string name;
  std::vector<std::string_view> arguments;
  // The bare message. The test passes it through usageError, which gives the full text expected on
  // the error stream, so wording shared by the errors is not repeated in each case.
  std::string message;
};

void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }

class UsageErrorTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorTest, SaysWhatIsWrongAndHowToGetHelp) {
  const UsageCase& c = GetParam();
  const Outcome outcome = handle(c.arguments);
  // The status is an optional, and an empty one does not equal 2, so arguments that were wrongly
  // accepted fail here too.
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.output, "");
  // The whole stream is compared, not a part of it, so a second message after the first would fail
  // the test.
  EXPECT_EQ(outcome.errors, usageError(c.message));
}

// Checks on a single argument name the argument; checks between options come out of the finished
// list. Among the latter the input is looked at before the long table's columns: --count=n with
// counts is told that it needs a table, not that it lacks --sample. Quoted arguments keep at most
// 20 characters: 18446744073709551616 has exactly 20 and is shown whole, while the last case is
// cut after "--", the escape byte, "[31m" and "red-and-much-", which make 2 + 1 + 4 + 13 = 20. The
// escaped byte counts as one.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageErrorTest,
    testing::Values(
        UsageCase{"UnknownLongOption", {"--frobnicate"}, "unrecognized option \"--frobnicate\""},
        UsageCase{"AbbreviationsAreNotTaken", {"--vers"}, "unrecognized option \"--vers\""},
        UsageCase{"AbbreviationWithAValue", {"--form=csv"}, "unrecognized option \"--form=csv\""},
        UsageCase{"AbbreviationOfAFlagWithAValue", {"--ord=1"}, "unrecognized option \"--ord=1\""},
        UsageCase{"UnknownShortOption", {"-x"}, "unrecognized option \"-x\""},
        // -v is not -V: the first unknown letter among several is named.
        UsageCase{"ShortOptionsTogether", {"-hv"}, "unrecognized option \"-v\""},
        UsageCase{"MissingValue", {"--format"}, "option \"--format\" needs a value"},
        UsageCase{"MissingOutputFile", {"-o"}, "option \"-o\" needs a value"},
        UsageCase{"MissingOutputFileLong", {"--output"}, "option \"--output\" needs a value"},
        UsageCase{"AbbreviatedOutput", {"--out=x.csv"}, "unrecognized option \"--out=x.csv\""},
        UsageCase{"ValueOfAFlag", {"--orders=yes"}, "option \"--orders\" takes no value"},
        UsageCase{"UnknownFormat",
                  {"--format=xml"},
                  "invalid value \"xml\" for --format: give text, csv, tsv or json"},
        UsageCase{"FormatsAreLowerCase",
                  {"--format", "CSV"},
                  "invalid value \"CSV\" for --format: give text, csv, tsv or json"},
        UsageCase{"UnknownInput",
                  {"--input=table"},
                  "invalid value \"table\" for --input: give counts, incidence or abundance"},
        UsageCase{"LevelOne",
                  {"--level=1"},
                  "invalid value \"1\" for --level: give a number between 0 and 1, such as 0.95"},
        UsageCase{"LevelZero",
                  {"--level=0"},
                  "invalid value \"0\" for --level: give a number between 0 and 1, such as 0.95"},
        UsageCase{"LevelInPercent",
                  {"--level=95"},
                  "invalid value \"95\" for --level: give a number between 0 and 1, such as "
                  "0.95"},
        UsageCase{"LevelNotANumber",
                  {"--level=nan"},
                  "invalid value \"nan\" for --level: give a number between 0 and 1, such as "
                  "0.95"},
        UsageCase{"LevelEmpty",
                  {"--level="},
                  "invalid value \"\" for --level: give a number between 0 and 1, such as 0.95"},
        // (1 + L) / 2 rounds to 1 for the largest double below 1: no quantile.
        UsageCase{"LevelTooCloseToOne",
                  {"--level=0.99999999999999989"},
                  "invalid value \"0.99999999999999989\" for --level: give a number between 0 "
                  "and 1, such as 0.95"},
        UsageCase{"AlphaWithTrailingText",
                  {"--alpha", "0.05x"},
                  "invalid value \"0.05x\" for --alpha: give a number between 0 and 1, such as "
                  "0.05"},
        UsageCase{"NegativeAlpha",
                  {"--alpha=-0.05"},
                  "invalid value \"-0.05\" for --alpha: give a number between 0 and 1, such as "
                  "0.05"},
        UsageCase{"UnknownDelimiter",
                  {"--input=incidence", "--delimiter=|"},
                  "invalid value \"|\" for --delimiter: give ',', ';' or tab"},
        UsageCase{
            "IdWithCounts", {"--id=plot"}, "--id needs --input=incidence or --input=abundance"},
        UsageCase{"DropWithCounts",
                  {"--drop=date"},
                  "--drop needs --input=incidence or --input=abundance"},
        UsageCase{"DelimiterWithCounts",
                  {"--delimiter=;"},
                  "--delimiter needs --input=incidence or --input=abundance"},
        UsageCase{"OrdersWithoutCsv", {"--orders"}, "--orders needs --format=csv or --format=tsv"},
        UsageCase{"OrdersWithJson",
                  {"--orders", "--format=json"},
                  "--orders needs --format=csv or --format=tsv"},
        UsageCase{"GroupWithoutATable",
                  {"--group=site", "--input=counts"},
                  "--group needs --input=incidence or --input=abundance"},
        UsageCase{"TransposeWithCounts",
                  {"--transpose"},
                  "--transpose needs --input=incidence or --input=abundance"},
        UsageCase{"SampleWithCounts",
                  {"--sample=plot", "--species=taxon"},
                  "--sample needs --input=incidence or --input=abundance"},
        UsageCase{"CountWithCounts",
                  {"--count=n"},
                  "--count needs --input=incidence or --input=abundance"},
        UsageCase{"SampleWithoutSpecies",
                  {"--input=abundance", "--sample=plot"},
                  "--sample needs --species: a long table names both columns"},
        UsageCase{"SpeciesWithoutSample",
                  {"--input=abundance", "--species=taxon"},
                  "--species needs --sample: a long table names both columns"},
        UsageCase{"CountWithoutALongTable",
                  {"--input=abundance", "--count=n"},
                  "--count needs --sample and --species: it names a long table's column"},
        UsageCase{"TransposeWithALongTable",
                  {"--input=abundance", "--sample=plot", "--species=taxon", "--transpose"},
                  "--transpose cannot go with --sample: a long table's rows are named by its "
                  "sample and species columns, and its other columns are left aside"},
        UsageCase{"IdWithALongTable",
                  {"--input=incidence", "--sample=plot", "--species=taxon", "--id=x"},
                  "--id cannot go with --sample: a long table's rows are named by its sample and "
                  "species columns, and its other columns are left aside"},
        UsageCase{"UnknownCoefficients",
                  {"--coefficients=exact"},
                  "invalid value \"exact\" for --coefficients: give finite or limit"},
        UsageCase{
            "MissingCoefficients", {"--coefficients"}, "option \"--coefficients\" needs a value"},
        UsageCase{"AbbreviatedSamples", {"--sam=6"}, "unrecognized option \"--sam=6\""},
        UsageCase{"MissingSamples", {"--samples"}, "option \"--samples\" needs a value"},
        UsageCase{"NoSamples",
                  {"--samples=0"},
                  "invalid value \"0\" for --samples: give the number of samples behind the "
                  "counts, a whole number from 1"},
        UsageCase{"NegativeSamples",
                  {"--samples=-6"},
                  "invalid value \"-6\" for --samples: give the number of samples behind the "
                  "counts, a whole number from 1"},
        UsageCase{"SamplesWithASign",
                  {"--samples=+6"},
                  "invalid value \"+6\" for --samples: give the number of samples behind the "
                  "counts, a whole number from 1"},
        UsageCase{"FractionalSamples",
                  {"--samples=6.5"},
                  "invalid value \"6.5\" for --samples: give the number of samples behind the "
                  "counts, a whole number from 1"},
        UsageCase{"EmptySamples",
                  {"--samples="},
                  "invalid value \"\" for --samples: give the number of samples behind the "
                  "counts, a whole number from 1"},
        UsageCase{"SamplesBeyondSixtyFourBits",
                  {"--samples=18446744073709551616"},
                  "invalid value \"18446744073709551616\" for --samples: give the number of "
                  "samples behind the counts, a whole number from 1"},
        UsageCase{"SamplesWithAnIncidenceTable",
                  {"--input=incidence", "--samples=6"},
                  "--samples needs --input=counts: an incidence table gives each data set its "
                  "own number of samples, and abundance data takes the limit form"},
        UsageCase{"SamplesWithAbundance",
                  {"--samples=6", "--input=abundance"},
                  "--samples needs --input=counts: an incidence table gives each data set its "
                  "own number of samples, and abundance data takes the limit form"},
        UsageCase{"SamplesWithTheLimitForm",
                  {"--samples=6", "--coefficients=limit"},
                  "--samples gives the finite form: it cannot go with --coefficients=limit"},
        UsageCase{"FiniteAbundance",
                  {"--input=abundance", "--coefficients=finite"},
                  "--coefficients=finite needs a number of samples: abundance data has none, "
                  "and takes the limit form"},
        UsageCase{"FiniteCountsWithoutSamples",
                  {"--coefficients=finite"},
                  "--coefficients=finite needs the number of samples behind the counts: "
                  "--samples=K"},
        UsageCase{"OnlyTheFirstBadArgumentIsNamed",
                  {"--bad", "--worse"},
                  "unrecognized option \"--bad\""},
        UsageCase{"ControlBytesAreEscapedAndLongArgumentsCut",
                  {"--\x1B[31mred-and-much-too-long"},
                  "unrecognized option \"--\\x1B[31mred-and-much-\"..."}));

struct PrintCase {
  std::string name;
  std::vector<std::string_view> arguments;
  // The complete text expected on the output stream, compared byte for byte.
  std::string output;
};

void PrintTo(const PrintCase& c, std::ostream* out) { *out << c.name; }

class PrintAndExitTest : public testing::TestWithParam<PrintCase> {};

// Help and version end the run before any data is read, so handle() must return a status here, and
// 0, as asking for them is no error.
TEST_P(PrintAndExitTest, WritesTheTextAndEndsWithStatusZero) {
  const PrintCase& c = GetParam();
  const Outcome outcome = handle(c.arguments);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output, c.output);
  EXPECT_EQ(outcome.errors, "");
}

// The first request met decides: -Vh gives the version as its letters are read from the left, and
// --version before --help does the same. A request does not hide a bad letter in its own group,
// though: -hv is a usage error above. Other options and files around the request do not change the
// text or where it goes.
INSTANTIATE_TEST_SUITE_P(
    Arguments, PrintAndExitTest,
    testing::Values(
        PrintCase{"Help", {"--help"}, kExpectedHelp},
        PrintCase{"Version", {"--version"}, kExpectedVersion},
        PrintCase{"ShortHelp", {"-h"}, kExpectedHelp},
        PrintCase{"ShortVersion", {"-V"}, kExpectedVersion},
        PrintCase{"ShortOptionsTogether", {"-Vh"}, kExpectedVersion},
        PrintCase{"HelpBeforeAnOutputFile", {"-h", "-o", "out.csv"}, kExpectedHelp},
        PrintCase{"HelpAmongOtherOptions", {"--format=csv", "--help", "data.txt"}, kExpectedHelp},
        PrintCase{"TheFirstOfHelpAndVersionCounts", {"--version", "--help"}, kExpectedVersion}));

// GNU programs fit --help in 80 columns and use no tabs.
TEST(CommandLineTest, HelpLinesFitEightyColumns) {
  // Walks over the expected text, not the program's output. The Help case above compares the two
  // byte for byte, so what holds here holds for what the user sees.
  std::string_view text = kExpectedHelp;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    // This has to be an ASSERT. Without a line feed, end is npos and end + 1 wraps round to 0, so
    // remove_prefix would take nothing away and the loop would never end.
    ASSERT_NE(end, std::string_view::npos) << "line " << lineNumber << " has no line feed";
    // The position of the line feed is the length of the line in bytes, so 79 is the longest line
    // allowed and the last of the 80 columns stays free.
    EXPECT_LE(end, 79u) << "line " << lineNumber;
    EXPECT_EQ(text.substr(0, end).find('\t'), std::string_view::npos) << "line " << lineNumber;
    // The one more steps over the line feed, so the next round starts at the first character of
    // the next line.
    text.remove_prefix(end + 1);
  }
}

// The parameter is the single argument of the call, one for each spelling that prints a text.
class FailingOutputTest : public testing::TestWithParam<std::string_view> {};

TEST_P(FailingOutputTest, AWriteErrorIsReportedAsTheDialogueReportsIt) {
  const std::vector<std::string_view> arguments = {GetParam()};
  RunOptions options;
  // Room for 10 bytes, less than either text needs, so that the write of the text fails.
  MemorySink output(10);
  MemorySink errors;
  // A failed write gives status 1, which keeps it apart from the 2 of a usage error: the arguments
  // themselves were right.
  EXPECT_EQ(handleCommandLine(arguments, options, output, errors), 1);
  // None of the text is left in the sink, not even the 10 bytes there was room for.
  EXPECT_EQ(output.bytes(), "");
  EXPECT_EQ(errors.bytes(), "*ERR* IO-09 cannot write standard output: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(Options, FailingOutputTest,
                         testing::Values("--help", "--version", "-h", "-V"));

// The error stream is the last place to report to. When it fails as well, nothing more can be
// said, and the status is all that tells the caller that the arguments were wrong.
TEST(CommandLineTest, UsageErrorWithFailingErrorsStillReturnsTwo) {
  const std::vector<std::string_view> arguments = {"--bad"};
  RunOptions options;
  MemorySink output;
  // With no room at all, the message cannot be written even in part.
  MemorySink errors(0);
  EXPECT_EQ(handleCommandLine(arguments, options, output, errors), 2);
  EXPECT_EQ(output.bytes(), "");
  // Confirms that the sink did refuse the message; otherwise the status would prove nothing about
  // a failing stream.
  EXPECT_EQ(errors.bytes(), "");
}

}  // namespace
}  // namespace jkspecies
