// jkspecies: jackknife estimates of the number of species from frequency counts.
// Binds the command line, the input and the run to standard input, output and
// error.
#include <unistd.h>

#include <string_view>
#include <vector>

#include "console_io/fd_streams.h"
#include "program/command_line.h"
#include "program/data_set_loop.h"

int main(int argc, char** argv) {
  jkspecies::FileDescriptorSource input(STDIN_FILENO);
  jkspecies::FileDescriptorSink output(STDOUT_FILENO);
  jkspecies::FileDescriptorSink errors(STDERR_FILENO);
  const std::vector<std::string_view> arguments(argc > 0 ? argv + 1 : argv, argv + argc);
  jkspecies::RunOptions options;
  if (const auto status = jkspecies::handleCommandLine(arguments, options, output, errors)) {
    return *status;
  }
  return jkspecies::run(options, input, output, errors);
}
