// jkspecies: jackknife estimates of the number of species from frequency counts.
// Binds the dialogue to standard input, output and error.
#include <unistd.h>

#include "console_io/fd_streams.h"
#include "estimation/data_set_loop.h"

int main() {
  jkspecies::FileDescriptorSource input(STDIN_FILENO);
  jkspecies::FileDescriptorSink output(STDOUT_FILENO);
  jkspecies::FileDescriptorSink errors(STDERR_FILENO);
  return jkspecies::run(input, output, errors);
}
