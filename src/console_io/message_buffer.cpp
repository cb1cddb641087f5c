/*
 * Gathers text in a buffer allocated on first need and hands it to the target in one write per
 * flush.
 */
#include "console_io/message_buffer.h"

#include <algorithm>
#include <cstring>

namespace jkspecies {

void MessageBuffer::makeRoom() {
  if (!buffer_) {
    buffer_ = std::make_unique_for_overwrite<char[]>(kBound);
    return;
  }
  flush();
}

void MessageBuffer::append(std::string_view text) {
  while (!text.empty()) {
    // No piece exceeds the buffer: a text of 2 * kBound + 1 bytes goes in as three.
    const std::size_t piece = std::min(text.size(), kBound);
    char* out = reserve(piece);
    std::memcpy(out, text.data(), piece);
    commit(out + piece);
    text.remove_prefix(piece);
  }
}

void MessageBuffer::flush() {
  if (used_ == 0 || target_ == nullptr) return;
  // Taken before used_ is cleared, since the write below still needs it.
  const std::size_t count = used_;
  // Written or not, these lines are not offered again.
  used_ = 0;
  writeQuietly(*target_, {buffer_.get(), count});
}

}  // namespace jkspecies
