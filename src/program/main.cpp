// jkspecies: jackknife estimates of the number of species from frequency counts.
// Binds the command line, the input and the run to standard input, output and
// error.
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console_io/fd_streams.h"
#include "program/command_line.h"
#include "program/data_set_loop.h"
#include "program/input_file.h"
#include "program/standard_output.h"

int main(int argc, char** argv) {
  jkspecies::FileDescriptorSink direct(STDOUT_FILENO);
  jkspecies::FileDescriptorSink errors(STDERR_FILENO);
  const std::vector<std::string_view> arguments(argc > 0 ? argv + 1 : argv, argv + argc);
  jkspecies::RunOptions options;
  if (const auto status = jkspecies::handleCommandLine(arguments, options, direct, errors)) {
    return *status;
  }
  std::optional<jkspecies::InputFile> input;
  try {
    input.emplace(options.file);
  } catch (const jkspecies::InputError& failure) {
    jkspecies::writeQuietly(errors, "jkspecies: " + std::string(failure.what()) + "\n");
    return 1;
  }
  jkspecies::StandardOutput output(!input->isTerminal());
  return jkspecies::run(options, input->source(), output.sink(), errors);
}
