#include "input/cell_count.h"

namespace jkspecies {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::uint64_t cellAmountOutOfLine(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  // A whole number may come with a point and zeros after it, as pandas
  // writes a float column ("3.0"); any other fraction is no count.
  const std::size_t point = text.find('.');
  if (point != std::string_view::npos) {
    const std::string_view zeros = text.substr(point + 1);
    if (point == 0 || zeros.empty() || zeros.find_first_not_of('0') != std::string_view::npos) {
      return kNotAnAmount;
    }
    text = text.substr(0, point);
  }
  std::uint64_t amount = 0;
  for (const char c : text) {
    const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
    if (digit > 9) return kNotAnAmount;
    // Once past kMostIndividuals the amount stays there: it can only grow.
    amount = amount > (kMostIndividuals - digit) / 10 ? kMostIndividuals : amount * 10 + digit;
  }
  return amount;
}

}  // namespace jkspecies
