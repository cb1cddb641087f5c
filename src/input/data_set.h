// What one data set of the input holds: a title, the species count S, the
// class count t and the frequencies f_1 .. f_n, with n = trunc(t); for an
// incidence table, its number of samples too. The dialogue reads one per
// pass; a table gives one per group, site or file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console_io/records.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {

// t before anything is read in each pass of the dialogue.
inline constexpr double kDefaultClassCount = 5.0;

// Everything a data set holds but its frequencies: what its estimate,
// warnings and results take besides f_1 .. f_n. Wherever a data set is kept
// it is copied whole, so that a field added here goes wherever the data set
// goes.
struct DataSetHead {
  Title title;
  // The length of the title without the blanks that end it: found once, as
  // the title is read, for every message and row that shows it so.
  std::size_t titleLength = 0;
  double S = 0.0;
  double t = kDefaultClassCount;
  // The sampling units of an incidence table's data set, which t counts only
  // up to kMaxClasses, or of the counts where the run gives them (--samples);
  // none for other counts and abundance data sets.
  std::optional<std::uint64_t> samples;
  // The coefficients its estimate takes: the finite form needs samples.
  CoefficientForm form = CoefficientForm::kLimit;
  // What Chao's estimator and ACE/ICE know of the data beyond S and f_1 ..
  // f_n: a table's individuals or samples; none for typed counts, whose
  // estimate takes countsRichnessData.
  std::optional<RichnessData> richness;

  DataSetHead() { title.fill(' '); }

  // The title without the blanks that end it.
  std::string_view trimmedTitle() const { return {title.data(), titleLength}; }
};

// A data set as a source reads it, in place.
struct DataSet : DataSetHead {
  // f_i at f[i], i from 1; element 0 unused. The entries above n keep
  // whatever an earlier data set gave them: the dialogue's answers may leave
  // a value out, which keeps the one before.
  std::array<double, kMaxClasses + 1> f{};

  // f_1 .. f_n. Requires !exceedsClassLimit(t): more would pass the end of
  // `f` (std::logic_error).
  std::span<const double> frequencies() const;
};

// Whether t asks for more than kMaxClasses classes (t >= 51).
bool exceedsClassLimit(double t);

// n = trunc(t): 0 for any t below 1. Requires !exceedsClassLimit(t).
int classCount(double t);

// The title: `text` cut to kTitleLength bytes or padded with blanks.
void setTitle(DataSet& dataSet, std::string_view text);

// The title's length without its ending blanks, for a title just filled from
// `text` (its first kTitleLength bytes, the rest blanks).
void noteTitleLength(DataSetHead& dataSet, std::string_view text);

// S, t and f_1 .. f_t from `frequencies`, 0 above t; no samples, the limit
// form and no richness data (an incidence table sets them after).
void setFrequencies(DataSet& dataSet, const Frequencies& frequencies);

// `data set N "TITLE"`, the title (without its ending blanks) quoted whole,
// its control bytes escaped: how messages name a data set among thousands.
std::string describeDataSet(std::int64_t number, std::string_view trimmedTitle);
// The same, added to the end of `out`.
void appendDataSetDescription(std::string& out, std::int64_t number, std::string_view trimmedTitle);

}  // namespace jkspecies
