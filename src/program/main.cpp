// jkspecies: jackknife estimates of the number of species from frequency counts.
// Binds the command line, the input, the output and the run to standard input,
// output and error, or to the files named.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "console_io/fd_streams.h"
#include "program/background_output.h"
#include "program/command_line.h"
#include "program/data_set_loop.h"
#include "program/input_file.h"
#include "program/output_file.h"
#include "program/run_options.h"

namespace {

// The inputs as the command line gives them; standard input when none.
std::vector<std::string> inputsOf(const jkspecies::RunOptions& options) {
  return options.files.empty() ? std::vector<std::string>{"-"} : options.files;
}

// Whether a person may be typing the answers: standard input is a terminal
// and the run reads it.
bool readsTerminal(const std::vector<std::string>& inputs) {
  return std::any_of(inputs.begin(), inputs.end(), jkspecies::namesStandardInput) &&
         ::isatty(STDIN_FILENO) == 1;
}

// Whether the first input can be opened: one that cannot leaves an output
// file as it was (the run then reports it).
bool firstInputOpens(const std::vector<std::string>& inputs) {
  if (jkspecies::namesStandardInput(inputs.front())) return true;
  const int fd = ::open(inputs.front().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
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
  const std::vector<std::string> inputs = inputsOf(options);
  std::optional<jkspecies::OutputFile> results;
  if (firstInputOpens(inputs)) {
    try {
      results.emplace(options.output, inputs);
    } catch (const jkspecies::OutputError& failure) {
      jkspecies::writeQuietly(errors, "jkspecies: " + std::string(failure.what()) + "\n");
      return 1;
    }
  }
  const bool toFile = results && results->isFile();
  // At a terminal each prompt is written as it comes; anywhere else the output
  // is written while the next data sets are computed.
  jkspecies::BackgroundOutput output(toFile ? results->sink() : direct,
                                     toFile ? results->fd() : STDOUT_FILENO,
                                     !readsTerminal(inputs));
  // With -o FILE the report goes there, and the dialogue's prompts stay on
  // standard output for whoever answers them.
  int status = toFile ? jkspecies::run(options, input, output.sink(), errors, direct)
                      : jkspecies::run(options, input, output.sink(), errors);
  if (results) {
    try {
      output.sink().drain();
      results->close();
    } catch (const jkspecies::OutputError& failure) {
      jkspecies::writeDiagnostic(errors, jkspecies::outputFailure(failure));
      status = 1;
    }
  }
  return status;
}
