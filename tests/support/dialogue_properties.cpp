/*
 * Checks the form of one finished run's output and its exit status, not the figures in it.
 * checkDialogue cuts the output into lines, and DialogueChecker walks them with one cursor that
 * moves on only when a line is accepted. The result is empty for a well-formed run, otherwise a
 * description of the first fault. The lines are views into the caller's output, which has to
 * outlive the check.
 */
#include "support/dialogue_properties.h"

#include <vector>

namespace jkspecies::testing_support {

namespace {

constexpr std::string_view kCountsPrompt = "INPUT TOTAL SPECIES, NUMBER OF FREQUENCIES:";
constexpr std::string_view kFrequenciesPrompt = "INPUT FREQUENCIES:";
// Its 44 characters are also the width by which check() recognises a table row.
constexpr std::string_view kHeading = "    K  N(JK)    SE(N(JK))     T(K)      P(K)";
constexpr std::string_view kInterpolatedLabel = " INTERPOLATED N              = ";
constexpr std::string_view kStandardErrorLabel = " STD ERROR OF INTERPOLATED N = ";
constexpr std::size_t kMaxRows = 50;

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Walks the lines of one run in the order the dialogue writes them.
class DialogueChecker {
 public:
  DialogueChecker(std::vector<std::string_view> lines, int status)
      : lines_(std::move(lines)), status_(status) {}

  std::string check() {
    for (;;) {
      if (!expect(" ") || !expect("TITLE:")) return failure_;
      // The input may end only at this prompt, and then the status has to be 0.
      if (atEnd()) return status_ == 0 ? "" : "a normal end with status " + std::to_string(status_);
      if (!expect(kCountsPrompt)) return failure_;
      // endsHere() returns true for a proper end and for a faulty one; failure_, empty or not,
      // tells them apart.
      if (endsHere()) return failure_;
      if (!expect(kFrequenciesPrompt)) return failure_;
      if (endsHere()) return failure_;
      if (!expect("") || !expectTitleLine() || !expect("") || !expect(kHeading)) return failure_;
      if (endsHere()) return failure_;
      // Rows go on while the width matches; the blank line (1 character) or a result line (43)
      // ends them, and a table may have no rows. endsHere() runs before each width test, so a
      // diagnostic that happens to be 44 wide is not taken for a row.
      for (std::size_t k = 1; !atEnd() && lines_[next_].size() == kHeading.size(); ++k) {
        if (!expectRow(k)) return failure_;
        if (endsHere()) return failure_;
      }
      if (!expect(" ") || !expectResult(kInterpolatedLabel) || !expectResult(kStandardErrorLabel)) {
        return failure_;
      }
    }
  }

 private:
  bool atEnd() const { return next_ == lines_.size(); }

  bool fail(const std::string& what) {
    // The cursor still stands on the offending line, hence the plus one for a count from 1.
    failure_ = what + " at output line " + std::to_string(next_ + 1);
    return false;
  }

  bool expect(std::string_view wanted) {
    if (atEnd()) return fail("the output ends where \"" + std::string(wanted) + "\" is due");
    if (lines_[next_] == wanted) {
      ++next_;
      return true;
    }
    if (isDiagnosticLine(lines_[next_])) return fail("a diagnostic where none may stand");
    std::string what = "line \"";
    what.append(lines_[next_]).append("\" where \"").append(wanted).append("\" is due");
    return fail(what);
  }

  // A diagnostic may end the run here: it must be the last line, status 1.
  // Sets the failure (possibly empty: a proper end) and returns true when the
  // run ends at this point.
  bool endsHere() {
    // At the end of the output this returns false, so that the next expect() names the line that
    // is missing.
    if (atEnd() || !lines_[next_].starts_with("*ERR*")) return false;
    if (!isDiagnosticLine(lines_[next_])) {
      fail("a malformed diagnostic");
    } else if (next_ + 1 != lines_.size()) {
      fail("lines after a diagnostic");
    } else if (status_ != 1) {
      fail("a diagnostic with status " + std::to_string(status_));
    } else {
      failure_.clear();
    }
    return true;
  }

  bool expectTitleLine() {
    if (atEnd()) return fail("the output ends where the title line is due");
    const std::string_view line = lines_[next_];
    // One blank and a title field of 80 characters, the longest title the help text allows.
    if (line.size() != 81 || line[0] != ' ') return fail("a title line that is not 81 characters");
    ++next_;
    return true;
  }

  bool expectRow(std::size_t k) {
    const std::string_view line = lines_[next_];
    if (k > kMaxRows) return fail("more than 50 rows");
    const std::string digits = std::to_string(k);
    // Right-aligned in four places: 7 gives "   7" and 50 gives "  50". The limit checked above
    // keeps the subtraction from wrapping.
    const std::string order = std::string(4 - digits.size(), ' ') + digits;
    if (line[0] != ' ' || line.substr(1, 4) != order)
      return fail("a row that is not order " + order);
    ++next_;
    return true;
  }

  bool expectResult(std::string_view label) {
    if (atEnd()) return fail("the output ends where a result line is due");
    const std::string_view line = lines_[next_];
    // The standard error label takes 31 of the 43 characters, which leaves 12 for the value.
    if (line.size() != 43 || !line.starts_with(label)) return fail("a malformed result line");
    ++next_;
    return true;
  }

  std::vector<std::string_view> lines_;
  int status_;
  std::size_t next_ = 0;
  std::string failure_;
};

}  // namespace

bool isDiagnosticLine(std::string_view line) {
  // "*ERR* AB-12 " is 12 characters, so at least two of the sentence must follow. Testing the
  // length first keeps the indexes below in range.
  if (line.size() < 14 || !line.starts_with("*ERR* ")) return false;
  if (!isUpper(line[6]) || !isUpper(line[7]) || line[8] != '-' || !isDigit(line[9]) ||
      !isDigit(line[10]) || line[11] != ' ') {
    return false;
  }
  for (const char c : line) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where
    // it is unsigned, they fail the second.
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

std::string checkDialogue(std::string_view output, int status) {
  std::vector<std::string_view> lines;
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    if (end == std::string_view::npos) return "the output ends inside a line";
    // The test for 0 comes first, since end - 1 would wrap on an empty line.
    if (end == 0 || output[end - 1] != '\r') {
      return "a line feed without a carriage return at output line " +
             std::to_string(lines.size() + 1);
    }
    lines.push_back(output.substr(0, end - 1));
    output.remove_prefix(end + 1);
  }
  // Empty output gives no lines and fails at the first expected one.
  return DialogueChecker(std::move(lines), status).check();
}

}  // namespace jkspecies::testing_support
