// jkspecies: jackknife estimates of the number of species from frequency counts.
// Binds the command line, the input, the output and the run to standard input,
// output and error, or to the files named.
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/available_cpus.h"
#include "console_io/fatal_diagnostic.h"
#include "console_io/fd_streams.h"
#include "program/command_line.h"
#include "program/concurrency.h"
#include "program/data_set_loop.h"
#include "program/input_file.h"
#include "program/output_file.h"
#include "program/run_options.h"

namespace {

// The descriptors the run reads and writes for standard input, output and
// error: each one's own, or, where the program was started without it, one
// that fails as a closed descriptor does (EBADF), so that the run reports it
// as it always has.
struct StandardDescriptors {
  int input = STDIN_FILENO;
  int output = STDOUT_FILENO;
  int errors = STDERR_FILENO;
};

// A descriptor the system never gives: reads and writes fail with EBADF.
constexpr int kClosed = -1;

// Standard input, output and error open, on /dev/null where the program was
// started without one: a file opened later (-o FILE, an input) must never
// take descriptor 1 or 2 and so receive what was meant for the other.
StandardDescriptors openStandardDescriptors() {
  StandardDescriptors descriptors;
  int* const slots[] = {&descriptors.input, &descriptors.output, &descriptors.errors};
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened >= 0) ::close(opened);
    *slots[fd] = kClosed;
  }
  return descriptors;
}

// Memory that does not grow with the threads: one arena for every thread's
// allocations (each would otherwise reserve 64 MiB of address space, which a
// job's `ulimit -v` counts), and stacks of 1 MiB for the threads the program
// starts, whose work is shallow.
void boundThreadMemory() {
  static_cast<void>(::mallopt(M_ARENA_MAX, 1));
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return;
  if (::pthread_attr_setstacksize(&attributes, std::size_t{1} << 20) == 0) {
    static_cast<void>(::pthread_setattr_default_np(&attributes));
  }
  ::pthread_attr_destroy(&attributes);
}

// A pipe on standard output is asked to hold more (1 MiB), so that its reader
// and the program wait on each other less; a refusal leaves it as it is.
void enlargePipe(int fd) {
#ifdef F_SETPIPE_SZ
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) {
    static_cast<void>(::fcntl(fd, F_SETPIPE_SZ, 1 << 20));
  }
#else
  static_cast<void>(fd);
#endif
}

// The inputs as the command line gives them; standard input when none.
std::vector<std::string> inputsOf(const jkspecies::RunOptions& options) {
  return options.files.empty() ? std::vector<std::string>{"-"} : options.files;
}

// Whether a person may be reading the output as it comes, or typing the
// answers: a terminal on standard output, or on standard input where the run
// reads it. The output is then written at once.
bool interactive(const std::vector<std::string>& inputs) {
  if (::isatty(STDOUT_FILENO) == 1) return true;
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

int runProgram(int argc, char** argv, const StandardDescriptors& descriptors) {
  jkspecies::FileDescriptorSource input(descriptors.input);
  jkspecies::FileDescriptorSink direct(descriptors.output);
  jkspecies::FileDescriptorSink errors(descriptors.errors);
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
  const jkspecies::Concurrency concurrency =
      jkspecies::concurrencyFor(jkspecies::availableCpus(), interactive(inputs));
  if (concurrency.backgroundOutput) enlargePipe(toFile ? results->fd() : STDOUT_FILENO);
  // With -o FILE the report goes there, and the dialogue's prompts stay on
  // standard output for whoever answers them.
  int status = jkspecies::run(options, input, {toFile ? results->sink() : direct, direct, errors},
                              concurrency);
  if (results) {
    try {
      results->close();
    } catch (const jkspecies::OutputError& failure) {
      jkspecies::writeDiagnostic(errors, jkspecies::outputFailure(failure));
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const StandardDescriptors descriptors = openStandardDescriptors();
  boundThreadMemory();
  try {
    return runProgram(argc, argv, descriptors);
  } catch (const std::bad_alloc&) {
    // Memory ran out before the run could report it itself (reading the
    // command line, opening the output).
    static constexpr std::string_view kLine = "*ERR* IO-12 out of memory\n";
    if (::write(STDERR_FILENO, kLine.data(), kLine.size()) < 0) return 1;
    return 1;
  }
}
