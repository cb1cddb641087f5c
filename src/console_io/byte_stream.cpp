#include "console_io/byte_stream.h"

#include <string.h>

#include <algorithm>
#include <array>

namespace jkspecies {

namespace {

// strerror_r comes in two forms: the GNU one returns the text (in the buffer
// or a constant of its own), the POSIX one fills the buffer and returns 0.
[[maybe_unused]] std::string fromErrorText(const char* text, const char*) { return text; }
[[maybe_unused]] std::string fromErrorText(int result, const char* buffer) {
  return result == 0 ? std::string(buffer) : std::string("unknown error");
}

}  // namespace

std::string errorText(int error) {
  char buffer[256] = {};
  return fromErrorText(strerror_r(error, buffer, sizeof buffer), buffer);
}

std::size_t ByteSource::readAhead(std::uint64_t /*ahead*/, std::span<char> /*buffer*/) {
  throw InputError("the input cannot be read ahead");
}

void ByteSource::skip(std::uint64_t count) {
  std::array<char, 4096> discarded;
  while (count > 0) {
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, discarded.size()));
    const std::size_t got = read({discarded.data(), wanted});
    if (got == 0) return;
    count -= got;
  }
}

void writeQuietly(ByteSink& sink, std::string_view text) {
  try {
    sink.write(text);
  } catch (const OutputError&) {
  }
}

}  // namespace jkspecies
