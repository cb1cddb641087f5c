// The documentation against the program: every session shown in README.md is
// what the real binary prints for its examples/ input, and every diagnostic
// tag the sources can raise is explained in README.md and in the man page.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/program_runner.h"

namespace jkspecies {
namespace {

using namespace testing_support;

const std::filesystem::path kSource = JKSPECIES_SOURCE_DIR;

// A session in README.md:
//   <!-- session: examples/NAME.txt -->
//   ```console
//   $ ./build/release/jkspecies < examples/NAME.txt
//   ...the output, one line per line...
//   ```
struct Session {
  std::string input;    // the examples/ file named by the marker
  std::string command;  // the "$ ..." line
  std::string output;   // the lines after it, each ending in a line feed
};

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

TEST(ReadmeTest, ShowsTheWorkedExamplesAndTheTypo) {
  std::set<std::string> inputs;
  for (const Session& session : readmeSessions()) inputs.insert(session.input);
  EXPECT_EQ(inputs, (std::set<std::string>{"examples/worked_examples.txt", "examples/typo.txt"}));
}

TEST(ReadmeTest, EverySessionIsWhatTheProgramPrints) {
  const std::vector<Session> sessions = readmeSessions();
  ASSERT_FALSE(sessions.empty());
  for (const Session& session : sessions) {
    SCOPED_TRACE(session.input);
    EXPECT_EQ(session.command, "$ ./build/release/jkspecies < " + session.input);
    const ProgramRun run = runProgram(JKSPECIES_BINARY, readFile(kSource / session.input));
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(session.output, withoutCarriageReturns(run.output));
  }
}

// A tag is two capital letters, a hyphen and two digits: "IO-07".
bool isTagAt(const std::string& text, std::size_t at) {
  const auto upper = [&](std::size_t i) { return text[at + i] >= 'A' && text[at + i] <= 'Z'; };
  const auto digit = [&](std::size_t i) { return text[at + i] >= '0' && text[at + i] <= '9'; };
  return at + 5 <= text.size() && upper(0) && upper(1) && text[at + 2] == '-' && digit(3) &&
         digit(4);
}

// The tags the sources can raise: every FatalDiagnostic("XX-NN" and
// ComputationFailure("XX-NN" (blanks and line ends may stand before the quote)
// and any "*ERR* XX-NN" written directly. A plain scan: <regex> draws false warnings from
// g++ 12 under the sanitizers.
std::set<std::string> tagsInText(const std::string& text) {
  std::set<std::string> tags;
  const auto addTagAt = [&](std::size_t at) {
    if (isTagAt(text, at)) tags.insert(text.substr(at, 5));
  };
  for (const std::string call : {"FatalDiagnostic(", "ComputationFailure("}) {
    for (std::size_t at = text.find(call); at != std::string::npos;
         at = text.find(call, at + 1)) {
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
      {R"(throw ComputationFailure("LI-03", x);)", {"LI-03"}},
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
  EXPECT_EQ(tagsInSources(), (std::set<std::string>{"DS-01", "IO-07", "IO-09", "IO-11", "IO-38",
                                                    "KO-01", "KO-02", "LI-03", "TB-01", "TB-02"}));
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

}  // namespace
}  // namespace jkspecies
