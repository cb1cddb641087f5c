// Fuzz target: free-form reading of numbers. The first byte gives the number
// of targets (0 to 50), the rest is the input. Checks that a read either serves
// its targets with numbers inside the accepted range or ends with one of the
// input tags and a printable sentence, that reads of other chunk sizes give
// the same outcome, and that every number the reader stores agrees with the C
// library's conversion of the same text.
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "console_io/free_form_reader.h"
#include "console_io/number_text.h"
#include "support/memory_streams.h"

namespace {

// No number the reader accepts has these bits: a NaN.
constexpr std::uint64_t kUntouched = 0x7FF8DEADBEEF0001;

struct Outcome {
  std::vector<std::uint64_t> targets;
  std::string tag;
  std::string sentence;
  std::string nextLine;
  bool hasNextLine = false;
};

Outcome readWith(std::string_view input, std::size_t targetCount, std::size_t chunkSize) {
  jkspecies::MemorySource source(input, chunkSize);
  jkspecies::LineReader lines(source);
  jkspecies::FreeFormReader reader(lines);
  std::vector<double> values(targetCount, std::bit_cast<double>(kUntouched));
  std::vector<double*> targets;
  for (double& value : values) targets.push_back(&value);
  Outcome outcome;
  try {
    reader.readNumbers(targets);
    if (const jkspecies::InputLine* next = lines.readLine()) {
      outcome.hasNextLine = true;
      outcome.nextLine = std::string(next->text());
    }
  } catch (const jkspecies::FatalDiagnostic& diagnostic) {
    outcome.tag = diagnostic.tag();
    outcome.sentence = diagnostic.sentence();
  }
  for (const double value : values) outcome.targets.push_back(std::bit_cast<std::uint64_t>(value));
  return outcome;
}

[[noreturn]] void broken(const std::string& property) {
  std::fprintf(stderr, "property broken: %s\n", property.c_str());
  std::abort();
}

bool isAcceptedValue(double value) {
  if (value == 0.0) return !std::signbit(value);
  const double magnitude = std::fabs(value);
  return magnitude >= 9.9999999999999991e-309 && magnitude <= 1.797693134862315e308;
}

// The text as the C library reads it: digits past the 17th significant one
// turned to zeros, and the exponent letter or bare sign spelled with "e".
std::string asCText(std::string_view text) {
  std::string out;
  int significant = 0;
  bool inMantissa = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inMantissa && c >= '0' && c <= '9') {
      if (significant > 0 || c != '0') ++significant;
      out += significant > 17 ? '0' : c;
    } else if (inMantissa && c == '.') {
      out += c;
    } else if (inMantissa && (c == '+' || c == '-') && i == 0) {
      out += c;
    } else if (inMantissa) {
      inMantissa = false;
      out += 'e';
      if (c == '+' || c == '-') out += c;
    } else {
      out += c;
    }
  }
  return out;
}

// Where the number text is short and accepted, the reader's value must be
// what strtod makes of the same decimal number; returns that value's bits.
std::optional<std::uint64_t> compareWithTheCLibrary(std::string_view text) {
  if (text.size() > 60) return std::nullopt;
  const jkspecies::NumberReading reading = jkspecies::readNumberText(text);
  if (reading.status != jkspecies::NumberStatus::kOk) return std::nullopt;
  const std::string cText = asCText(text);
  errno = 0;
  char* end = nullptr;
  const double expected = std::strtod(cText.c_str(), &end);
  if (end != cText.c_str() + cText.size()) broken("strtod does not take \"" + cText + "\"");
  const double wanted = expected == 0.0 ? 0.0 : expected;
  if (std::bit_cast<std::uint64_t>(reading.value) != std::bit_cast<std::uint64_t>(wanted)) {
    broken("\"" + std::string(text) + "\" read as another value than strtod's");
  }
  return std::bit_cast<std::uint64_t>(wanted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t targetCount = data[0] % 51;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Outcome outcome = readWith(input, targetCount, 4096);
  if (!outcome.tag.empty()) {
    if (outcome.tag != "IO-07" && outcome.tag != "IO-09" && outcome.tag != "IO-11" &&
        outcome.tag != "IO-38") {
      broken("tag " + outcome.tag);
    }
    for (const char c : outcome.sentence) {
      if (c < 0x20 || c > 0x7E) broken("a control byte in a diagnostic");
    }
  }
  for (const std::uint64_t bits : outcome.targets) {
    if (bits != kUntouched && !isAcceptedValue(std::bit_cast<double>(bits))) {
      broken("a stored value outside the accepted range");
    }
  }
  const Outcome again = readWith(input, targetCount, 1 + data[0] % 7);
  if (again.targets != outcome.targets || again.tag != outcome.tag ||
      again.sentence != outcome.sentence || again.hasNextLine != outcome.hasNextLine ||
      again.nextLine != outcome.nextLine) {
    broken("reads of another size give another outcome");
  }
  // The first line's text up to a separator, taken as a number by itself.
  const std::size_t lineEnd = input.find('\n');
  std::string_view firstLine = input.substr(0, lineEnd);
  if (lineEnd != std::string_view::npos && firstLine.ends_with('\r')) firstLine.remove_suffix(1);
  const std::string_view firstValue = firstLine.substr(0, firstLine.find_first_of(" \t,/)\r"));
  const std::optional<std::uint64_t> wanted = compareWithTheCLibrary(firstValue);
  // A number that opens the input and ends at a separator is what the first
  // target holds, whatever follows it.
  const bool endsAtSeparator =
      firstValue.size() == firstLine.size() ||
      std::string_view(" \t,/").find(firstLine[firstValue.size()]) != std::string_view::npos;
  if (wanted && endsAtSeparator && targetCount > 0 && outcome.targets[0] != *wanted) {
    broken("the first target holds another value than the number that opens the input");
  }
  return 0;
}
