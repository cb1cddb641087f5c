// Fuzz target: tables of samples or sites by species. The first byte chooses
// the kind (incidence or abundance), whether the table is transposed, whether
// the column or row "g" groups the samples, and a read size; the rest is the
// table. Checks that every data set holds whole, non-negative counts that
// add up (at most 50 classes, f_1 + ... + f_t never above S), that a failure
// is TB-01 or TB-02 with a printable sentence, that reads of another size
// give the same outcome, and that a regular file read on threads, in chunks
// of a size the first byte sets too, gives the same outcome and warnings.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "input/table_source.h"
#include "input/warnings.h"
#include "support/memory_streams.h"

namespace {

struct Outcome {
  std::vector<std::string> dataSets;  // title, S, t and f_1 .. f_t, as text
  std::string tag;
  std::string sentence;
  std::string messages;  // warnings and hints
};

[[noreturn]] void broken(const std::string& property) {
  std::fprintf(stderr, "property broken: %s\n", property.c_str());
  std::abort();
}

bool isWholeCount(double value) { return value >= 0.0 && value == std::floor(value); }

void check(const jkspecies::DataSet& dataSet) {
  if (!isWholeCount(dataSet.S)) broken("S is not a whole count");
  if (!isWholeCount(dataSet.t) || dataSet.t > jkspecies::kMaxClasses) {
    broken("t is not a whole count of at most 50");
  }
  double sum = 0.0;
  for (int i = 1; i <= jkspecies::classCount(dataSet.t); ++i) {
    const double f = dataSet.f[static_cast<std::size_t>(i)];
    if (!isWholeCount(f)) broken("a frequency is not a whole count");
    sum += f;
  }
  if (sum > dataSet.S) broken("the frequencies add up to more than S");
}

std::string describe(const jkspecies::DataSet& dataSet) {
  std::string text(dataSet.title.data(), dataSet.title.size());
  text += ' ' + std::to_string(dataSet.S) + ' ' + std::to_string(dataSet.t);
  for (int i = 1; i <= jkspecies::classCount(dataSet.t); ++i) {
    text += ' ' + std::to_string(dataSet.f[static_cast<std::size_t>(i)]);
  }
  return text;
}

void read(jkspecies::TableSource& tables, Outcome& outcome) {
  jkspecies::DataSet dataSet;
  try {
    while (tables.next(dataSet)) {
      check(dataSet);
      outcome.dataSets.push_back(describe(dataSet));
    }
  } catch (const jkspecies::FatalDiagnostic& diagnostic) {
    outcome.tag = diagnostic.tag();
    outcome.sentence = diagnostic.sentence();
  }
}

Outcome readWith(std::string_view table, jkspecies::TableOptions options, std::size_t chunkSize,
                 std::size_t threads = 1) {
  jkspecies::MemorySink messages;
  jkspecies::Warnings warnings(&messages, &messages);
  options.warnings = &warnings;
  options.threads = threads;
  options.chunkBytes = chunkSize;
  jkspecies::MemorySource source(table, chunkSize, threads > 1);
  Outcome outcome;
  {
    jkspecies::TableSource tables(source, options);
    read(tables, outcome);
  }
  warnings.flush();
  outcome.messages = messages.bytes();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view table(reinterpret_cast<const char*>(data + 1), size - 1);
  jkspecies::TableOptions options;
  options.kind =
      (choice & 1) != 0 ? jkspecies::TableKind::kAbundance : jkspecies::TableKind::kIncidence;
  options.transposed = (choice & 2) != 0;
  if ((choice & 4) != 0 && options.kind == jkspecies::TableKind::kIncidence) {
    options.groupColumn = "g";
  }
  options.inputName = "fuzz";

  const Outcome outcome = readWith(table, options, 4096);
  if (!outcome.tag.empty()) {
    if (outcome.tag != "TB-01" && outcome.tag != "TB-02") broken("unexpected tag " + outcome.tag);
    for (const char c : outcome.sentence) {
      if (c < 0x20 || c > 0x7E) broken("a sentence with a byte outside printable ASCII");
    }
  }
  const std::size_t chunk = 1 + (choice >> 3);
  const Outcome again = readWith(table, options, chunk);
  if (again.dataSets != outcome.dataSets || again.tag != outcome.tag ||
      again.sentence != outcome.sentence || again.messages != outcome.messages) {
    broken("reads of " + std::to_string(chunk) + " bytes give another outcome");
  }
  const Outcome threaded = readWith(table, options, chunk, 3);
  if (threaded.dataSets != outcome.dataSets || threaded.tag != outcome.tag ||
      threaded.sentence != outcome.sentence || threaded.messages != outcome.messages) {
    broken("threads and chunks of " + std::to_string(chunk) + " bytes give another outcome");
  }
  return 0;
}
