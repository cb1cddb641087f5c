// The masks of a table's bytes: every target the processor runs gives those
// of a byte-by-byte reading of the same bytes, and the reader takes the best.
#include "input/csv_structure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace jkspecies {
namespace {

// The masks of one block, a byte at a time.
BlockMasks plainMasks(const char* block, char delimiter, char blankTab) {
  BlockMasks masks{0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < kBlockBytes; ++i) {
    const char c = block[i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (c == delimiter) masks.delimiters |= bit;
    if (c == '"' || c == '\r' || c == '\n') masks.breaks |= bit;
    if (c == ' ' || c == blankTab) masks.blanks |= bit;
    if (c >= '0' && c <= '9') masks.digits |= bit;
    if (c == '0') masks.zeros |= bit;
  }
  return masks;
}

// Bytes a table holds, and some it does not (high bytes, zeros, controls).
std::string randomBytes(std::mt19937_64& random, std::size_t size) {
  const std::string usual = "0123456789,;\t \"\r\nabcxyz.-";
  std::uniform_int_distribution<std::size_t> pick(0, usual.size() - 1);
  std::uniform_int_distribution<int> any(0, 255);
  std::bernoulli_distribution rare(0.1);
  std::string bytes(size, ' ');
  for (char& c : bytes) c = rare(random) ? static_cast<char>(any(random)) : usual[pick(random)];
  return bytes;
}

TEST(CsvStructureTest, EveryTargetGivesTheMasksOfAPlainReading) {
  const std::vector<std::string_view> targets = runnableTargets();
  ASSERT_FALSE(targets.empty());
  EXPECT_EQ(targets.back(), "baseline");
  std::mt19937_64 random(64);
  constexpr std::size_t kBlocks = 64;
  for (int round = 0; round < 50; ++round) {
    const std::string bytes = randomBytes(random, kBlocks * kBlockBytes);
    for (const auto& [delimiter, blankTab] :
         {std::pair{',', '\t'}, std::pair{'\t', ' '}, std::pair{';', '\t'}}) {
      for (const std::string_view target : targets) {
        SCOPED_TRACE(std::string(target));
        std::vector<BlockMasks> masks(kBlocks);
        blockMasksOfTarget(target, bytes.data(), kBlocks, delimiter, blankTab, masks.data());
        for (std::size_t block = 0; block < kBlocks; ++block) {
          const BlockMasks want =
              plainMasks(bytes.data() + block * kBlockBytes, delimiter, blankTab);
          ASSERT_EQ(masks[block].delimiters, want.delimiters) << "block " << block;
          ASSERT_EQ(masks[block].breaks, want.breaks) << "block " << block;
          ASSERT_EQ(masks[block].blanks, want.blanks) << "block " << block;
          ASSERT_EQ(masks[block].digits, want.digits) << "block " << block;
          ASSERT_EQ(masks[block].zeros, want.zeros) << "block " << block;
        }
      }
    }
  }
}

// The reader's masks are those of the best target that runs.
TEST(CsvStructureTest, TheReaderTakesTheBestTargetThatRuns) {
  std::mt19937_64 random(65);
  const std::string bytes = randomBytes(random, 8 * kBlockBytes);
  std::vector<BlockMasks> chosen(8);
  std::vector<BlockMasks> best(8);
  blockMasks(bytes.data(), 8, ',', '\t', chosen.data());
  blockMasksOfTarget(runnableTargets().front(), bytes.data(), 8, ',', '\t', best.data());
  for (std::size_t block = 0; block < 8; ++block) {
    EXPECT_EQ(chosen[block].breaks, best[block].breaks);
    EXPECT_EQ(chosen[block].digits, best[block].digits);
  }
  EXPECT_THROW(blockMasksOfTarget("NEON", bytes.data(), 1, ',', '\t', best.data()),
               std::invalid_argument);
}

}  // namespace
}  // namespace jkspecies
