// Fuzz target: the whole dialogue, in memory, on arbitrary input bytes.
// Checks that the output has the dialogue's line structure and ends properly,
// that standard error holds nothing but hints and warnings, that the same
// bytes read in other chunk sizes give the same output, and that a standard
// output that fails part-way keeps only whole lines of it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "program/data_set_loop.h"
#include "support/dialogue_properties.h"
#include "support/memory_streams.h"

namespace {

struct Run {
  int status;
  std::string output;
  std::string errors;
};

Run runDialogue(std::string_view input, std::size_t chunkSize, jkspecies::MemorySink output) {
  jkspecies::MemorySource source(input, chunkSize);
  jkspecies::MemorySink errors;
  const int status = jkspecies::run(source, output, errors);
  return {status, output.bytes(), errors.bytes()};
}

[[noreturn]] void broken(const std::string& property) {
  std::fprintf(stderr, "property broken: %s\n", property.c_str());
  std::abort();
}

// Standard error without the hints and warnings at its start: each a whole
// line of its own.
std::string_view afterHints(std::string_view errors) {
  while (errors.starts_with("jkspecies: hint: ") || errors.starts_with("jkspecies: warning: ")) {
    const std::size_t end = errors.find('\n');
    if (end == std::string_view::npos) broken("an unfinished hint or warning");
    errors.remove_prefix(end + 1);
  }
  return errors;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Run run = runDialogue(input, 4096, jkspecies::MemorySink());
  if (const std::string failure = jkspecies::testing_support::checkDialogue(run.output, run.status);
      !failure.empty()) {
    broken(failure);
  }
  // The dialogue writes only hints and the warnings of its estimates on
  // standard error while standard output works.
  if (!afterHints(run.errors).empty()) broken("standard error written while standard output works");

  const std::size_t chunk = size == 0 ? 1 : 1 + data[0] % 13;
  const Run again = runDialogue(input, chunk, jkspecies::MemorySink());
  if (again.status != run.status || again.output != run.output) {
    broken("reads of " + std::to_string(chunk) + " bytes give another output");
  }

  // Standard output that takes only so many bytes.
  const std::size_t limit = run.output.empty() ? 0 : (size * 7919) % run.output.size();
  const Run cut = runDialogue(input, 4096, jkspecies::MemorySink(limit));
  if (cut.status != 1) broken("a failed standard output with status " + std::to_string(cut.status));
  if (afterHints(cut.errors) !=
      "*ERR* IO-09 cannot write standard output: No space left on device\n") {
    broken("the output failure is not reported on standard error");
  }
  if (!run.output.starts_with(cut.output) ||
      (!cut.output.empty() && !cut.output.ends_with("\r\n"))) {
    broken("a failed standard output holds more than whole lines of the run");
  }
  return 0;
}
