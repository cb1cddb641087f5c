// Byte streams for benchmark loops: a source that serves the same text over
// and over, and a sink that only counts what it is given.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "console_io/byte_stream.h"

namespace jkspecies::bench {

// Serves `text` endlessly, as much of it per read as the buffer takes.
class RepeatingSource : public ByteSource {
 public:
  explicit RepeatingSource(std::string_view text) : text_(text) {}
  std::size_t read(std::span<char> buffer) override {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
      const std::size_t count = std::min(buffer.size() - filled, text_.size() - position_);
      std::copy_n(text_.data() + position_, count, buffer.data() + filled);
      filled += count;
      position_ = (position_ + count) % text_.size();
    }
    return filled;
  }

 private:
  std::string text_;
  std::size_t position_ = 0;
};

// Takes every byte and keeps only their count.
class CountingSink : public ByteSink {
 public:
  void write(std::span<const char> bytes) override { count_ += bytes.size(); }
  std::size_t count() const { return count_; }

 private:
  std::size_t count_ = 0;
};

}  // namespace jkspecies::bench
