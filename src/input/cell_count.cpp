#include "input/cell_count.h"

namespace jkspecies {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int cellCountOutOfLine(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  int count = 0;
  for (const char c : text) {
    const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
    if (digit > 9) return kNotACount;
    // Once past kMaxClasses the count stays at kMoreThanClasses: it can only grow.
    count = count * 10 + static_cast<int>(digit);
    if (count > kMoreThanClasses) count = kMoreThanClasses;
  }
  return count;
}

}  // namespace jkspecies
