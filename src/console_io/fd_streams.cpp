#include "console_io/fd_streams.h"

#include <poll.h>
#include <sys/stat.h>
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

bool FileDescriptorSource::mayWait() const {
  pollfd waiting{fd_, POLLIN, 0};
  // Ready (bytes, the end, or an error the read will report), or not.
  return ::poll(&waiting, 1, 0) == 0;
}

bool FileDescriptorSource::isRegularFile() const {
  struct stat status {};
  return ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode);
}

void FileDescriptorSink::waitUntilWritable() const {
  pollfd writable{fd_, POLLOUT, 0};
  while (::poll(&writable, 1, -1) < 0) {
    if (errno != EINTR) throw OutputError(std::strerror(errno), destination_);
  }
}

void FileDescriptorSink::write(std::span<const char> bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd_, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        waitUntilWritable();
        continue;
      }
      throw OutputError(std::strerror(errno), destination_);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
}

}  // namespace jkspecies
