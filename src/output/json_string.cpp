#include "output/json_string.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace jkspecies {

namespace {

// What a byte is to the escaping: copied as it is, escaped, or the start of
// a sequence of more than one byte (or a byte that starts none).
enum class ByteKind : std::uint8_t { kPlain, kShortEscape, kHexEscape, kMultiByte };

constexpr std::array<ByteKind, 256> kByteKinds = [] {
  std::array<ByteKind, 256> kinds{};
  for (std::size_t byte = 0; byte < 0x20; ++byte) kinds[byte] = ByteKind::kHexEscape;
  for (const char escaped : {'\b', '\t', '\n', '\f', '\r', '"', '\\'}) {
    kinds[static_cast<unsigned char>(escaped)] = ByteKind::kShortEscape;
  }
  for (std::size_t byte = 0x80; byte < 0x100; ++byte) kinds[byte] = ByteKind::kMultiByte;
  return kinds;
}();

// The letter after the backslash of a short escape.
char shortEscapeLetter(unsigned char byte) {
  switch (byte) {
    case '\b':
      return 'b';
    case '\t':
      return 't';
    case '\n':
      return 'n';
    case '\f':
      return 'f';
    case '\r':
      return 'r';
    default:
      return static_cast<char>(byte);  // the quote and the backslash stand for themselves
  }
}

char* writeHexEscape(char* out, unsigned char byte) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::memcpy(out, "\\u00", 4);
  out[4] = kDigits[byte >> 4];
  out[5] = kDigits[byte & 0xF];
  return out + 6;
}

// The range the first continuation byte after `lead` must lie in, which
// rules out overlong forms, the surrogates and code points above U+10FFFF;
// the bytes after it are 0x80..0xBF. Lengths of 0 mark a byte that starts no
// sequence: a continuation byte, C0, C1, F5..FF.
struct LeadByte {
  std::uint8_t length;  // of the whole sequence
  std::uint8_t low;
  std::uint8_t high;
};

constexpr LeadByte leadByte(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// How many bytes from `first` form one valid UTF-8 character, or, as a
// negative count, how many a broken piece there takes (at least 1), which
// one U+FFFD replaces.
std::ptrdiff_t sequenceLength(const unsigned char* first, const unsigned char* last) {
  const LeadByte lead = leadByte(*first);
  if (lead.length == 0) return -1;
  std::ptrdiff_t length = 1;
  std::uint8_t low = lead.low;
  std::uint8_t high = lead.high;
  while (length < lead.length) {
    if (first + length == last || first[length] < low || first[length] > high) return -length;
    ++length;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

// Whether none of the eight bytes of `word` needs more than a copy: none
// below 0x20, none of 0x80 and above, no quote, no backslash.
constexpr bool allPlain(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  const auto hasZeroByte = [](std::uint64_t x) { return ((x - kOnes) & ~x & kHighBits) != 0; };
  const bool belowSpace = ((word - 0x20 * kOnes) & ~word & kHighBits) != 0;
  return !belowSpace && (word & kHighBits) == 0 && !hasZeroByte(word ^ ('"' * kOnes)) &&
         !hasZeroByte(word ^ ('\\' * kOnes));
}

}  // namespace

char* writeJsonString(char* out, std::string_view text) {
  const auto* byte = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const last = byte + text.size();
  *out++ = '"';
  while (byte != last) {
    // Eight plain bytes at a time, the usual case of a title; the room for
    // six bytes per byte leaves space for the copy.
    while (last - byte >= 8) {
      std::uint64_t word;
      std::memcpy(&word, byte, 8);
      if (!allPlain(word)) break;
      std::memcpy(out, byte, 8);
      out += 8;
      byte += 8;
    }
    // Then one at a time, up to the next byte that needs more than a copy.
    while (byte != last && kByteKinds[*byte] == ByteKind::kPlain) {
      *out++ = static_cast<char>(*byte++);
    }
    if (byte == last) break;
    switch (kByteKinds[*byte]) {
      case ByteKind::kPlain:  // not here: copied above
        break;
      case ByteKind::kShortEscape:
        *out++ = '\\';
        *out++ = shortEscapeLetter(*byte++);
        break;
      case ByteKind::kHexEscape:
        out = writeHexEscape(out, *byte++);
        break;
      case ByteKind::kMultiByte: {
        const std::ptrdiff_t length = sequenceLength(byte, last);
        if (length > 0) {
          std::memcpy(out, byte, static_cast<std::size_t>(length));
          out += length;
          byte += length;
        } else {
          std::memcpy(out, "\xEF\xBF\xBD", 3);
          out += 3;
          byte += -length;
        }
        break;
      }
    }
  }
  *out++ = '"';
  return out;
}

std::string jsonString(std::string_view text) {
  std::string json(jsonStringCapacity(text.size()), '\0');
  json.resize(static_cast<std::size_t>(writeJsonString(json.data(), text) - json.data()));
  return json;
}

}  // namespace jkspecies
