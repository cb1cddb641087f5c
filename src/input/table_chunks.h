// The rows of a table after its header, from a regular file, in chunks of
// whole rows that worker threads read themselves (ByteSource::readAhead),
// each from its own stretch of the rows: chunk k holds the rows that begin in
// bytes k C .. (k + 1) C - 1 after the header's row end (C the chunk size),
// up to the start of the first row beginning at or after (k + 1) C, read as
// far as that takes. A row begins just after a line end (CR or LF) outside
// quotes. Which line ends lie inside quotes follows from the quotes' parity
// (csv_structure.h): each chunk counts the quotes of its stretch, and learns
// the state it begins in from the chunks before, the only wait between the
// threads. That is the state of a table read strictly wherever no quote
// before stands out of place: a chunk begins at a row's start whenever the
// table is well formed up to it, and where it is not, the first failure lies
// in a chunk before it, which begins at a row's start.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "console_io/byte_stream.h"

namespace jkspecies {

class CsvLines;

class TableChunks {
 public:
  // How the rows go on after a chunk's.
  enum class Ending : std::uint8_t {
    kMore,  // in the next chunk
    kLast,  // the input ends after them and the chunk's tail (a last row
            // without a line end, or none)
    kStop,  // the source failed, or no row ended in kLongestChunk chunk
            // sizes: the rest, from the chunk's rows on, is to be read in turn
  };

  struct Chunk {
    std::uint64_t number = 0;  // from 0, in order
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t capacity = 0;
    std::size_t rowsFrom = 0;  // its rows are bytes rowsFrom .. rowsTo - 1
    std::size_t rowsTo = 0;
    // Where its rows end, in bytes after the header; 0 where it has none.
    std::uint64_t rowsEnd = 0;
    Ending ending = Ending::kMore;

    std::span<const char> rows() const { return {bytes.get() + rowsFrom, rowsTo - rowsFrom}; }
    std::span<const char> tail() const { return {bytes.get() + rowsTo, size - rowsTo}; }
  };

  // The most bytes a chunk may read, in chunk sizes, before its rows are
  // taken as too long to cut (or a quote as never closed).
  static constexpr std::size_t kLongestChunk = 4;

  // The rows are `buffered` (copied), the bytes read after the header's row
  // end, then those of `source` from where it stands.
  TableChunks(ByteSource& source, std::span<const char> buffered, std::size_t chunkBytes);

  // Reads chunk `chunk.number` into `chunk`, whose buffer serves again, on
  // any thread; each chunk before must be read too, before or beside it (on
  // threads of their own), or this one waits for ever.
  void read(Chunk& chunk) noexcept;

  // `lines` goes on in turn with the rows from `at` (bytes after the
  // header) on: the source is moved there. No chunk may be read any more.
  void resume(CsvLines& lines, std::uint64_t at);

 private:
  // Whether the stretch before chunk `number` ends inside quotes, once
  // known; throws Stop where a chunk before could not tell.
  struct Stop {};
  bool quotesBefore(std::uint64_t number);
  void tellQuotesAfter(std::uint64_t number, int state);
  std::size_t readRows(std::uint64_t from, char* into, std::size_t count);
  void readChunk(Chunk& chunk);

  ByteSource& source_;
  const std::string buffered_;
  const std::size_t chunkBytes_;
  // The state after each stretch read: 0 outside quotes, 1 inside, -1 not
  // known (the chunk failed), kept for the chunks whose followers have not
  // asked yet.
  std::mutex mutex_;
  std::condition_variable told_;
  std::vector<std::pair<std::uint64_t, int>> statesAfter_;
};

}  // namespace jkspecies
