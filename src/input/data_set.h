// What one pass of the dialogue reads: a title, the species count S, the class
// count t and the frequencies f_1 .. f_n, with n = trunc(t).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console_io/records.h"

namespace jkspecies {

// The capacity of every class- or order-indexed vector and of the matrix.
inline constexpr int kMaxClasses = 50;
// t before anything is read in each pass.
inline constexpr double kDefaultClassCount = 5.0;

// Indexed from 1 to kMaxClasses, as classes and orders are; element 0 is unused.
using ClassVector = std::array<double, kMaxClasses + 1>;

struct DataSet {
  Title title;
  double S = 0.0;
  double t = kDefaultClassCount;
  ClassVector f{};

  DataSet() { title.fill(' '); }
};

// Whether t asks for more than kMaxClasses classes (t >= 51).
bool exceedsClassLimit(double t);

// n = trunc(t): 0 for any t below 1. Requires !exceedsClassLimit(t).
int classCount(double t);

// The title without the blanks that pad it.
std::string_view trimmedTitle(const Title& title);

// `data set N "TITLE"`, the title trimmed and quoted whole, its control bytes
// escaped: how messages name a data set among thousands.
std::string describeDataSet(std::int64_t number, const Title& title);

}  // namespace jkspecies
