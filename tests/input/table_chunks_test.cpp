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
  std::vector<std::string> chunks;
  std::string rest;
  bool ended = false;
};

Cut cut(const std::string& buffered, const std::string& input, std::size_t chunkBytes,
        std::size_t readSize = 4096) {
  MemorySource source(input, readSize);
  TableChunks chunks(source, std::span<const char>(buffered.data(), buffered.size()), false,
                     chunkBytes);
  Cut result;
  TableChunks::Chunk chunk;
  while (chunks.next(chunk)) result.chunks.emplace_back(chunk.bytes.get(), chunk.size);
  result.rest.assign(chunks.rest().data(), chunks.rest().size());
  result.ended = chunks.ended();
  EXPECT_EQ(chunks.failure(), nullptr);
  return result;
}

struct ChunkCase {
  std::string name;
  std::string buffered;
  std::string input;
  std::size_t chunkBytes;
  std::vector<std::string> chunks;
  std::string rest;
  bool ended = true;
};

void PrintTo(const ChunkCase& c, std::ostream* out) { *out << c.name; }

class TableChunksTest : public testing::TestWithParam<ChunkCase> {};

// Where a chunk is cut follows the reads too: these are reads of 4096.
TEST_P(TableChunksTest, CutsAfterLineEndsOutsideQuotes) {
  const ChunkCase& c = GetParam();
  const Cut result = cut(c.buffered, c.input, c.chunkBytes);
  EXPECT_EQ(result.chunks, c.chunks);
  EXPECT_EQ(result.rest, c.rest);
  EXPECT_EQ(result.ended, c.ended);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TableChunksTest,
    testing::Values(
        // Each chunk takes what the reads bring up to the chunk size, cut
        // after its last line end; the rest of the row begins the next.
        ChunkCase{"RowsUpToTheChunkSize",
                  "a,1\n",
                  "b,2\nc,3\r\nd,4\n",
                  8,
                  {"a,1\nb,2\n", "c,3\r\n", "d,4\n"},
                  ""},
        ChunkCase{"TheLastRowWithoutLineEndIsLeft", "", "a,1\nb,2\nc", 4, {"a,1\n", "b,2\n"}, "c"},
        // A chunk without a line end outside quotes grows.
        ChunkCase{"QuotedLineEndsAreNoCut",
                  "",
                  "\"x\ny\",1\n\"\"\"\n\",2\nz,3\n",
                  6,
                  {"\"x\ny\",1\n", "\"\"\"\n\",2\nz,3\n"},
                  ""},
        ChunkCase{"ACarriageReturnAloneEndsARow", "", "a\rb\rc", 2, {"a\r", "b\r"}, "c"},
        // No line end outside quotes in kLongestChunk chunk sizes: what was
        // read is left to be read in turn, and the rest of the source.
        ChunkCase{"AQuoteNeverClosed",
                  "",
                  "a,1\n\"b" + std::string(40, '\n'),
                  4,
                  {"a,1\n"},
                  "\"b" + std::string(14, '\n'),
                  false},
        ChunkCase{"ARowLongerThanTheLongestChunk",
                  "",
                  "a,1\n" + std::string(40, 'x') + "\n",
                  4,
                  {"a,1\n"},
                  std::string(16, 'x'),
                  false},
        ChunkCase{"NothingAfterTheHeader", "", "", 8, {}, ""}));

// Whatever the reads and the chunk size, the chunks and the rest are the
// bytes in order, and each chunk ends just after a line end with an even
// number of quotes before it.
TEST(TableChunksPropertyTest, ChunksAreWholeRowsOfTheBytesInOrder) {
  std::mt19937 random(77);
  const std::string kParts[] = {"a", ",", "\n", "\r\n", "\"", "\"\"", "12", "\r"};
  for (int i = 0; i < 2000; ++i) {
    std::string input;
    for (int n = std::uniform_int_distribution<int>(0, 60)(random); n > 0; --n) {
      input += kParts[std::uniform_int_distribution<std::size_t>(0, 7)(random)];
    }
    const auto chunkBytes = std::uniform_int_distribution<std::size_t>(1, 20)(random);
    const auto readSize = std::uniform_int_distribution<std::size_t>(1, 9)(random);
    const Cut result = cut("", input, chunkBytes, readSize);
    std::string joined;
    for (const std::string& chunk : result.chunks) {
      ASSERT_FALSE(chunk.empty()) << input;
      EXPECT_TRUE(chunk.back() == '\n' || chunk.back() == '\r') << input;
      const auto quotesBefore = std::count(joined.begin(), joined.end(), '"') +
                                std::count(chunk.begin(), chunk.end(), '"');
      EXPECT_EQ(quotesBefore % 2, 0) << input;
      joined += chunk;
    }
    joined += result.rest;
    EXPECT_TRUE(input.starts_with(joined)) << input;
    if (result.ended) {
      EXPECT_EQ(joined, input);
    }
  }
}

class FailingAfter : public ByteSource {
 public:
  std::size_t read(std::span<char> buffer) override {
    if (served_) throw InputError("Input/output error");
    served_ = true;
    const std::string_view bytes = "a,1\nb,2\nc";
    return bytes.copy(buffer.data(), std::min(buffer.size(), bytes.size()));
  }

 private:
  bool served_ = false;
};

TEST(TableChunksFailureTest, TheRowsBeforeAFailureAreChunksAndItsPartialRowTheRest) {
  FailingAfter source;
  TableChunks chunks(source, {}, false, 64);
  TableChunks::Chunk chunk;
  ASSERT_TRUE(chunks.next(chunk));
  EXPECT_EQ(std::string(chunk.bytes.get(), chunk.size), "a,1\nb,2\n");
  EXPECT_FALSE(chunks.next(chunk));
  EXPECT_EQ(std::string(chunks.rest().data(), chunks.rest().size()), "c");
  EXPECT_FALSE(chunks.ended());
  ASSERT_NE(chunks.failure(), nullptr);
  EXPECT_THROW(std::rethrow_exception(chunks.failure()), InputError);
}

}  // namespace
}  // namespace jkspecies
