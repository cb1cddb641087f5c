#include "input/table_chunks.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

#include "input/csv_lines.h"
#include "input/csv_structure.h"

namespace jkspecies {

namespace {

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

}  // namespace

TableChunks::TableChunks(ByteSource& source, std::span<const char> buffered, std::size_t chunkBytes)
    : source_(source),
      buffered_(buffered.data(), buffered.size()),
      chunkBytes_(std::max<std::size_t>(chunkBytes, 1)) {}

bool TableChunks::quotesBefore(std::uint64_t number) {
  if (number == 0) return false;
  std::unique_lock<std::mutex> lock(mutex_);
  const auto told = [this, number] {
    return std::find_if(statesAfter_.begin(), statesAfter_.end(),
                        [number](const auto& entry) { return entry.first == number - 1; });
  };
  told_.wait(lock, [&] { return told() != statesAfter_.end(); });
  const auto entry = told();
  const int state = entry->second;
  statesAfter_.erase(entry);
  if (state < 0) throw Stop{};
  return state != 0;
}

void TableChunks::tellQuotesAfter(std::uint64_t number, int state) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    statesAfter_.emplace_back(number, state);
  }
  told_.notify_all();
}

// The rows' bytes from `from` on: the bytes buffered, then the source's.
std::size_t TableChunks::readRows(std::uint64_t from, char* into, std::size_t count) {
  std::size_t filled = 0;
  if (from < buffered_.size()) {
    filled = std::min<std::size_t>(count, buffered_.size() - static_cast<std::size_t>(from));
    std::memcpy(into, buffered_.data() + from, filled);
  }
  if (filled == count) return filled;
  const std::uint64_t ahead = from + filled - buffered_.size();
  return filled + source_.readAhead(ahead, {into + filled, count - filled});
}

void TableChunks::read(Chunk& chunk) noexcept {
  chunk.rowsFrom = chunk.rowsTo = chunk.size = 0;
  chunk.rowsEnd = 0;
  chunk.ending = Ending::kStop;
  try {
    readChunk(chunk);
  } catch (const Stop&) {
    chunk.ending = Ending::kStop;
  } catch (...) {
    // A failure of the source or of memory: the reading in turn meets it
    // again, in its place.
    chunk.ending = Ending::kStop;
    chunk.rowsFrom = chunk.rowsTo = 0;
  }
}

void TableChunks::readChunk(Chunk& chunk) {
  const std::uint64_t number = chunk.number;
  const std::uint64_t stretch = number * chunkBytes_;
  // The byte before the stretch says whether a row begins with it.
  const std::size_t lead = number == 0 ? 0 : 1;
  const std::uint64_t from = stretch - lead;
  const std::size_t wanted = chunkBytes_ + lead;
  // The next row start is most often near: small reads, as far as it, into
  // the room left after the stretch.
  const std::size_t piece = std::min<std::size_t>(chunkBytes_, std::size_t{1} << 16);
  bool told = false;
  try {
    if (chunk.capacity < wanted + 2 * piece) {
      chunk.bytes = std::make_unique_for_overwrite<char[]>(wanted + 2 * piece);
      chunk.capacity = wanted + 2 * piece;
    }
    chunk.size = readRows(from, chunk.bytes.get(), wanted);
    const std::span<const char> stretchBytes(chunk.bytes.get() + std::min(lead, chunk.size),
                                             chunk.size - std::min(lead, chunk.size));
    // Most stretches hold no quote at all, which memchr tells fastest.
    const bool quoted = std::memchr(stretchBytes.data(), '"', stretchBytes.size()) != nullptr;
    const bool parity = quoted && scanQuotes(stretchBytes, false).inQuotes;
    const bool before = quotesBefore(number);
    tellQuotesAfter(number, before != parity ? 1 : 0);
    told = true;
    const bool endsHere = chunk.size < wanted;
    chunk.ending = endsHere ? Ending::kLast : Ending::kMore;
    // Past the end, or in a row begun before: no rows, and no tail, the
    // bytes being those of a chunk before.
    chunk.rowsFrom = chunk.rowsTo = chunk.size;
    if (chunk.size <= lead) return;
    char* const bytes = chunk.bytes.get();
    // Where its rows begin: with the stretch, or after its first line end
    // outside quotes.
    if (number == 0 || (isLineEnd(bytes[0]) && !before)) {
      chunk.rowsFrom = lead;
    } else if (!quoted && !before) {
      const auto lineEnd = std::find_if(stretchBytes.begin(), stretchBytes.end(), isLineEnd);
      if (lineEnd == stretchBytes.end()) return;
      chunk.rowsFrom = lead + static_cast<std::size_t>(lineEnd - stretchBytes.begin()) + 1;
    } else {
      const QuoteScan first = scanQuotes(stretchBytes, before);
      if (first.afterFirstLineEnd == QuoteScan::kNone) return;
      chunk.rowsFrom = lead + first.afterFirstLineEnd;
    }
    // Where they end: where the next chunk's begin, or at the input's end,
    // the last row without a line end (if any) left as the tail.
    const auto endAtTheEnd = [&chunk] {
      const QuoteScan rows =
          scanQuotes({chunk.bytes.get() + chunk.rowsFrom, chunk.size - chunk.rowsFrom}, false);
      chunk.rowsTo =
          chunk.rowsFrom + (rows.afterLastLineEnd == QuoteScan::kNone ? 0 : rows.afterLastLineEnd);
      chunk.ending = Ending::kLast;
    };
    bool inQuotes = before != parity;
    if (endsHere) {
      endAtTheEnd();
    } else if (isLineEnd(bytes[chunk.size - 1]) && !inQuotes) {
      chunk.rowsTo = chunk.size;
    } else {
      for (;;) {
        if (chunk.size - lead >= kLongestChunk * chunkBytes_) {
          chunk.ending = Ending::kStop;
          return;
        }
        if (chunk.capacity - chunk.size < piece) {
          const std::size_t capacity = std::max(chunk.size + piece, chunk.capacity / 2 * 3);
          auto larger = std::make_unique_for_overwrite<char[]>(capacity);
          std::memcpy(larger.get(), chunk.bytes.get(), chunk.size);
          chunk.bytes = std::move(larger);
          chunk.capacity = capacity;
        }
        const std::size_t got = readRows(from + chunk.size, chunk.bytes.get() + chunk.size, piece);
        if (got == 0) {
          endAtTheEnd();
          break;
        }
        const QuoteScan more = scanQuotes({chunk.bytes.get() + chunk.size, got}, inQuotes);
        const std::size_t scanned = chunk.size;
        chunk.size += got;
        if (more.afterFirstLineEnd != QuoteScan::kNone) {
          chunk.rowsTo = scanned + more.afterFirstLineEnd;
          break;
        }
        inQuotes = more.inQuotes;
      }
    }
    chunk.rowsEnd = from + chunk.rowsTo;
  } catch (...) {
    if (!told) tellQuotesAfter(number, -1);
    throw;
  }
}

void TableChunks::resume(CsvLines& lines, std::uint64_t at) {
  if (at < buffered_.size()) {
    const auto rest = static_cast<std::size_t>(at);
    lines.resumeWith({buffered_.data() + rest, buffered_.size() - rest}, false, nullptr);
    return;
  }
  std::exception_ptr failure;
  try {
    source_.skip(at - buffered_.size());
  } catch (const InputError&) {
    failure = std::current_exception();
  }
  lines.resumeWith({}, false, failure);
}

}  // namespace jkspecies
