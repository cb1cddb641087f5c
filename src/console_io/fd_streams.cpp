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

std::size_t FileDescriptorSource::readAhead(std::uint64_t ahead, std::span<char> buffer) {
  const off_t here = ::lseek(fd_, 0, SEEK_CUR);
  if (here < 0) throw InputError(std::strerror(errno));
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t count = ::pread(fd_, buffer.data() + filled, buffer.size() - filled,
                                  here + static_cast<off_t>(ahead) + static_cast<off_t>(filled));
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      throw InputError(std::strerror(errno));
    }
    filled += static_cast<std::size_t>(count);
  }
  return filled;
}

void FileDescriptorSource::skip(std::uint64_t count) {
  if (::lseek(fd_, static_cast<off_t>(count), SEEK_CUR) < 0) ByteSource::skip(count);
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
