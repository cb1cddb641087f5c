// Runs the real jkspecies binary on given standard input bytes and collects
// its standard output, standard error and exit status.
#pragma once

#include <string>
#include <vector>

namespace jkspecies::testing_support {

struct ProgramRun {
  int status = -1;  // exit status, or 128 + signal number
  std::string output;
  std::string errors;
};

// Where the program's standard error goes: a pipe of its own (`errors`), the
// pipe of standard output (2>&1: `output` then holds both, as written),
// /dev/full (every write fails), or nowhere (closed).
enum class ErrorStream { kOwnPipe, kWithOutput, kFull, kClosed };

// Standard input is a pipe, fed while the outputs are drained.
ProgramRun runProgram(const std::string& binary, const std::string& input,
                      const std::vector<std::string>& arguments = {},
                      ErrorStream errorStream = ErrorStream::kOwnPipe);

// The same with standard input a regular file that holds `input`.
ProgramRun runProgramOnFile(const std::string& binary, const std::string& input,
                            const std::vector<std::string>& arguments = {});

}  // namespace jkspecies::testing_support
