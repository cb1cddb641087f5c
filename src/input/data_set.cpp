#include "input/data_set.h"

#include "console_io/fatal_diagnostic.h"

namespace jkspecies {

bool exceedsClassLimit(double t) { return t >= kMaxClasses + 1; }

int classCount(double t) {
  // Converting a double outside int's range is undefined, so rule out both
  // ends before truncating; a NaN counts as no classes.
  if (!(t >= 1.0)) return 0;
  return static_cast<int>(t);
}

std::string_view trimmedTitle(const Title& title) {
  std::string_view text(title.data(), title.size());
  const std::size_t last = text.find_last_not_of(" \t");
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string describeDataSet(std::int64_t number, const Title& title) {
  return "data set " + std::to_string(number) + " " +
         quoteForDiagnostic(trimmedTitle(title), kTitleLength);
}

}  // namespace jkspecies
