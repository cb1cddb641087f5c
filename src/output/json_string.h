// Text as a JSON string, written in place: quotes, backslashes and control
// bytes escaped, and every byte that is not part of valid UTF-8 replaced by
// U+FFFD, so that each line of JSON output is valid UTF-8 whatever a title
// holds. Each maximal piece of a broken sequence (a lead byte and the
// continuation bytes that still fit it) becomes one U+FFFD; a byte that ends
// such a piece early is read again on its own. These are the bytes
// nlohmann-json's dump gives with error_handler_t::replace and without
// ensure_ascii, which the tests check byte for byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace jkspecies {

// The most bytes a text of `size` bytes takes as a JSON string, quotes
// included: a control byte becomes six ("\u001f").
constexpr std::size_t jsonStringCapacity(std::size_t size) { return 6 * size + 2; }

// Writes `text` as a JSON string, quotes included, from `out`, which has room
// for jsonStringCapacity(text.size()) bytes; returns the end of what it wrote.
char* writeJsonString(char* out, std::string_view text);

// The same as a string of its own.
std::string jsonString(std::string_view text);

}  // namespace jkspecies
