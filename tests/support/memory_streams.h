// In-memory byte source and sinks, so that tests and fuzzers can run the whole
// dialogue without touching file descriptors.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console_io/byte_stream.h"

namespace jkspecies {

// Serves a fixed string, at most `chunkSize` bytes per read, so that tests can
// exercise lines that straddle reads; as a regular file's bytes where
// `regularFile`.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t chunkSize = 4096,
                        bool regularFile = false)
      : bytes_(bytes), chunkSize_(chunkSize), regularFile_(regularFile) {}
  std::size_t read(std::span<char> buffer) override;
  bool isRegularFile() const override { return regularFile_; }
  std::size_t readAhead(std::uint64_t ahead, std::span<char> buffer) override;
  void skip(std::uint64_t count) override;

  // Number of read calls made so far.
  std::size_t readCount() const { return readCount_; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
  std::size_t chunkSize_;
  bool regularFile_;
  std::size_t readCount_ = 0;
};

// Collects everything written. With a write limit, the write that would pass
// the limit fails with an OutputError instead, as a full device does.
class MemorySink : public ByteSink {
 public:
  MemorySink() = default;
  explicit MemorySink(std::size_t writeLimit) : writeLimit_(writeLimit), limited_(true) {}
  void write(std::span<const char> bytes) override;

  const std::string& bytes() const { return bytes_; }
  std::size_t writeCount() const { return writeCount_; }

 private:
  std::string bytes_;
  std::size_t writeLimit_ = 0;
  bool limited_ = false;
  std::size_t writeCount_ = 0;
};

}  // namespace jkspecies
