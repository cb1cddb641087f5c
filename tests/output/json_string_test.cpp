// Our JSON strings against nlohmann-json's dump (error_handler_t::replace,
// without ensure_ascii), byte for byte: every byte value alone and inside
// text, every pair of bytes, the sequences that start with a byte of 0x80 and
// above followed by bytes at the edges of the UTF-8 ranges, and random texts
// from a fixed seed.
#include "output/json_string.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace jkspecies {
namespace {

std::string libraryString(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Checks one text, and returns whether ours matched, so that loops over many
// stop reporting after the first few differences.
bool matchesLibrary(const std::string& text) {
  const std::string ours = jsonString(text);
  const std::string expected = libraryString(text);
  EXPECT_EQ(ours, expected) << "text bytes: " << testing::PrintToString(text);
  EXPECT_LE(ours.size(), jsonStringCapacity(text.size()));
  return ours == expected;
}

std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (const int value : values) text += static_cast<char>(value);
  return text;
}

TEST(JsonStringTest, EscapesQuotesBackslashesAndControlBytes) {
  EXPECT_EQ(jsonString("a\"b\\c\n\t\x01"), "\"a\\\"b\\\\c\\n\\t\\u0001\"");
  EXPECT_EQ(jsonString(bytes({0x08, 0x0C, 0x0D, 0x1F, 0x7F, '/'})), "\"\\b\\f\\r\\u001f\x7F/\"");
  EXPECT_EQ(jsonString(""), "\"\"");
}

TEST(JsonStringTest, ReplacesEachBrokenPieceOfUtf8ByOneReplacementCharacter) {
  const std::string kReplacement = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    std::string expected;  // between the quotes
  };
  const std::vector<Case> cases = {
      {bytes({0xC3, 0xA9}), bytes({0xC3, 0xA9})},                          // kept
      {bytes({0xF4, 0x8F, 0xBF, 0xBF}), bytes({0xF4, 0x8F, 0xBF, 0xBF})},  // U+10FFFF
      {bytes({0xC3}), kReplacement},                                       // cut at the end
      {bytes({0xE2, 0x82}), kReplacement},
      {bytes({0xE2, 0x82, 'A'}), kReplacement + "A"},  // the A read again
      {bytes({0xC3, '"'}), kReplacement + "\\\""},
      {bytes({0xC0, 0xAF}), kReplacement + kReplacement},  // overlong
      {bytes({0xE0, 0x80, 0x80}), kReplacement + kReplacement + kReplacement},
      {bytes({0xED, 0xA0, 0x80}), kReplacement + kReplacement + kReplacement},  // surrogate
      {bytes({0xF4, 0x90, 0x80, 0x80}), kReplacement + kReplacement + kReplacement + kReplacement},
      {bytes({0xF0, 0x9F, 0x90}), kReplacement},  // one piece
      {bytes({0xF0, 0x9F, 0xC3, 0xA9}), kReplacement + bytes({0xC3, 0xA9})},
      {bytes({0x80, 0xBF}), kReplacement + kReplacement},  // lone continuations
      {bytes({0xF5, 0x80}), kReplacement + kReplacement},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jsonString(c.text), "\"" + c.expected + "\"") << testing::PrintToString(c.text);
    matchesLibrary(c.text);
  }
}

TEST(JsonStringTest, EveryByteAloneAndInsideTextAsTheLibraryWritesIt) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string alone(1, static_cast<char>(byte));
    ASSERT_TRUE(matchesLibrary(alone));
    ASSERT_TRUE(matchesLibrary("AB" + alone + "CD"));
    ASSERT_TRUE(matchesLibrary(alone + alone + "x" + alone));
    // At every place of a run of plain letters long enough to be copied
    // eight bytes at a time.
    for (std::size_t place = 0; place < 24; ++place) {
      std::string text(24, 'm');
      text[place] = static_cast<char>(byte);
      ASSERT_TRUE(matchesLibrary(text));
      ASSERT_TRUE(matchesLibrary(text.substr(0, place + 1)));
    }
  }
}

TEST(JsonStringTest, EveryPairOfBytesAsTheLibraryWritesIt) {
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const std::string pair = bytes({first, second});
      ASSERT_TRUE(matchesLibrary(pair));
      ASSERT_TRUE(matchesLibrary("a" + pair + "z"));
    }
  }
}

TEST(JsonStringTest, LongerSequencesAtTheEdgesOfTheRangesAsTheLibraryWritesThem) {
  constexpr std::array<int, 18> kEdges = {0x00, 0x22, 0x41, 0x5C, 0x7F, 0x80, 0x8F, 0x90, 0x9F,
                                          0xA0, 0xBF, 0xC0, 0xC2, 0xE0, 0xED, 0xF0, 0xF4, 0xFF};
  for (int lead = 0x80; lead < 0x100; ++lead) {
    for (const int second : kEdges) {
      for (const int third : kEdges) {
        ASSERT_TRUE(matchesLibrary(bytes({lead, second, third})));
        for (const int fourth : kEdges) {
          ASSERT_TRUE(matchesLibrary(bytes({lead, second, third, fourth, 'q'})));
        }
      }
    }
  }
}

// A random text of valid characters of one to four bytes and of broken
// pieces: cut sequences, overlong forms, surrogates, code points past
// U+10FFFF, lone continuation bytes and bytes that start nothing.
std::string randomMix(std::mt19937& random) {
  const auto below = [&](std::uint32_t bound) {
    return static_cast<std::uint32_t>(random() % bound);
  };
  const auto encoded = [](std::uint32_t code) {
    std::string text;
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      text += bytes({0xC0 | static_cast<int>(code >> 6), 0x80 | static_cast<int>(code & 0x3F)});
    } else if (code < 0x10000) {
      text +=
          bytes({0xE0 | static_cast<int>(code >> 12), 0x80 | static_cast<int>((code >> 6) & 0x3F),
                 0x80 | static_cast<int>(code & 0x3F)});
    } else {
      text += bytes(
          {0xF0 | static_cast<int>(code >> 18), 0x80 | static_cast<int>((code >> 12) & 0x3F),
           0x80 | static_cast<int>((code >> 6) & 0x3F), 0x80 | static_cast<int>(code & 0x3F)});
    }
    return text;
  };
  std::string text;
  const std::uint32_t pieces = below(40);
  for (std::uint32_t piece = 0; piece < pieces; ++piece) {
    switch (below(9)) {
      case 0:
        text += static_cast<char>(below(0x80));
        break;
      case 1:
        text += encoded(0x80 + below(0x800 - 0x80));
        break;
      case 2:
        text += encoded(0x800 + below(0x10000 - 0x800));  // surrogates included
        break;
      case 3:
        text += encoded(0x10000 + below(0x200000 - 0x10000));  // past U+10FFFF included
        break;
      case 4: {
        const std::string whole = encoded(0x80 + below(0x110000 - 0x80));
        text += whole.substr(0, 1 + below(static_cast<std::uint32_t>(whole.size() - 1)));
        break;
      }
      case 5:
        text += bytes({0xC0 + static_cast<int>(below(2)), 0x80 + static_cast<int>(below(0x40))});
        break;
      case 6:
        text += bytes(
            {0xE0, 0x80 + static_cast<int>(below(0x20)), 0x80 + static_cast<int>(below(0x40))});
        break;
      case 7:
        text += static_cast<char>(0x80 + below(0x40));
        break;
      default:
        text += static_cast<char>(0xF5 + below(0x0B));
        break;
    }
  }
  return text;
}

TEST(JsonStringTest, RandomTextsAsTheLibraryWritesThem) {
  std::mt19937 random(20261230);
  for (int round = 0; round < 20000; ++round) {
    std::string noise(random() % 120, '\0');
    for (char& byte : noise) byte = static_cast<char>(random() % 256);
    ASSERT_TRUE(matchesLibrary(noise));
    ASSERT_TRUE(matchesLibrary(randomMix(random)));
    // Mostly plain letters, now and then a byte that is not.
    std::string sparse(random() % 60, 'k');
    for (char& byte : sparse) {
      if (random() % 16 == 0) byte = static_cast<char>(random() % 256);
    }
    ASSERT_TRUE(matchesLibrary(sparse));
  }
  // Past the library's own buffer of 512 bytes, which it writes out in pieces.
  for (int round = 0; round < 200; ++round) {
    std::string text;
    while (text.size() < 3000) text += randomMix(random);
    ASSERT_TRUE(matchesLibrary(text));
  }
}

}  // namespace
}  // namespace jkspecies
