// Compiled once for each of Highway's targets (foreach_target.h includes this
// file again for each), and dispatched at run time to the best the processor
// has. The masks are made of comparisons alone, which every target computes
// alike.
//
// The dispatch is this file's own, from Highway's headers alone: Debian's
// libhwy measures its timer as it is loaded, some 2.7 ms of every run (the
// dialogue of one data set took twice as long with it), and its dispatch is
// all the program took of it. The kernels need no instruction beyond the
// vectors' own, so that a target is the processor's vector extensions alone.
#include "input/csv_structure.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <stdexcept>

#define HWY_DISABLE_PCLMUL_AES
#define HWY_DISABLE_BMI2_FMA
#define HWY_DISABLE_F16C
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "input/csv_structure.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
// Included after foreach_target.h, as Highway wants.
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace jkspecies {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// At most 64 lanes: a block is one vector or several.
using Bytes = hn::CappedTag<std::uint8_t, kBlockBytes>;

// The mask's bits in lane order, from the bytes StoreMaskBits writes (lane i
// at bit i % 8 of byte i / 8, on every target and byte order).
template <class M>
HWY_INLINE std::uint64_t bitsOf(Bytes d, M mask) {
  std::uint8_t bytes[kBlockBytes / 8] = {};
  const std::size_t count = hn::StoreMaskBits(d, mask, bytes);
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < count; ++i) bits |= std::uint64_t{bytes[i]} << (8 * i);
  return bits;
}

void BlockMasksOf(const char* bytes, std::size_t blocks, char delimiter, char blankTab,
                  BlockMasks* masks) {
  const Bytes d;
  const std::size_t lanes = hn::Lanes(d);
  const auto delimiters = hn::Set(d, static_cast<std::uint8_t>(delimiter));
  const auto quotes = hn::Set(d, std::uint8_t{'"'});
  const auto lineFeeds = hn::Set(d, std::uint8_t{'\n'});
  const auto returns = hn::Set(d, std::uint8_t{'\r'});
  const auto spaces = hn::Set(d, std::uint8_t{' '});
  const auto tabs = hn::Set(d, static_cast<std::uint8_t>(blankTab));
  const auto zero = hn::Set(d, std::uint8_t{'0'});
  const auto nine = hn::Set(d, std::uint8_t{9});
  const auto* from = reinterpret_cast<const std::uint8_t*>(bytes);
  for (std::size_t block = 0; block < blocks; ++block, from += kBlockBytes) {
    BlockMasks found{0, 0, 0, 0, 0};
    for (std::size_t lane = 0; lane < kBlockBytes; lane += lanes) {
      const auto v = hn::LoadU(d, from + lane);
      // Digits are the bytes whose distance above '0' is at most 9.
      const auto aboveZero = hn::Sub(v, zero);
      found.delimiters |= bitsOf(d, hn::Eq(v, delimiters)) << lane;
      found.breaks |=
          bitsOf(d, hn::Or(hn::Eq(v, quotes), hn::Or(hn::Eq(v, lineFeeds), hn::Eq(v, returns))))
          << lane;
      found.blanks |= bitsOf(d, hn::Or(hn::Eq(v, spaces), hn::Eq(v, tabs))) << lane;
      found.digits |= bitsOf(d, hn::Eq(hn::Min(aboveZero, nine), aboveZero)) << lane;
      found.zeros |= bitsOf(d, hn::Eq(v, zero)) << lane;
    }
    masks[block] = found;
  }
}

void QuoteAndLineEndMasks(const char* bytes, std::size_t blocks, std::uint64_t* quoteMasks,
                          std::uint64_t* lineEndMasks) {
  const Bytes d;
  const std::size_t lanes = hn::Lanes(d);
  const auto quotes = hn::Set(d, std::uint8_t{'"'});
  const auto lineFeeds = hn::Set(d, std::uint8_t{'\n'});
  const auto returns = hn::Set(d, std::uint8_t{'\r'});
  const auto* from = reinterpret_cast<const std::uint8_t*>(bytes);
  for (std::size_t block = 0; block < blocks; ++block, from += kBlockBytes) {
    std::uint64_t quoteMask = 0;
    std::uint64_t lineEndMask = 0;
    for (std::size_t lane = 0; lane < kBlockBytes; lane += lanes) {
      const auto v = hn::LoadU(d, from + lane);
      quoteMask |= bitsOf(d, hn::Eq(v, quotes)) << lane;
      lineEndMask |= bitsOf(d, hn::Or(hn::Eq(v, lineFeeds), hn::Eq(v, returns))) << lane;
    }
    quoteMasks[block] = quoteMask;
    lineEndMasks[block] = lineEndMask;
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace jkspecies
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace jkspecies {

namespace {

struct Kernels {
  decltype(&HWY_STATIC_DISPATCH(BlockMasksOf)) blockMasks;
  decltype(&HWY_STATIC_DISPATCH(QuoteAndLineEndMasks)) quoteAndLineEndMasks;
};

struct Target {
  std::string_view name;
  bool (*runs)();  // on this processor and its operating system
  Kernels kernels;
};

#define JKSPECIES_KERNELS_OF(ns) \
  Kernels { &ns::BlockMasksOf, &ns::QuoteAndLineEndMasks }

// The targets compiled, best first; the compiler's own baseline last.
const Target kTargets[] = {
#if HWY_TARGETS & HWY_AVX3
    {"AVX3",
     [] {
       return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
              __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
     },
     JKSPECIES_KERNELS_OF(N_AVX3)},
#endif
#if HWY_TARGETS & HWY_AVX2
    {"AVX2", [] { return __builtin_cpu_supports("avx2") != 0; }, JKSPECIES_KERNELS_OF(N_AVX2)},
#endif
#if HWY_TARGETS & HWY_SSE4
    {"SSE4", [] { return __builtin_cpu_supports("sse4.2") != 0; }, JKSPECIES_KERNELS_OF(N_SSE4)},
#endif
#if HWY_TARGETS & HWY_SSSE3
    {"SSSE3", [] { return __builtin_cpu_supports("ssse3") != 0; }, JKSPECIES_KERNELS_OF(N_SSSE3)},
#endif
    {"baseline", [] { return true; },
     Kernels{&HWY_STATIC_DISPATCH(BlockMasksOf), &HWY_STATIC_DISPATCH(QuoteAndLineEndMasks)}},
};

#undef JKSPECIES_KERNELS_OF

bool runs(const Target& target) {
  __builtin_cpu_init();
  return target.runs();
}

// The kernels of the best target that runs here, chosen once.
const Kernels& kernels() {
  static const Kernels chosen = [] {
    for (const Target& target : kTargets) {
      if (runs(target)) return target.kernels;
    }
    return kTargets[std::size(kTargets) - 1].kernels;
  }();
  return chosen;
}

}  // namespace

void blockMasks(const char* bytes, std::size_t blocks, char delimiter, char blankTab,
                BlockMasks* masks) {
  kernels().blockMasks(bytes, blocks, delimiter, blankTab, masks);
}

BlockMasks blockMasksOfTail(const char* bytes, std::size_t size, char delimiter, char blankTab) {
  // A zero byte is none of them.
  char block[kBlockBytes] = {};
  std::memcpy(block, bytes, std::min(size, kBlockBytes));
  BlockMasks masks;
  blockMasks(block, 1, delimiter, blankTab, &masks);
  return masks;
}

namespace {

// Bit i of the result is the parity of bits 0 .. i of `bits`: inside quotes
// from the bit of an opening quote up to the bit before its closing one.
std::uint64_t prefixParity(std::uint64_t bits) {
  for (int shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
  return bits;
}

// Blocks masked per call: 8 KiB of masks, in the first-level cache.
constexpr std::size_t kBlocksPerPass = 512;

}  // namespace

QuoteScan scanQuotes(std::span<const char> bytes, bool inQuotes) {
  QuoteScan scan;
  std::uint64_t quoteMasks[kBlocksPerPass];
  std::uint64_t lineEndMasks[kBlocksPerPass];
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    const std::size_t left = bytes.size() - offset;
    std::size_t blocks = std::min(left / kBlockBytes, kBlocksPerPass);
    if (blocks == 0) {
      char block[kBlockBytes] = {};
      std::memcpy(block, bytes.data() + offset, left);
      kernels().quoteAndLineEndMasks(block, 1, quoteMasks, lineEndMasks);
      blocks = 1;
    } else {
      kernels().quoteAndLineEndMasks(bytes.data() + offset, blocks, quoteMasks, lineEndMasks);
    }
    for (std::size_t block = 0; block < blocks; ++block, offset += kBlockBytes) {
      const std::uint64_t quotes = quoteMasks[block];
      const std::uint64_t inside = quotes == 0
                                       ? (inQuotes ? ~std::uint64_t{0} : 0)
                                       : prefixParity(quotes) ^ (inQuotes ? ~std::uint64_t{0} : 0);
      const std::uint64_t outside = lineEndMasks[block] & ~inside;
      if (outside != 0) {
        if (scan.afterFirstLineEnd == QuoteScan::kNone) {
          scan.afterFirstLineEnd = offset + static_cast<std::size_t>(std::countr_zero(outside)) + 1;
        }
        scan.afterLastLineEnd =
            offset + kBlockBytes - static_cast<std::size_t>(std::countl_zero(outside));
      }
      inQuotes = (inside >> 63) != 0;
    }
  }
  scan.inQuotes = inQuotes;
  return scan;
}

std::vector<std::string_view> runnableTargets() {
  std::vector<std::string_view> names;
  for (const Target& target : kTargets) {
    if (runs(target)) names.push_back(target.name);
  }
  return names;
}

void blockMasksOfTarget(std::string_view name, const char* bytes, std::size_t blocks,
                        char delimiter, char blankTab, BlockMasks* masks) {
  for (const Target& target : kTargets) {
    if (target.name == name && runs(target)) {
      target.kernels.blockMasks(bytes, blocks, delimiter, blankTab, masks);
      return;
    }
  }
  throw std::invalid_argument("no such target runs here");
}

}  // namespace jkspecies
#endif  // HWY_ONCE
