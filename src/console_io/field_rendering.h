// Renderings of single field values into exactly `width` characters: the
// integer and fixed-point decimal rules of the report's columns.
#pragma once

#include <cstdint>
#include <span>

namespace jkspecies {

// Right-justified digits of `value`, zero-padded to `minimumDigits`, with "-"
// for a negative value; `width` asterisks when it does not fit.
// Requires out.size() == width.
void renderInteger(std::int32_t value, int minimumDigits, std::span<char> out);

// Fixed point with `decimals` decimals (0 to 22): |value| x 10^decimals rounded
// to double, then to the nearest integer with halfway cases to even; "-" only
// when the rounded value is not zero; a "0" before "." only where a column is
// spare; "inf"/"nan" with their sign; asterisks when the text does not fit.
// Requires out.size() == width.
void renderDecimal(double value, int decimals, std::span<char> out);

}  // namespace jkspecies
