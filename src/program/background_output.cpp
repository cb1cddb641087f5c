#include "program/background_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console_io/record_writer.h"

namespace jkspecies {

namespace {

// One buffer being filled, one being written, two waiting: the prototype of
// this measured as fast as more.
constexpr std::size_t kBuffers = 4;
constexpr int kPipeCapacity = 1 << 20;

void enlargePipe(int fd) {
#ifdef F_SETPIPE_SZ
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) {
    // Refused (beyond the user's limit, say): the default stays.
    static_cast<void>(::fcntl(fd, F_SETPIPE_SZ, kPipeCapacity));
  }
#else
  static_cast<void>(fd);
#endif
}

}  // namespace

BackgroundOutput::BackgroundOutput(ByteSink& target, int fd, bool overlap) : target_(target) {
  if (!overlap) return;
  enlargePipe(fd);
  background_.emplace(target_, RecordWriter::kBufferSize, kBuffers);
}

}  // namespace jkspecies
