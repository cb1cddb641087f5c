// Where the bytes that give a table its shape lie, found many bytes at a time
// with Highway's vectors, the widest the processor runs. The input is taken
// in blocks of 64 bytes, each described by a 64-bit mask whose bit i stands
// for the block's byte i; every target gives the same masks, so that nothing
// read depends on the processor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace jkspecies {

inline constexpr std::size_t kBlockBytes = 64;

// What the bytes of a block are, one mask each.
struct BlockMasks {
  std::uint64_t delimiters;  // the delimiter
  std::uint64_t breaks;      // a quote, a CR or a LF
  std::uint64_t blanks;      // a space, or a tab where tabs are blanks
  std::uint64_t digits;      // 0 to 9
  std::uint64_t zeros;       // 0
};

// The masks of each of the `blocks` blocks of kBlockBytes bytes from
// `bytes`; `blankTab` is a tab where tabs are blanks, else a space.
void blockMasks(const char* bytes, std::size_t blocks, char delimiter, char blankTab,
                BlockMasks* masks);

// The same for the `size` bytes at `bytes`, fewer than kBlockBytes, as if a
// block ended in zeros after them.
BlockMasks blockMasksOfTail(const char* bytes, std::size_t size, char delimiter, char blankTab);

// Where the quotes of `bytes` leave the state of a table's cells: inside a
// quoted cell or not.
struct QuoteScan {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // The offsets just past the first and the last CR or LF of `bytes` outside
  // quotes; kNone where there is none.
  std::size_t afterFirstLineEnd = kNone;
  std::size_t afterLastLineEnd = kNone;
  // Whether the bytes end inside quotes.
  bool inQuotes = false;
};

// Scans `bytes`, inside quotes from their start where `inQuotes`. Each quote
// toggles the state, which is the state of a table read in strict RFC 4180
// wherever no quote before stands out of place (a doubled quote inside a
// quoted cell toggles twice).
QuoteScan scanQuotes(std::span<const char> bytes, bool inQuotes);

// The targets compiled that the processor runs, best first (the one the
// reader takes), and blockMasks with the kernels of one of them: for the
// tests, which hold every target to the same masks.
std::vector<std::string_view> runnableTargets();
void blockMasksOfTarget(std::string_view target, const char* bytes, std::size_t blocks,
                        char delimiter, char blankTab, BlockMasks* masks);

}  // namespace jkspecies
