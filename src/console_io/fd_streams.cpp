#include "console_io/fd_streams.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace jkspecies {

std::size_t FileDescriptorSource::read(std::span<char> buffer) {
  for (;;) {
    const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
    if (count >= 0) return static_cast<std::size_t>(count);
    // Copied at once: whatever runs next (an allocation in another thread's
    // first malloc, say) may set errno again.
    const int error = errno;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // Left non-blocking by whoever opened it: wait for bytes, as a
      // blocking read would.
      waitUntil(POLLIN);
      continue;
    }
    throw InputError(errorText(error));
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

void FileDescriptorSource::waitUntil(short events) const {
  pollfd ready{fd_, events, 0};
  while (::poll(&ready, 1, -1) < 0) {
    const int error = errno;
    if (error != EINTR) throw InputError(errorText(error));
  }
}

std::size_t FileDescriptorSource::readAhead(std::uint64_t ahead, std::span<char> buffer) {
  const off_t here = ::lseek(fd_, 0, SEEK_CUR);
  if (here < 0) throw InputError(errorText(errno));
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t count = ::pread(fd_, buffer.data() + filled, buffer.size() - filled,
                                  here + static_cast<off_t>(ahead) + static_cast<off_t>(filled));
    if (count == 0) break;
    if (count < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      throw InputError(errorText(error));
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
    const int error = errno;
    if (error != EINTR) throw OutputError(errorText(error), destination_);
  }
}

void FileDescriptorSink::write(std::span<const char> bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd_, bytes.data(), bytes.size());
    if (count < 0) {
      // Copied at once: building the exception allocates, which may set
      // errno again.
      const int error = errno;
      if (error == EINTR) continue;
      if (error == EAGAIN || error == EWOULDBLOCK) {
        waitUntilWritable();
        continue;
      }
      throw OutputError(errorText(error), destination_);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
}

}  // namespace jkspecies
