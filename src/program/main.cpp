// jkspecies: jackknife estimates of the number of species from frequency counts.
// Binds the command line, the input and the run to standard input, output and
// error.
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "console_io/fd_streams.h"
#include "program/command_line.h"
#include "program/data_set_loop.h"
#include "program/input_file.h"
#include "program/run_options.h"
#include "program/standard_output.h"

namespace {

// Whether a person may be typing the answers: standard input is a terminal
// and the run reads it.
bool readsTerminal(const jkspecies::RunOptions& options) {
  const bool readsStandardInput =
      options.files.empty() ||
      std::any_of(options.files.begin(), options.files.end(), jkspecies::namesStandardInput);
  return readsStandardInput && ::isatty(STDIN_FILENO) == 1;
}

}  // namespace

int main(int argc, char** argv) {
  jkspecies::FileDescriptorSource input(STDIN_FILENO);
  jkspecies::FileDescriptorSink direct(STDOUT_FILENO);
  jkspecies::FileDescriptorSink errors(STDERR_FILENO);
  const std::vector<std::string_view> arguments(argc > 0 ? argv + 1 : argv, argv + argc);
  jkspecies::RunOptions options;
  if (const auto status = jkspecies::handleCommandLine(arguments, options, direct, errors)) {
    return *status;
  }
  // At a terminal each prompt is written as it comes; anywhere else the output
  // is written while the next data sets are computed.
  jkspecies::StandardOutput output(!readsTerminal(options));
  return jkspecies::run(options, input, output.sink(), errors);
}
