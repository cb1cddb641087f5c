/*
 * Serves reads from one string and gathers writes in another; read() and skip() advance position_,
 * while readAhead() leaves it alone.
 */
#include "support/memory_streams.h"

#include <algorithm>

namespace jkspecies {

std::size_t MemorySource::read(std::span<char> buffer) {
  ++readCount_;
  // Ten bytes in chunks of 4 come as 4, 4, 2, then 0 for the end.
  const std::size_t count = std::min({buffer.size(), chunkSize_, bytes_.size() - position_});
  std::copy_n(bytes_.data() + position_, count, buffer.data());
  position_ += count;
  return count;
}

std::size_t MemorySource::readAhead(std::uint64_t ahead, std::span<char> buffer) {
  if (!regularFile_) return ByteSource::readAhead(ahead, buffer);
  // Clamped before the addition, so a huge `ahead` lands on the end.
  const std::size_t from = position_ + std::min<std::uint64_t>(ahead, bytes_.size() - position_);
  const std::size_t count = std::min(buffer.size(), bytes_.size() - from);
  std::copy_n(bytes_.data() + from, count, buffer.data());
  return count;
}

void MemorySource::skip(std::uint64_t count) {
  position_ += static_cast<std::size_t>(std::min<std::uint64_t>(count, bytes_.size() - position_));
}

void MemorySink::write(std::span<const char> bytes) {
  ++writeCount_;
  // A refused write is counted but stores nothing.
  if (limited_ && bytes_.size() + bytes.size() > writeLimit_) {
    throw OutputError("No space left on device");
  }
  bytes_.append(bytes.data(), bytes.size());
}

}  // namespace jkspecies
