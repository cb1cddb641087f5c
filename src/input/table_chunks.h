// The rows of a table after its header, cut into chunks of whole rows for
// reading on several threads: each chunk ends just after a line end (CR or
// LF) outside quotes. Which line ends lie inside quotes is followed across
// the chunks by the quotes' parity (csv_structure.h), the state of a table
// read strictly wherever no quote before stands out of place: a chunk begins
// at a row's start whenever the table is well formed up to it, and where it is
// not, the first failure lies in a chunk before it, which begins at a row's
// start.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <span>

#include "console_io/byte_stream.h"

namespace jkspecies {

class TableChunks {
 public:
  struct Chunk {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t capacity = 0;

    std::span<const char> view() const { return {bytes.get(), size}; }
  };

  // The most bytes a chunk may grow to, in chunk sizes, before the rows are
  // taken as too long to cut (or a quote as never closed).
  static constexpr std::size_t kLongestChunk = 4;

  // The rows are `buffered` (copied), the bytes read after the header's row
  // end, then those of `source`, which has ended already where `ended`. A
  // chunk takes at least `chunkBytes` bytes, but for the last.
  TableChunks(ByteSource& source, std::span<const char> buffered, bool ended,
              std::size_t chunkBytes);

  // Puts the next chunk into `chunk`, whose buffer serves again (another is
  // made where it has none). False where what is left is no chunk: the input
  // has ended, the source has failed, or no line end outside quotes came in
  // kLongestChunk chunk sizes (or memory for them ran out); rest(), ended()
  // and failure() then say what is left.
  bool next(Chunk& chunk);

  // What was read after the last chunk.
  std::span<const char> rest() const { return pending_.view(); }
  // Whether the source has ended after rest().
  bool ended() const { return ended_; }
  // The source's failure after rest(), if it failed.
  std::exception_ptr failure() const { return failure_; }

 private:
  static constexpr std::size_t kNoCut = static_cast<std::size_t>(-1);

  bool readMore();

  ByteSource& source_;
  const std::size_t chunkBytes_;
  Chunk pending_;             // the bytes not yet in a chunk
  std::size_t scanned_ = 0;   // of pending_, whose quotes have been followed
  bool inQuotes_ = false;     // after the bytes scanned
  std::size_t cut_ = kNoCut;  // just after the last line end outside quotes
  bool ended_ = false;
  std::exception_ptr failure_;
};

}  // namespace jkspecies
