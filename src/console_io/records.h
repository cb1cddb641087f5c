// The sizes of the console's records: the most characters in one input or
// output line, and the title field. Kept apart from the reader and the writer
// so that code which only holds a title needs neither.
#pragma once

#include <array>
#include <cstddef>

// trimmedTitle: how every table shows a title.
#include "jkspecies/result_fields.h"

namespace jkspecies {

// The most characters in one input or output line.
inline constexpr std::size_t kRecordCapacity = 1024;

// The length of the title field.
inline constexpr std::size_t kTitleLength = 80;
using Title = std::array<char, kTitleLength>;

}  // namespace jkspecies
