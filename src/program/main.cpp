// jkspecies: jackknife estimates of the number of species from frequency counts.
// Binds the command line, the input, the output and the run to standard input,
// output and error, or to the files named.
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "console_io/fd_streams.h"
#include "program/command_line.h"
#include "program/data_set_loop.h"
#include "program/input_file.h"
#include "program/output_file.h"

int main(int argc, char** argv) {
  jkspecies::FileDescriptorSink output(STDOUT_FILENO);
  jkspecies::FileDescriptorSink errors(STDERR_FILENO);
  const std::vector<std::string_view> arguments(argc > 0 ? argv + 1 : argv, argv + argc);
  jkspecies::RunOptions options;
  if (const auto status = jkspecies::handleCommandLine(arguments, options, output, errors)) {
    return *status;
  }
  // The input first: an input that cannot be read leaves the output file as
  // it was.
  std::optional<jkspecies::InputFile> input;
  std::optional<jkspecies::OutputFile> results;
  try {
    input.emplace(options.file);
  } catch (const jkspecies::InputError& failure) {
    jkspecies::writeQuietly(errors, "jkspecies: " + std::string(failure.what()) + "\n");
    return 1;
  }
  try {
    results.emplace(options.output, input->fd());
  } catch (const jkspecies::OutputError& failure) {
    jkspecies::writeQuietly(errors, "jkspecies: " + std::string(failure.what()) + "\n");
    return 1;
  }
  // With -o FILE the report goes there, and the dialogue's prompts stay on
  // standard output for whoever answers them.
  int status = results->isFile()
                   ? jkspecies::run(options, input->source(), results->sink(), errors, output)
                   : jkspecies::run(options, input->source(), output, errors);
  try {
    results->close();
  } catch (const jkspecies::OutputError& failure) {
    jkspecies::writeDiagnostic(errors, jkspecies::outputFailure(failure));
    status = 1;
  }
  return status;
}
