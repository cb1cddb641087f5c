/*
 * Reads the program's arguments into RunOptions and settles whether the run goes on, or help, the
 * version or a usage error ends it. The arguments are copied into an argv that getopt_long can
 * scan, and each option's value is checked as it is met. Combinations are checked only after the
 * whole line is read, so the order of the options does not matter to them. Anything that cannot be
 * run is thrown as a UsageError and turned into a message and an exit status in one place. The
 * scan uses getopt's global variables, so two scans must not overlap.
 */
#include "program/command_line.h"

#include <getopt.h>

#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "jkspecies/result_fields.h"
#include "version.h"

namespace jkspecies {

namespace {

// Kept by hand beside the parser: a new option, another accepted value or a changed default has to
// be entered here as well as in kLongOptions and the parse functions.
constexpr std::string_view kHelp =
    "Usage: jkspecies [OPTION]... [FILE]...\n"
    "Jackknife estimates of the number of species in a community (or of the size\n"
    "of a closed population) from frequency counts.\n"
    "\n"
    "With no option, jkspecies runs a dialogue on standard input and output. For\n"
    "each data set it asks for a title; then for S, the number of species observed,\n"
    "and t, the number of frequency classes; then for the frequencies f_1 .. f_t,\n"
    "where f_i is the number of species seen in exactly i samples. It prints the\n"
    "jackknife estimates of orders 1 to t with their standard errors, a test of\n"
    "each step from one order to the next, and an estimate interpolated where the\n"
    "steps stop being significant at the 0.05 level. Then it asks for the next\n"
    "data set, until the input ends at the TITLE: prompt. With FILEs it reads them\n"
    "in order instead of standard input, as one run; FILE - is standard input.\n"
    "\n"
    "Output:\n"
    "      --format=FORMAT  text (the report, the default), or csv, tsv or json\n"
    "                         (JSON Lines; jsonl is the same): results only, one\n"
    "                         row or object per data set, numbers in full\n"
    "                         precision, with the confidence interval\n"
    "      --orders         with csv or tsv, one row per order, not per data set\n"
    "  -o, --output=FILE    write the results to FILE (created, or emptied first)\n"
    "                         instead of standard output; the dialogue's prompts\n"
    "                         stay on standard output\n"
    "      --level=L        the confidence level of the interval, 0 < L < 1\n"
    "                         (default 0.95); the text report shows the interval\n"
    "                         when --level is given\n"
    "      --alpha=A        the significance level of the tests between orders,\n"
    "                         0 < A < 1 (default 0.05)\n"
    "\n"
    "Input:\n"
    "      --input=KIND     counts (the dialogue's answers, the default),\n"
    "                         incidence (a table of samples by species, 0 or 1\n"
    "                         or counts) or abundance (a table of sites by\n"
    "                         species, counts of individuals)\n"
    "      --group=COLUMN   with a table, the column whose values split the rows\n"
    "                         into data sets (abundance: a group's counts added)\n"
    "      --id=COLUMN      the table's column that names the rows (default: the\n"
    "                         first)\n"
    "      --drop=COLUMN[,COLUMN]...\n"
    "                       the table's columns that hold no species, left out\n"
    "      --delimiter=D    the table's delimiter, ',' ';' or 'tab' (default: the\n"
    "                         one the header line holds, a comma first)\n"
    "      --transpose      the table has species as rows, samples as columns\n"
    "      --sample=COLUMN  a long table, one row per sample and species: the\n"
    "                         column of the sample (with --species, --count)\n"
    "      --species=COLUMN the long table's column of the species\n"
    "      --count=COLUMN   the long table's column of the count (default: each\n"
    "                         row one individual, or a presence)\n"
    "      --samples=K      the number of samples (plots, occasions) behind typed\n"
    "                         counts: their estimates take the coefficients of K\n"
    "                         samples, K at least the highest class with species\n"
    "      --coefficients=FORM\n"
    "                       finite (those of the data set's K samples: the\n"
    "                         default for incidence tables, and for counts with\n"
    "                         --samples) or limit (the large-sample limit: the\n"
    "                         default for counts, and for abundance always)\n"
    "\n"
    "  -h, --help           display this help and exit\n"
    "  -V, --version        output version information and exit\n"
    "\n"
    "Answers are free-form numbers separated by blanks, tabs, commas or line ends.\n"
    "A comma with nothing before it leaves a value as it was, '/' ends an answer,\n"
    "3*0 stands for 0 0 0, and 1.5E2, 1.5D2 and 1.5+2 all mean 150. At most 50\n"
    "frequency classes, input lines of 1024 characters and titles of 80.\n"
    "Tables have a header row and one row per sample or site, delimited by commas,\n"
    "tabs or semicolons; the first column names the row, the others are species.\n"
    "BIOM files (HDF5 or JSON) and QIIME's tab-separated tables, features as rows,\n"
    "are recognised by their content; --group names a BIOM sample metadata field.\n"
    "\n"
    "Examples:\n"
    "  printf 'SAMPLE\\n31 5\\n20 5 3 2 1\\n' | jkspecies\n"
    "  jkspecies --format=csv sites.txt > results.csv\n"
    "  jkspecies --input=incidence --group=site --format=csv -o out.csv samples.csv\n"
    "\n"
    "Exit status:\n"
    " 0  if the input ended at the TITLE: prompt (or at its end),\n"
    " 1  if a diagnostic \"*ERR* TAG ...\" ended the run, a data set could not be\n"
    "    computed, or a FILE could not be opened,\n"
    " 2  if the command line was not understood.\n"
    "\n"
    "Full documentation: man jkspecies\n"
    "Report problems on the jkspecies issue tracker, with the input that shows them.\n";

// Follows the specific message on the error stream whenever a command line is refused.
constexpr std::string_view kUsage =
    "Usage: jkspecies [OPTION]... [FILE]...\n"
    "Try 'jkspecies --help' for more information.\n";

// Codes start at 1 because failOption takes an optopt of 0 to mean that no known option was found.
// They end at 18, well below the character codes of 'V', 'h' and 'o', so long and short options
// can share one switch.
enum OptionCode : int {
  kFormat = 1,
  kOrders,
  kInput,
  kGroup,
  kId,
  kDrop,
  kDelimiter,
  kTranspose,
  kLevel,
  kAlpha,
  kHelpOption,
  kVersionOption,
  kOutput,
  kCoefficients,
  kSamples,
  kSample,
  kSpecies,
  kCount,
};

// The long options' codes run from kFormat to this one, in kLongOptions' order.
constexpr int kLastLongOption = kCount;

// The rows must stand in the order of OptionCode, without gaps, because failOption finds a row by
// its code: kLevel is 9, so its row is at index 9 - 1 = 8. The row of nulls ends the table for
// getopt_long.
constexpr option kLongOptions[] = {
    {"format", required_argument, nullptr, kFormat},
    {"orders", no_argument, nullptr, kOrders},
    {"input", required_argument, nullptr, kInput},
    {"group", required_argument, nullptr, kGroup},
    {"id", required_argument, nullptr, kId},
    {"drop", required_argument, nullptr, kDrop},
    {"delimiter", required_argument, nullptr, kDelimiter},
    {"transpose", no_argument, nullptr, kTranspose},
    {"level", required_argument, nullptr, kLevel},
    {"alpha", required_argument, nullptr, kAlpha},
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},
    {"output", required_argument, nullptr, kOutput},
    {"coefficients", required_argument, nullptr, kCoefficients},
    {"samples", required_argument, nullptr, kSamples},
    {"sample", required_argument, nullptr, kSample},
    {"species", required_argument, nullptr, kSpecies},
    {"count", required_argument, nullptr, kCount},
    {nullptr, 0, nullptr, 0},
};

// The short options: -h, -V and -o FILE, for --help, --version and --output.
constexpr const char* kShortOptions = ":hVo:";

// A command line that cannot be run; `what()` is the message without the
// program's name.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Being [[noreturn]], it lets the parse functions end with a refusal and no return value after it.
[[noreturn]] void failUsage(const std::string& message) { throw UsageError(message); }

std::string quoted(std::string_view text) { return quoteForDiagnostic(text); }

// Names are matched exactly, in lower case and in full: "CSV" is refused. "json" and "jsonl" give
// the same format.
OutputFormat parseFormat(std::string_view value) {
  if (value == "text") return OutputFormat::kText;
  if (value == "csv") return OutputFormat::kCsv;
  if (value == "tsv") return OutputFormat::kTsv;
  if (value == "json" || value == "jsonl") return OutputFormat::kJson;
  failUsage("invalid value " + quoted(value) + " for --format: give text, csv, tsv or json");
}

// The kind chosen here also decides which other options are allowed, which checkCombinations tests
// once the whole line is known.
InputKind parseInput(std::string_view value) {
  if (value == "counts") return InputKind::kCounts;
  if (value == "incidence") return InputKind::kIncidence;
  if (value == "abundance") return InputKind::kAbundance;
  failUsage("invalid value " + quoted(value) + " for --input: give counts, incidence or abundance");
}

// The forms by the names the coefficients column gives them.
CoefficientForm parseCoefficients(std::string_view value) {
  // Comparing with the names used in the output keeps the option's spelling and the column's the
  // same; a renamed form changes both at once.
  for (const CoefficientForm form : {CoefficientForm::kFinite, CoefficientForm::kLimit}) {
    if (value == result_fields::coefficientsName(form)) return form;
  }
  failUsage("invalid value " + quoted(value) + " for --coefficients: give finite or limit");
}

// A number of samples, at least 1, in decimal digits alone.
std::uint64_t parseSamples(std::string_view value) {
  std::uint64_t samples = 0;
  // The digit test refuses signs, blanks and an empty value, whatever the conversion would make of
  // them.
  const bool digits =
      !value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), samples);
  // With digits alone, the conversion can still fail by overflow, for a number above 2^64 - 1.
  // "007" gives 7, while "0", "+5" and "12x" are refused.
  if (!digits || error != std::errc() || end != value.data() + value.size() || samples == 0) {
    failUsage("invalid value " + quoted(value) +
              " for --samples: give the number of samples behind the counts, a whole number "
              "from 1");
  }
  return samples;
}

// A tab is hard to type in a shell, so the word "tab" is taken as well as the character itself.
// Longer values such as ",;" are refused.
char parseDelimiter(std::string_view value) {
  if (value == "," || value == ";") return value[0];
  if (value == "tab" || value == "\t") return '\t';
  failUsage("invalid value " + quoted(value) + " for --delimiter: give ',', ';' or tab");
}

// A level strictly between 0 and 1, written as a decimal number, that the
// estimation takes as its `name`.
double parseLevel(std::string_view name, std::string_view value) {
  // from_chars ignores the locale, so the decimal sign is a point everywhere. It stops at the
  // first character it cannot use, so "0.95%" converts to 0.95 but ends before the '%', and the
  // test of `end` refuses it.
  double level = 0.0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), level);
  const bool whole = error == std::errc() && end == value.data() + value.size();
  // Both levels by the interval's rule, which the significance level meets
  // too: (1 + L) / 2 below 1.
  const bool valid = isValidLevel(level);
  // A failed conversion leaves the level at 0.0, so `whole` is needed beside the range test to
  // refuse text that begins with a good number.
  if (!whole || !valid) {
    failUsage("invalid value " + quoted(value) + " for --" + std::string(name) +
              ": give a number between 0 and 1, such as " + (name == "level" ? "0.95" : "0.05"));
  }
  return level;
}

// getopt_long takes any unambiguous abbreviation; this program takes only the
// names in full, so that a later option can never change what a command means.
void requireFullName(std::string_view written, const option& known) {
  // The value is cut off at the first '=' before comparing. getopt_long takes "--form=csv" for
  // --format, but "--form" is not "--format", so it is refused as unrecognized.
  const std::string_view name = written.substr(0, written.find('='));
  if (name != "--" + std::string(known.name)) failUsage("unrecognized option " + quoted(written));
}

// The command line's choice beyond the options: help, version, or a run.
enum class Request { kRun, kShowHelp, kShowVersion };

// Owns writable, null-terminated copies of the arguments, as getopt_long needs, and an array of
// pointers into them. A copied Parser would point into the first one's strings, and the strings
// must not be changed or moved once the pointers are taken.
class Parser {
 public:
  explicit Parser(std::span<const std::string_view> arguments) {
    // getopt_long skips element 0 as the program's name, so without this entry the first real
    // argument would be lost.
    storage_.emplace_back("jkspecies");
    for (const std::string_view argument : arguments) storage_.emplace_back(argument);
    // The pointers are taken in a second pass, when all strings are in place: a growing vector
    // moves its strings, and a short string's characters move with it.
    for (std::string& argument : storage_) argv_.push_back(argument.data());
    // An argv ends with a null pointer, which is not counted in argc.
    argv_.push_back(nullptr);
  }

  // Fills the options as it goes and throws a UsageError at the first argument it cannot take, so
  // after a throw they may be partly set and should not be used.
  Request parse(RunOptions& options) {
    const int argc = static_cast<int>(storage_.size());
    optind = 0;  // glibc: start a fresh scan
    opterr = 0;  // the messages are this program's own
    Request request = Request::kRun;
    for (;;) {
      // getopt_long sets this for a long option only; -1 afterwards means a short one.
      int index = -1;
      const int code = getopt_long(argc, argv_.data(), kShortOptions, kLongOptions, &index);
      // By default the GNU scan moves the operands behind the options, so at this point optind is
      // the first FILE, even where files and options were mixed. A "--" ends the options early.
      if (code == -1) break;
      // Errors must be dealt with before apply, which knows only the codes of real options.
      if (code == '?' || code == ':') failOption(code);
      // A short option has no name to spell in full.
      if (index >= 0) requireFullName(writtenOption(kLongOptions[index]), kLongOptions[index]);
      apply(code, options, request);
    }
    takeFiles(options, argc);
    return request;
  }

 private:
  // The argument that held the option just read: the one before its value
  // when the value came separately.
  std::string_view writtenOption(const option& known) const {
    // The pointers are compared, not the texts. For "--level 0.9" optarg is the last argument
    // read, so the name stands two before optind. For "--level=0.9" optarg points into the middle
    // of that argument, and the name stands one before.
    const bool separateValue = known.has_arg == required_argument && optarg != nullptr &&
                               optarg == argv_[static_cast<std::size_t>(optind - 1)];
    return argv_[static_cast<std::size_t>(optind - (separateValue ? 2 : 1))];
  }

  // getopt_long's '?' (not known, or a value where none belongs) or ':' (no
  // value where one is needed), said in this program's words.
  [[noreturn]] void failOption(int code) const {
    // For a long option it knows, getopt_long leaves the option's code in optopt, which is what
    // tells these cases from a short option's character.
    if (optopt >= kFormat && optopt <= kLastLongOption) {
      const option& known = kLongOptions[optopt - kFormat];
      const std::string_view written = argv_[static_cast<std::size_t>(optind - 1)];
      // An abbreviation is refused as unrecognized before anything is said about its value, so the
      // message never confirms a shortened name.
      requireFullName(written, known);
      if (code == ':') failUsage("option " + quoted(written) + " needs a value");
      // Reached for a flag given a value: "--orders=yes" is reported as "--orders" taking none,
      // with the value cut off.
      failUsage("option " + quoted(written.substr(0, written.find('='))) + " takes no value");
    }
    // The option is rebuilt from its character because short options can be run together: in "-hx"
    // only "-x" is unknown, and the argument as a whole would mislead.
    if (optopt != 0) {
      const std::string written{'-', static_cast<char>(optopt)};
      if (code == ':') failUsage("option " + quoted(written) + " needs a value");
      failUsage("unrecognized option " + quoted(written));
    }
    // An unknown long option leaves optopt at 0 and has already been stepped over, so it is the
    // argument just before optind.
    failUsage("unrecognized option " + quoted(argv_[static_cast<std::size_t>(optind - 1)]));
  }

  // A repeated option replaces its earlier value, except --drop, which adds to the list, and help
  // and version, where the first one given counts.
  static void apply(int code, RunOptions& options, Request& request) {
    // optarg is null for an option without a value; the empty text stands in for it, and the cases
    // of such options do not read it.
    const std::string_view value = optarg != nullptr ? optarg : "";
    switch (code) {
      case kFormat:
        options.format = parseFormat(value);
        break;
      case kOrders:
        options.orders = true;
        break;
      case kInput:
        options.input = parseInput(value);
        break;
      case kGroup:
        options.groupColumn = std::string(value);
        break;
      case kId:
        options.idColumn = std::string(value);
        break;
      case kDrop:
        // The value is stored as written, commas included; it is not split into columns here.
        options.dropColumns.emplace_back(value);
        break;
      case kDelimiter:
        options.delimiter = parseDelimiter(value);
        break;
      case kTranspose:
        options.transposed = true;
        break;
      case kLevel:
        options.level = parseLevel("level", value);
        // Remembered apart from the level itself, since giving the default value, --level=0.95, is
        // still a request that the text report show the interval.
        options.levelGiven = true;
        break;
      case kAlpha:
        options.alpha = parseLevel("alpha", value);
        break;
      case kCoefficients:
        options.coefficients = parseCoefficients(value);
        break;
      case kSamples:
        options.samples = parseSamples(value);
        break;
      case kSample:
        options.sampleColumn = std::string(value);
        break;
      case kSpecies:
        options.speciesColumn = std::string(value);
        break;
      case kCount:
        options.countColumn = std::string(value);
        break;
      case kOutput:
      // The short option arrives as its own character, not as kOutput, so both labels are needed;
      // -h and -V below work the same way.
      case 'o':
        options.output = std::string(value);
        break;
      case kHelpOption:
      case 'h':
        // Only a plain run is replaced, so "-V -h" shows the version. The scan goes on regardless,
        // and a bad option later in the line still fails.
        if (request == Request::kRun) request = Request::kShowHelp;
        break;
      case kVersionOption:
      case 'V':
        if (request == Request::kRun) request = Request::kShowVersion;
        break;
      default:
        // A row added to kLongOptions without a case in this switch ends up here.
        failUsage("unrecognized option");
    }
  }

  // Relies on the scan being finished, since optind marks the first operand only then. A "-" is
  // passed on as it is, in its place among the files.
  void takeFiles(RunOptions& options, int argc) const {
    for (int at = optind; at < argc; ++at) {
      options.files.emplace_back(argv_[static_cast<std::size_t>(at)]);
    }
  }

  std::vector<std::string> storage_;
  std::vector<char*> argv_;
};

// The finite form needs a number of samples: an incidence table's, or the
// counts' --samples. Abundance has none, and --samples is the finite form.
void checkCoefficients(const RunOptions& options) {
  // Tested first, so that in the checks below a number of samples implies typed counts.
  if (options.samples && options.input != InputKind::kCounts) {
    failUsage(
        "--samples needs --input=counts: an incidence table gives each data set its own "
        "number of samples, and abundance data takes the limit form");
  }
  if (options.coefficients == CoefficientForm::kLimit && options.samples) {
    failUsage("--samples gives the finite form: it cannot go with --coefficients=limit");
  }
  // Refused rather than overridden, so that a user who asks for the finite form is not given limit
  // estimates unawares.
  if (options.coefficients == CoefficientForm::kFinite && options.input == InputKind::kAbundance) {
    failUsage(
        "--coefficients=finite needs a number of samples: abundance data has none, and takes "
        "the limit form");
  }
  // An incidence table passes here without --samples, because its number of samples comes from the
  // table.
  if (options.coefficients == CoefficientForm::kFinite && options.input == InputKind::kCounts &&
      !options.samples) {
    failUsage("--coefficients=finite needs the number of samples behind the counts: --samples=K");
  }
}

// A long table names its sample and species columns, and has no id column,
// no columns to drop (every column but those named is left aside) and
// nothing to transpose.
void checkLongTable(const RunOptions& options) {
  const bool longTable = options.sampleColumn.has_value();
  // True when just one of the two is given; after this, longTable stands for both columns.
  if (longTable != options.speciesColumn.has_value()) {
    failUsage(longTable ? "--sample needs --species: a long table names both columns"
                        : "--species needs --sample: a long table names both columns");
  }
  // The count column alone does not make a long table, so it needs the pair that does.
  if (options.countColumn && !longTable) {
    failUsage("--count needs --sample and --species: it names a long table's column");
  }
  if (!longTable) return;
  // The first of these that was given is the one reported, in this order and not that of the
  // command line. --group and --delimiter are missing from the list because they can go with a
  // long table.
  for (const auto& [given, name] : {std::pair{options.idColumn.has_value(), "--id"},
                                    std::pair{!options.dropColumns.empty(), "--drop"},
                                    std::pair{options.transposed, "--transpose"}}) {
    if (given) {
      failUsage(std::string(name) +
                " cannot go with --sample: a long table's rows are named by its sample and "
                "species columns, and its other columns are left aside");
    }
  }
}

// Options that mean something only together with others.
void checkCombinations(const RunOptions& options) {
  const bool delimited =
      options.format == OutputFormat::kCsv || options.format == OutputFormat::kTsv;
  // JSON is refused here along with text, since only the delimited formats have rows to split by
  // order.
  if (options.orders && !delimited) failUsage("--orders needs --format=csv or --format=tsv");
  const bool table = options.input != InputKind::kCounts;
  // This comes before the long table's own rules, so "--sample=plot" with typed counts is told
  // that it needs a table, not that --species is missing.
  for (const auto& [given, name] : {std::pair{options.groupColumn.has_value(), "--group"},
                                    std::pair{options.idColumn.has_value(), "--id"},
                                    std::pair{!options.dropColumns.empty(), "--drop"},
                                    std::pair{options.delimiter.has_value(), "--delimiter"},
                                    std::pair{options.transposed, "--transpose"},
                                    std::pair{options.sampleColumn.has_value(), "--sample"},
                                    std::pair{options.speciesColumn.has_value(), "--species"},
                                    std::pair{options.countColumn.has_value(), "--count"}}) {
    if (given && !table) {
      failUsage(std::string(name) + " needs --input=incidence or --input=abundance");
    }
  }
  checkLongTable(options);
  checkCoefficients(options);
}

}  // namespace

// Returned as a string rather than kept as a constant like the help, because the version number is
// joined in.
std::string versionText() {
  return "jkspecies " + std::string(kVersion) +
         "\n"
         "Copyright (C) 2026 The jkspecies authors.\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

// Returns nothing when the run should go ahead with the options; any value is the exit status to
// end with: 0 after help or the version, 1 when that text could not be written, kUsageStatus for a
// refused command line.
std::optional<int> handleCommandLine(std::span<const std::string_view> arguments,
                                     RunOptions& options, ByteSink& output, ByteSink& errors) {
  Request request = Request::kRun;
  try {
    request = Parser(arguments).parse(options);
    // Help and version skip these checks: "--orders --help" shows the help, although --orders
    // alone would be refused.
    if (request == Request::kRun) checkCombinations(options);
  } catch (const UsageError& error) {
    writeQuietly(errors, "jkspecies: " + std::string(error.what()) + "\n" + std::string(kUsage));
    return kUsageStatus;
  }
  // A normal run leaves here with nothing written to either stream.
  if (request == Request::kRun) return std::nullopt;
  try {
    if (request == Request::kShowHelp) {
      output.write(kHelp);
    } else {
      output.write(versionText());
    }
  } catch (const OutputError& failure) {
    // Help that cannot be written, to a full disk for instance, ends with status 1 and a
    // diagnostic, so that a script does not take cut-off text for success.
    writeDiagnostic(errors, outputFailure(failure));
    return 1;
  }
  return 0;
}

}  // namespace jkspecies
