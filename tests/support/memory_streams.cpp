#include "support/memory_streams.h"

#include <algorithm>

namespace jkspecies {

std::size_t MemorySource::read(std::span<char> buffer) {
  ++readCount_;
  const std::size_t count = std::min({buffer.size(), chunkSize_, bytes_.size() - position_});
  std::copy_n(bytes_.data() + position_, count, buffer.data());
  position_ += count;
  return count;
}

void MemorySink::write(std::span<const char> bytes) {
  ++writeCount_;
  if (limited_ && bytes_.size() + bytes.size() > writeLimit_) {
    throw OutputError("No space left on device");
  }
  bytes_.append(bytes.data(), bytes.size());
}

}  // namespace jkspecies
