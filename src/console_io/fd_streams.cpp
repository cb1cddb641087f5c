#include "console_io/fd_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace jkspecies {

std::size_t FileDescriptorSource::read(std::span<char> buffer) {
  for (;;) {
    const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) throw InputError(std::strerror(errno));
  }
}

void FileDescriptorSink::write(std::span<const char> bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd_, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      throw OutputError(std::strerror(errno), destination_);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
}

}  // namespace jkspecies
