/*
 * Cuts in-memory tables into chunks of whole rows with TableChunks and checks that the chunks,
 * taken by rising number, hold the bytes in order and break only at line ends outside quotes.
 * cut() drives the reader on one thread and gathers rows, ending and tail in a Cut, which both the
 * listed cases and a test on random text examine. The last test makes a read fail and follows how
 * the stop carries over to later chunks.
 */
#include "input/table_chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "support/memory_streams.h"

namespace jkspecies {
namespace {

struct Cut {
  std::vector<std::string> chunks;  // the rows of each, in order
  TableChunks::Ending ending = TableChunks::Ending::kMore;
  std::string tail;  // after the last chunk's rows, where the input ends
  // Offset just past the last row gathered, counted from the first buffered byte.
  std::uint64_t rowsEnd = 0;
};

// Reads the chunks one after another on this thread, up to the last or to
// one that cannot be read.
Cut cut(const std::string& buffered, const std::string& input, std::size_t chunkBytes) {
  MemorySource source(input, 4096, true);
  // The buffered bytes come before those of the source, and the stretches are counted from the
  // first of them: with \"a,1\\n\" buffered and stretches of 8, chunk 0 takes one row from the
  // buffer and one from the source.
  TableChunks chunks(source, std::span<const char>(buffered.data(), buffered.size()), chunkBytes);
  Cut result;
  TableChunks::Chunk chunk;
  // One Chunk is used again for each number, so its rows are copied into strings before the next
  // read.
  for (std::uint64_t number = 0;; ++number) {
    chunk.number = number;
    chunks.read(chunk);
    result.ending = chunk.ending;
    if (chunk.ending == TableChunks::Ending::kStop) return result;
    // A chunk holds no rows where none begins in its stretch. With stretches of 4, a row from byte
    // 4 to 14 leaves the stretch of bytes 8 to 11 empty; rowsEnd then keeps its value.
    if (chunk.rowsTo > chunk.rowsFrom) {
      result.chunks.emplace_back(chunk.rows().data(), chunk.rows().size());
      result.rowsEnd = chunk.rowsEnd;
    }
    if (chunk.ending == TableChunks::Ending::kLast) {
      result.tail.assign(chunk.tail().data(), chunk.tail().size());
      return result;
    }
  }
}

using Ending = TableChunks::Ending;

struct ChunkCase {
  std::string name;
  std::string buffered;
  std::string input;
  std::size_t chunkBytes;
  std::vector<std::string> chunks;
  Ending ending;
  std::string tail;
};

// Googletest names a failing case through this, in place of dumping its bytes.
void PrintTo(const ChunkCase& c, std::ostream* out) { *out << c.name; }

class TableChunksTest : public testing::TestWithParam<ChunkCase> {};

TEST_P(TableChunksTest, HoldTheRowsThatBeginInTheirStretch) {
  const ChunkCase& c = GetParam();
  const Cut result = cut(c.buffered, c.input, c.chunkBytes);
  EXPECT_EQ(result.chunks, c.chunks);
  EXPECT_EQ(result.ending, c.ending);
  EXPECT_EQ(result.tail, c.tail);
}

// In the first case the rows begin at bytes 0, 4, 8 and 13: the first two belong to stretch 0, the
// others to stretch 1. In the quoted case the rows begin at bytes 0, 8 and 16, one in each stretch
// of 6, as the line ends inside quotes begin none.
INSTANTIATE_TEST_SUITE_P(
    Tables, TableChunksTest,
    testing::Values(
        // Chunk k: the rows that begin in bytes 8 k .. 8 k + 7.
        ChunkCase{"RowsThatBeginInEachStretch",
                  "a,1\n",
                  "b,2\nc,3\r\nd,4\n",
                  8,
                  {"a,1\nb,2\n", "c,3\r\nd,4\n"},
                  Ending::kLast,
                  ""},
        ChunkCase{"ARowThatBeginsWithTheStretch",
                  "",
                  "a,1\nb,2\nc,3\n",
                  4,
                  {"a,1\n", "b,2\n", "c,3\n"},
                  Ending::kLast,
                  ""},
        ChunkCase{"TheLastRowWithoutLineEndIsTheTail",
                  "",
                  "a,1\nb,2\nc",
                  4,
                  {"a,1\n", "b,2\n"},
                  Ending::kLast,
                  "c"},
        ChunkCase{"QuotedLineEndsBeginNoRow",
                  "",
                  "\"x\ny\",1\n\"\"\"\n\",2\nz,3\n",
                  6,
                  {"\"x\ny\",1\n", "\"\"\"\n\",2\n", "z,3\n"},
                  Ending::kLast,
                  ""},
        ChunkCase{
            "ACarriageReturnAloneEndsARow", "", "a\rb\rc", 2, {"a\r", "b\r"}, Ending::kLast, "c"},
        ChunkCase{"ARowAcrossStretchesIsTheChunkWhereItBegins",
                  "",
                  "a,1\nbbbbbbbbbb\nc\n",
                  4,
                  {"a,1\n", "bbbbbbbbbb\n", "c\n"},
                  Ending::kLast,
                  ""},
        // No line end outside quotes in kLongestChunk chunk sizes: the rest
        // is left to be read in turn.
        ChunkCase{"AQuoteNeverClosed",
                  "",
                  "a,1\n\"b" + std::string(40, '\n'),
                  4,
                  {"a,1\n"},
                  Ending::kStop,
                  ""},
        ChunkCase{"ARowLongerThanTheLongestChunk",
                  "",
                  "a,1\n" + std::string(40, 'x') + "\n",
                  4,
                  {"a,1\n"},
                  Ending::kStop,
                  ""},
        ChunkCase{"NothingAfterTheHeader", "", "", 8, {}, Ending::kLast, ""}));

// Whatever the chunk size, the chunks' rows and the tail are the bytes in
// order, and each chunk ends just after a line end with an even number of
// quotes before it.
TEST(TableChunksPropertyTest, ChunksAreWholeRowsOfTheBytesInOrder) {
  // The seed is fixed, so a failing input comes back on the next run.
  std::mt19937 random(77);
  const std::string kParts[] = {"a", ",", "\n", "\r\n", "\"", "\"\"", "12", "\r"};
  for (int i = 0; i < 3000; ++i) {
    std::string input;
    for (int n = std::uniform_int_distribution<int>(0, 60)(random); n > 0; --n) {
      input += kParts[std::uniform_int_distribution<std::size_t>(0, 7)(random)];
    }
    // The split may fall anywhere, also inside a quoted cell or between a carriage return and its
    // line feed.
    const auto split = std::uniform_int_distribution<std::size_t>(0, input.size())(random);
    const auto chunkBytes = std::uniform_int_distribution<std::size_t>(1, 20)(random);
    const Cut result = cut(input.substr(0, split), input.substr(split), chunkBytes);
    std::string joined;
    for (const std::string& chunk : result.chunks) {
      EXPECT_TRUE(chunk.back() == '\n' || chunk.back() == '\r') << input;
      joined += chunk;
      // A doubled quote adds two, so an even number up to here means that the chunk ends outside
      // quotes.
      EXPECT_EQ(std::count(joined.begin(), joined.end(), '"') % 2, 0) << input;
    }
    EXPECT_EQ(result.rowsEnd, joined.size()) << input;
    if (result.ending == Ending::kLast) {
      EXPECT_EQ(joined + result.tail, input) << input;
      // The tail holds no line end outside quotes.
      bool quoted = false;
      for (const char c : result.tail) {
        // Each quote flips the state. For the tail \"x and a line end, the first byte sets
        // `quoted`, so the line end after it is allowed.
        quoted = quoted != (c == '"');
        EXPECT_TRUE(quoted || (c != '\n' && c != '\r')) << input;
      }
    } else {
      // After a stop the rest of the input has not been gathered, so the rows can be compared with
      // its beginning alone.
      ASSERT_EQ(result.ending, Ending::kStop) << input;
      EXPECT_TRUE(input.starts_with(joined)) << input;
    }
  }
}

// Fails to read past byte 8.
class FailingAhead : public MemorySource {
 public:
  FailingAhead() : MemorySource("a,1\nb,2\nc,3\nd,4\n", 4096, true) {}
  std::size_t readAhead(std::uint64_t ahead, std::span<char> buffer) override {
    // The 16 bytes are four rows of 4. A read that reaches beyond byte 8 throws, so the first two
    // rows are within reach and the others are not.
    if (ahead + buffer.size() > 8) throw InputError("Input/output error");
    return MemorySource::readAhead(ahead, buffer);
  }
};

TEST(TableChunksFailureTest, AChunkThatCannotBeReadStopsItAndEveryChunkAfter) {
  FailingAhead source;
  TableChunks chunks(source, {}, 4);
  TableChunks::Chunk chunk;
  for (std::uint64_t number = 0; number < 4; ++number) {
    chunk.number = number;
    chunks.read(chunk);
    // read() reports the failure through `ending`: an exception leaving it would end the test
    // here.
    EXPECT_EQ(chunk.ending, number < 2 ? Ending::kMore : Ending::kStop) << "chunk " << number;
  }
}

}  // namespace
}  // namespace jkspecies
