#include "input/table_chunks.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "input/csv_structure.h"

namespace jkspecies {

namespace {

// A buffer of `capacity` bytes holding the first `size` of `from`.
TableChunks::Chunk copyOf(const char* from, std::size_t size, std::size_t capacity) {
  TableChunks::Chunk chunk;
  chunk.bytes = std::make_unique_for_overwrite<char[]>(capacity);
  chunk.capacity = capacity;
  chunk.size = size;
  if (size != 0) std::memcpy(chunk.bytes.get(), from, size);
  return chunk;
}

}  // namespace

TableChunks::TableChunks(ByteSource& source, std::span<const char> buffered, bool ended,
                         std::size_t chunkBytes)
    : source_(source),
      chunkBytes_(std::max<std::size_t>(chunkBytes, 1)),
      pending_(copyOf(buffered.data(), buffered.size(), std::max(buffered.size(), chunkBytes_))),
      ended_(ended) {}

bool TableChunks::next(Chunk& chunk) {
  try {
    for (;;) {
      if (scanned_ < pending_.size) {
        const QuoteScan scan =
            scanQuotes({pending_.bytes.get() + scanned_, pending_.size - scanned_}, inQuotes_);
        if (scan.afterLastLineEnd != QuoteScan::kNone) cut_ = scanned_ + scan.afterLastLineEnd;
        inQuotes_ = scan.inQuotes;
        scanned_ = pending_.size;
      }
      const bool noMore = ended_ || failure_ != nullptr;
      if (cut_ != kNoCut && (pending_.size >= chunkBytes_ || noMore)) {
        // The chunk takes the bytes up to the cut, in their buffer; the rest
        // of the row after it goes to the front of another.
        const std::size_t tail = pending_.size - cut_;
        const std::size_t capacity = std::max(chunkBytes_, tail);
        if (chunk.capacity < capacity) {
          chunk.bytes = std::make_unique_for_overwrite<char[]>(capacity);
          chunk.capacity = capacity;
        }
        if (tail != 0) std::memcpy(chunk.bytes.get(), pending_.bytes.get() + cut_, tail);
        chunk.size = tail;
        std::swap(chunk, pending_);
        chunk.size = cut_;
        scanned_ = tail;
        cut_ = kNoCut;
        return true;
      }
      if (noMore || !readMore()) return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool TableChunks::readMore() {
  if (pending_.size == pending_.capacity) {
    if (pending_.capacity >= kLongestChunk * chunkBytes_) return false;
    Chunk larger = copyOf(pending_.bytes.get(), pending_.size, 2 * pending_.capacity);
    pending_ = std::move(larger);
  }
  std::size_t count = 0;
  try {
    count = source_.read({pending_.bytes.get() + pending_.size, pending_.capacity - pending_.size});
  } catch (const InputError&) {
    failure_ = std::current_exception();
    return true;
  }
  pending_.size += count;
  ended_ = count == 0;
  return true;
}

}  // namespace jkspecies
