// The documentation against the program: every session shown in README.md is
// what the real binary prints for its examples/ input, the README's lists of
// columns are those of the table of result fields, every diagnostic tag
// the sources can raise is explained in README.md and in the man page, and
// each example of when a tag happens, as the README's table gives it, makes
// the program raise that tag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "jkspecies/result_fields.h"
#include "support/file_text.h"
#include "support/program_runner.h"

namespace jkspecies {
namespace {

using namespace testing_support;

const std::filesystem::path kSource = JKSPECIES_SOURCE_DIR;

// A session in README.md:
//   <!-- session: examples/NAME.txt -->
//   ```console
//   $ ./build/release/jkspecies [OPTION]... < examples/NAME.txt
//   ...the output, one line per line...
//   ```
struct Session {
  std::string input;    // the examples/ file named by the marker
  std::string command;  // the "$ ..." line
  std::string output;   // the lines after it, each ending in a line feed
};

const std::string kCommand = "$ ./build/release/jkspecies ";

// The options of a session's command, between the program and "< FILE".
std::vector<std::string> optionsOf(const Session& session) {
  std::vector<std::string> options;
  std::string words = session.command.substr(kCommand.size());
  words = words.substr(0, words.find("< "));
  std::size_t start = 0;
  while (start < words.size()) {
    const std::size_t end = words.find(' ', start);
    options.push_back(words.substr(start, end - start));
    start = end == std::string::npos ? words.size() : end + 1;
  }
  return options;
}

std::vector<Session> readmeSessions() {
  const std::string readme = readFile(kSource / "README.md");
  const std::string marker = "<!-- session: ";
  std::vector<Session> sessions;
  for (std::size_t at = readme.find(marker); at != std::string::npos;
       at = readme.find(marker, at + 1)) {
    Session session;
    const std::size_t nameEnd = readme.find(" -->\n", at);
    if (nameEnd == std::string::npos) throw std::runtime_error("unclosed session marker");
    session.input = readme.substr(at + marker.size(), nameEnd - at - marker.size());
    const std::size_t fence = nameEnd + 5;
    if (readme.compare(fence, 3, "```") != 0)
      throw std::runtime_error("no code block after marker");
    const std::size_t commandStart = readme.find('\n', fence) + 1;
    const std::size_t commandEnd = readme.find('\n', commandStart);
    session.command = readme.substr(commandStart, commandEnd - commandStart);
    const std::size_t close = readme.find("\n```\n", commandEnd);
    if (close == std::string::npos) throw std::runtime_error("unclosed code block");
    session.output = readme.substr(commandEnd + 1, close + 1 - (commandEnd + 1));
    sessions.push_back(session);
  }
  return sessions;
}

// Markdown cannot show the CR of CR LF; nothing else is dropped.
std::string withoutCarriageReturns(const std::string& output) {
  std::string lines;
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n') continue;
    lines += output[i];
  }
  return lines;
}

TEST(ReadmeTest, ShowsTheseExamples) {
  std::set<std::string> inputs;
  for (const Session& session : readmeSessions()) inputs.insert(session.input);
  EXPECT_EQ(inputs, (std::set<std::string>{"examples/worked_examples.txt", "examples/typo.txt",
                                           "examples/batch.txt", "examples/beetles.csv"}));
}

TEST(ReadmeTest, EverySessionIsWhatTheProgramPrints) {
  const std::vector<Session> sessions = readmeSessions();
  ASSERT_FALSE(sessions.empty());
  for (const Session& session : sessions) {
    SCOPED_TRACE(session.input);
    EXPECT_TRUE(session.command.starts_with(kCommand));
    EXPECT_TRUE(session.command.ends_with("< " + session.input));
    const ProgramRun run =
        runProgram(JKSPECIES_BINARY, readFile(kSource / session.input), optionsOf(session));
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(session.output, withoutCarriageReturns(run.output));
  }
}

// The names in backquotes of the first cell of each row of the Markdown
// table that follows `heading` in `text`.
std::vector<std::string> namesInTableAfter(const std::string& text, const std::string& heading) {
  std::size_t at = text.find(heading);
  if (at == std::string::npos) throw std::runtime_error("no " + heading);
  at = text.find("\n|", at);
  std::vector<std::string> names;
  // The heading row and the rule below it, then the rows, to a line that is
  // no row.
  for (int row = 0; at != std::string::npos && text.compare(at + 1, 1, "|") == 0; ++row) {
    const std::size_t end = text.find('\n', at + 1);
    const std::string line = text.substr(at + 1, end - at - 1);
    at = end;
    if (row < 2) continue;
    const std::string first = line.substr(1, line.find('|', 1) - 1);
    for (std::size_t open = first.find('`'); open != std::string::npos;
         open = first.find('`', open + 1)) {
      const std::size_t close = first.find('`', open + 1);
      names.push_back(first.substr(open + 1, close - open - 1));
      open = close;
    }
  }
  return names;
}

template <typename Columns>
std::vector<std::string> namesOf(const Columns& columns) {
  std::vector<std::string> names;
  for (const auto& column : columns) names.emplace_back(column.name);
  return names;
}

TEST(ReadmeTest, ListsTheColumnsOfTheTableOfResultFields) {
  const std::string readme = readFile(kSource / "README.md");
  EXPECT_EQ(namesInTableAfter(readme, "One header line, then one row per data set:"),
            namesOf(kSummaryColumns));
  std::string orders;
  for (const std::string& name : namesOf(kOrderColumns)) {
    orders += (orders.empty() ? "" : ",") + name;
  }
  std::string flowing = readme;  // its lines as one text, as Markdown reads them
  std::replace(flowing.begin(), flowing.end(), '\n', ' ');
  EXPECT_NE(flowing.find("one row per order instead, the report's table in full precision: `" +
                         orders + "`"),
            std::string::npos)
      << orders;
}

// What a citation takes from CITATION.cff is this version's: its number, and
// the maintainers' address the packages give.
TEST(CitationTest, NamesThisVersion) {
  const std::string citation = readFile(kSource / "CITATION.cff");
  EXPECT_NE(citation.find("\nversion: " JKSPECIES_PROJECT_VERSION "\n"), std::string::npos);
  const std::string cmake = readFile(kSource / "CMakeLists.txt");
  const std::size_t at = citation.find("email: ");
  ASSERT_NE(at, std::string::npos);
  const std::string email = citation.substr(at + 7, citation.find('\n', at) - at - 7);
  EXPECT_NE(cmake.find("<" + email + ">"), std::string::npos) << email;
}

// The titles of CITATION.cff's references, a folded title (">-") joined
// into one line as YAML reads it.
std::vector<std::string> referenceTitles(const std::string& citation) {
  std::vector<std::string> titles;
  const std::string key = "\n    title: ";
  for (std::size_t at = citation.find(key); at != std::string::npos;
       at = citation.find(key, at + 1)) {
    const std::size_t start = at + key.size();
    std::size_t end = citation.find('\n', start);
    std::string title = citation.substr(start, end - start);
    if (title == ">-") {
      title.clear();
      while (citation.compare(end, 7, "\n      ") == 0) {
        const std::size_t next = citation.find('\n', end + 1);
        if (!title.empty()) title += ' ';
        title += citation.substr(end + 7, next - end - 7);
        end = next;
      }
    }
    titles.push_back(title);
  }
  return titles;
}

// R's citation() gives the papers CITATION.cff names, each of them.
TEST(CitationTest, TheRPackageCitesTheSamePapers) {
  const std::vector<std::string> titles = referenceTitles(readFile(kSource / "CITATION.cff"));
  ASSERT_EQ(titles.size(), 6u);
  const std::string rCitation = readFile(kSource / "r/inst/CITATION");
  for (const std::string& title : titles) {
    EXPECT_NE(rCitation.find("title = \"" + title + "\""), std::string::npos) << title;
  }
  const std::size_t articles = [&] {
    std::size_t count = 0;
    for (std::size_t at = rCitation.find("bibtype = \"Article\""); at != std::string::npos;
         at = rCitation.find("bibtype = \"Article\"", at + 1)) {
      ++count;
    }
    return count;
  }();
  EXPECT_EQ(articles, titles.size());
}

// The README's C++ example is the program the install test builds against the
// installed library (tests/consumer/print_estimate.cpp), line for line.
TEST(ReadmeTest, TheCppExampleIsTheOneTheInstallTestBuilds) {
  const std::string readme = readFile(kSource / "README.md");
  const std::size_t section = readme.find("\n## From C++\n");
  ASSERT_NE(section, std::string::npos);
  const std::size_t start = readme.find("```cpp\n", section);
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = readme.find("\n```\n", start);
  const std::string example = readme.substr(start + 7, end + 1 - (start + 7));
  const std::string program = readFile(kSource / "tests/consumer/print_estimate.cpp");
  std::string programLines;  // without its comments and empty lines
  std::size_t at = 0;
  while (at < program.size()) {
    const std::size_t lineEnd = program.find('\n', at);
    const std::string line = program.substr(at, lineEnd - at);
    if (!line.empty() && !line.starts_with("//")) programLines += line + "\n";
    at = lineEnd + 1;
  }
  EXPECT_EQ(example, programLines);
}

// A tag is two capital letters, a hyphen and two digits: "IO-07".
bool isTagAt(const std::string& text, std::size_t at) {
  const auto upper = [&](std::size_t i) { return text[at + i] >= 'A' && text[at + i] <= 'Z'; };
  const auto digit = [&](std::size_t i) { return text[at + i] >= '0' && text[at + i] <= '9'; };
  return at + 5 <= text.size() && upper(0) && upper(1) && text[at + 2] == '-' && digit(3) &&
         digit(4);
}

// The tags the sources can raise: every FatalDiagnostic("XX-NN" and every
// return "XX-NN" (the computation's statuses; blanks and line ends may stand
// before the quote) and any "*ERR* XX-NN" written directly. A plain scan:
// <regex> draws false warnings from g++ 12 under the sanitizers.
std::set<std::string> tagsInText(const std::string& text) {
  std::set<std::string> tags;
  const auto addTagAt = [&](std::size_t at) {
    if (isTagAt(text, at)) tags.insert(text.substr(at, 5));
  };
  for (const std::string call : {"FatalDiagnostic(", "return "}) {
    for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
      std::size_t quote = at + call.size();
      while (quote < text.size() && std::isspace(static_cast<unsigned char>(text[quote]))) {
        ++quote;
      }
      if (quote < text.size() && text[quote] == '"') addTagAt(quote + 1);
    }
  }
  const std::string written = "*ERR* ";
  for (std::size_t at = text.find(written); at != std::string::npos;
       at = text.find(written, at + 1)) {
    addTagAt(at + written.size());
  }
  return tags;
}

std::set<std::string> tagsInSources() {
  std::set<std::string> tags;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kSource / "src")) {
    if (!entry.is_regular_file()) continue;
    tags.merge(tagsInText(readFile(entry.path())));
  }
  return tags;
}

TEST(DiagnosticTagsTest, TheScanFindsTagsWhereTheyAreRaised) {
  struct ScanCase {
    std::string text;
    std::set<std::string> tags;
  };
  const ScanCase cases[] = {
      {R"(throw FatalDiagnostic("IO-07", "x");)", {"IO-07"}},
      {"throw FatalDiagnostic(\n      \"KO-01\", x);", {"KO-01"}},
      {R"(case FailureKind::kNegativeRoot: return "LI-03";)", {"LI-03"}},
      {R"(return "ok";)", {}},
      {R"(write("*ERR* IO-09 cannot write");)", {"IO-09"}},
      {R"(FatalDiagnostic(std::string_view tag, std::string sentence);)", {}},
      {R"("*ERR* TAG ...")", {}},
      {R"(FatalDiagnostic("io-07"); FatalDiagnostic("IO-7"); FatalDiagnostic("IO_07");)", {}},
      {R"(FatalDiagnostic("IO-0)", {}},
      {R"(*ERR* DS-01 and FatalDiagnostic("LI-03"))", {"DS-01", "LI-03"}},
  };
  for (const ScanCase& c : cases) EXPECT_EQ(tagsInText(c.text), c.tags) << c.text;
}

TEST(DiagnosticTagsTest, TheSourcesRaiseTheKnownTags) {
  // Guards the scan itself: if it found nothing, the checks below would pass.
  EXPECT_EQ(tagsInSources(), (std::set<std::string>{"DS-01", "DS-02", "DS-03", "DS-04", "IO-07",
                                                    "IO-09", "IO-11", "IO-12", "IO-38", "KO-01",
                                                    "KO-02", "LI-03", "TB-01", "TB-02", "TB-03"}));
}

struct DocumentCase {
  std::string name;
  std::filesystem::path file;
  std::string entryBefore;  // what precedes each tag where it is explained
};

void PrintTo(const DocumentCase& c, std::ostream* out) { *out << c.name; }

class DiagnosticTagsDocumentedTest : public testing::TestWithParam<DocumentCase> {};

TEST_P(DiagnosticTagsDocumentedTest, ExplainsEveryTag) {
  const DocumentCase& c = GetParam();
  const std::string text = readFile(kSource / c.file);
  for (const std::string& tag : tagsInSources()) {
    std::string spelled = tag;
    // roff wants \- for a hyphen that must print as one.
    if (c.name == "ManPage") spelled.replace(2, 1, "\\-");
    EXPECT_NE(text.find(c.entryBefore + spelled), std::string::npos) << tag;
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, DiagnosticTagsDocumentedTest,
                         testing::Values(DocumentCase{"Readme", "README.md", "| `"},
                                         DocumentCase{"ManPage", "man/jkspecies.1.in",
                                                      ".TP\n.B "}));

// The row of the README's diagnostics table that explains `tag`.
std::string readmeRowOf(const std::string& tag) {
  const std::string readme = readFile(kSource / "README.md");
  const std::size_t start = readme.find("\n| `" + tag + "` |");
  if (start == std::string::npos) return "";
  return readme.substr(start + 1, readme.find('\n', start + 1) - start - 1);
}

// The data sets a row gives as `S = 7, t = 3, f = 7 0 0`, as dialogue answers.
std::vector<std::string> dataSetExamplesIn(const std::string& row) {
  std::vector<std::string> answers;
  const std::string opening = "`S = ";
  for (std::size_t at = row.find(opening); at != std::string::npos;
       at = row.find(opening, at + 1)) {
    const std::size_t end = row.find('`', at + 1);
    const std::string example = row.substr(at + 1, end - at - 1);  // S = .., t = .., f = ..
    const std::size_t t = example.find(", t = ");
    const std::size_t f = example.find(", f = ");
    if (t == std::string::npos || f == std::string::npos) continue;
    answers.push_back("T\n" + example.substr(4, t - 4) + " " + example.substr(t + 6, f - t - 6) +
                      "\n" + example.substr(f + 6) + "\n");
  }
  return answers;
}

std::string firstTagIn(const ProgramRun& run) {
  const std::string both = run.output + run.errors;
  const std::size_t at = both.find("*ERR* ");
  return at == std::string::npos ? "" : both.substr(at + 6, 5);
}

TEST(DiagnosticExamplesTest, EveryDataSetInTheTableRaisesItsTag) {
  std::size_t examples = 0;
  for (const std::string& tag : tagsInSources()) {
    for (const std::string& answers : dataSetExamplesIn(readmeRowOf(tag))) {
      SCOPED_TRACE(tag + " for " + testing::PrintToString(answers));
      ++examples;
      const ProgramRun run = runProgram(JKSPECIES_BINARY, answers);
      EXPECT_EQ(firstTagIn(run), tag);
      EXPECT_EQ(run.status, 1);
    }
  }
  EXPECT_EQ(examples, 7u);  // the scan itself works
}

// Each tag with a case of its own, where the README says it happens; and what
// the README says does not raise one.
struct TagCase {
  std::string tag;  // empty: the run ends normally
  std::string readmeText;
  std::vector<std::string> arguments;
  std::string input;
};

void PrintTo(const TagCase& c, std::ostream* out) { *out << c.tag << " " << c.readmeText; }

class DiagnosticCaseTest : public testing::TestWithParam<TagCase> {};

TEST_P(DiagnosticCaseTest, HappensWhereTheReadmeSays) {
  const TagCase& c = GetParam();
  const std::string row = readmeRowOf(c.tag.empty() ? "KO-01" : c.tag);
  EXPECT_NE(row.find(c.readmeText), std::string::npos) << row;
  const ProgramRun run = runProgram(JKSPECIES_BINARY, c.input, c.arguments);
  EXPECT_EQ(firstTagIn(run), c.tag) << run.output << run.errors;
  EXPECT_EQ(run.status, c.tag.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, DiagnosticCaseTest,
    testing::Values(
        TagCase{"IO-07", "`1.5.2`", {}, "T\n1.5.2 5\n"}, TagCase{"IO-07", "`0*5`", {}, "T\n0*5\n"},
        TagCase{"IO-09", "a data set cut short", {}, "T\n30 5\n1 2\n"},
        TagCase{"IO-11", "`(1,2)`", {}, "T\n30 5\n(1,2)\n"},
        TagCase{"IO-11", "`.FALSE.`", {}, "T\n30 5\n.FALSE.\n"},
        TagCase{"IO-38", "`1E400`", {}, "T\n1E400 5\n"},
        TagCase{"KO-02", "S = 0 and f_1 = 1E-308", {"--level=0.95"}, "T\n0 1\n1E-308\n"},
        TagCase{"DS-01", "`30 51`", {}, "T\n30 51\n"},
        TagCase{
            "DS-04", "`--samples=6` with f_7 = 2", {"--samples=6"}, "T\n31 7\n20 5 0 0 0 0 2\n"},

        TagCase{"TB-01", "`NA`", {"--input=abundance"}, "site,a\nA,NA\n"},
        TagCase{"TB-02",
                "more or fewer cells than the header",
                {"--input=abundance"},
                "site,a\nA,1,2\n"},
        TagCase{"TB-03",
                "ends before the table does",
                {"--input=abundance"},
                "{\"format\": \"Biological Observation Matrix 1.0.0\", \"shape\": [2, "},
        TagCase{
            "", "S = 0 with all frequencies 0 prints a table of zeros", {}, "T\n0 3\n0 0 0\n"}));

TEST(DiagnosticCaseTest, SBelowTheSumCanRunCleanly) {
  EXPECT_NE(readmeRowOf("LI-03").find("(S = 10 with f = 20 5 3 2 1 runs cleanly)"),
            std::string::npos);
  const ProgramRun run = runProgram(JKSPECIES_BINARY, "T\n10 5\n20 5 3 2 1\n");
  EXPECT_EQ(firstTagIn(run), "");
  EXPECT_EQ(run.status, 0);
}

TEST(DiagnosticTagsTest, EveryTagHasAnExample) {
  std::set<std::string> withExamples;
  for (const std::string& tag : tagsInSources()) {
    if (!dataSetExamplesIn(readmeRowOf(tag)).empty()) withExamples.insert(tag);
  }
  for (const std::string tag :
       {"IO-07", "IO-09", "IO-11", "IO-38", "DS-01", "DS-04", "TB-01", "TB-02", "TB-03"}) {
    withExamples.insert(tag);  // cases of their own above
  }
  // The program cannot raise these; the library's tests give each its case
  // (tests/estimation/estimator_test.cpp).
  for (const std::string tag : {"DS-02", "DS-03"}) withExamples.insert(tag);
  // Raised under a memory limit (tests/hostile_input_test.cpp).
  withExamples.insert("IO-12");
  EXPECT_EQ(withExamples, tagsInSources());
}

}  // namespace
}  // namespace jkspecies
