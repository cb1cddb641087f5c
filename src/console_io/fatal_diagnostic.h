// The failure that ends a run. Whatever detects it throws a FatalDiagnostic;
// the data-set loop catches it at its top, writes its line after everything
// already written, and ends the run with a failure status.
//
// Input tags: "IO-07" unreadable value, "IO-09" end of input or system failure,
// "IO-11" a value of another kind where a number is wanted, "IO-38" a number
// out of range. Other tags belong to the code that raises them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace jkspecies {

class FatalDiagnostic : public std::exception {
 public:
  // `tag` is two capital letters, a hyphen and two digits; `sentence` names
  // the condition in words.
  FatalDiagnostic(std::string_view tag, std::string sentence);

  const std::string& tag() const { return tag_; }
  const std::string& sentence() const { return sentence_; }
  // The diagnostic line without its line end: "*ERR* <tag> <sentence>".
  std::string line() const;
  // The same diagnostic with `place` after its sentence, in parentheses: where
  // the condition was met, such as the data set.
  FatalDiagnostic naming(const std::string& place) const;
  const char* what() const noexcept override { return sentence_.c_str(); }

 private:
  std::string tag_;
  std::string sentence_;
};

class ByteSink;
class OutputError;

// The diagnostic for an output that cannot be written, wherever that happens:
// "IO-09 cannot write standard output: <cause>", or the output file named.
FatalDiagnostic outputFailure(const OutputError& failure);

// Writes the line of `diagnostic`, ended in a line feed as every line on the
// error stream is, to `errors` (the report's diagnostics on standard output
// end in CR LF like the rest of it). A failure there is not reported: nowhere
// is left to report to, and the exit status still tells.
void writeDiagnostic(ByteSink& errors, const FatalDiagnostic& diagnostic);

// The most bytes of the input that a diagnostic quotes.
inline constexpr std::size_t kQuotedLength = 20;

// `text` in double quotes, cut to its first `longest` bytes (then followed by
// "..."), with quotes, backslashes and every byte outside printable ASCII
// escaped, so that no control byte of the input ever reaches a terminal.
std::string quoteForDiagnostic(std::string_view text, std::size_t longest = kQuotedLength);
// The same, added to the end of `out`.
void appendQuotedForDiagnostic(std::string& out, std::string_view text,
                               std::size_t longest = kQuotedLength);

// " on input line N", the place where a diagnostic was met.
std::string onInputLine(std::int64_t lineNumber);

}  // namespace jkspecies
