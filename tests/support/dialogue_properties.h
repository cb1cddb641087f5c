// Properties that every run of the dialogue must have, whatever its input:
// the output is a sequence of whole CR LF lines in the dialogue's order, every
// report line has its documented length, and a run ends either normally (the
// last prompt, status 0) or with exactly one well-formed diagnostic line as
// its last line (status 1). Shared by the fuzz targets and the tests.
#pragma once

#include <string>
#include <string_view>

namespace jkspecies::testing_support {

// Empty when `output` and `status` have every property; otherwise a sentence
// naming the first one broken and where.
std::string checkDialogue(std::string_view output, int status);

// Whether `line` is "*ERR* XX-NN sentence" with two capital letters, two
// digits and a sentence of printable ASCII only.
bool isDiagnosticLine(std::string_view line);

}  // namespace jkspecies::testing_support
