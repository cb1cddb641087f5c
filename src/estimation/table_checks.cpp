/*
 * Looks for signs that a table's columns or rows are not what they should be: names that belong to
 * metadata, totals or numbered samples, and counts that are constant, above 1 among presences, or
 * the sum of the rows before. The name tests stand alone. ColumnChecks takes the counts row by
 * row, through addRow or through addCell closed by endRow, and keeps four small numbers per column
 * instead of the table; its findings are read after the last row is closed.
 */
#include "jkspecies/table_checks.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace jkspecies {

namespace {

// Names of columns that describe a sample rather than count a species; a
// name's first word is looked up, so that site_no, altitude_m and "Date
// (UTC)" match.
constexpr std::array<std::string_view, 52> kMetadataNames = {
    "alt",         "altitude", "area",     "comment",  "comments",  "country",   "date",
    "day",         "depth",    "easting",  "elev",     "elevation", "habitat",   "hour",
    "id",          "lat",      "latitude", "locality", "location",  "lon",       "longitude",
    "month",       "northing", "note",     "notes",    "observer",  "observers", "ph",
    "plot",        "quadrat",  "rain",     "rainfall", "recorder",  "region",    "replicate",
    "sample",      "season",   "site",     "slope",    "soil",      "station",   "temp",
    "temperature", "time",     "transect", "trap",     "treatment", "visit",     "week",
    "x",           "y",        "year",
};

// The cast matters where char is signed: std::tolower is undefined for negative values other than
// EOF.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool endsWord(char c) {
  return c == ' ' || c == '\t' || c == '_' || c == '-' || c == '.' || c == '(' ||
         std::isdigit(static_cast<unsigned char>(c));
}

// Only `text` is folded, so `lowerName` must be in lower case already.
bool equalsLower(std::string_view text, std::string_view lowerName) {
  return text.size() == lowerName.size() &&
         std::equal(text.begin(), text.end(), lowerName.begin(),
                    [](char a, char b) { return lower(a) == b; });
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

}  // namespace

// The whole first word must match: "Site2" gives "site" and matches, "sitella" does not. A name
// that starts with a digit has an empty first word and is no metadata.
bool isMetadataName(std::string_view name) {
  name = trimmed(name);
  std::size_t end = 0;
  while (end < name.size() && !endsWord(name[end])) ++end;
  const std::string_view word = name.substr(0, end);
  if (word.empty()) return false;
  return std::any_of(kMetadataNames.begin(), kMetadataNames.end(),
                     [word](std::string_view known) { return equalsLower(word, known); });
}

bool isTotalName(std::string_view name) {
  name = trimmed(name);
  return equalsLower(name, "total") || equalsLower(name, "totals") || equalsLower(name, "sum");
}

// True for two or more names with one stem and numbers rising by exactly 1: S1, S2, S3 pass, S1,
// S3 do not. Leading zeros are dropped, so S09, S10 pass too.
bool namesLookLikeSamples(std::span<const std::string_view> names) {
  std::string_view stem;
  std::uint64_t number = 0;
  for (std::size_t at = 0; at < names.size(); ++at) {
    const std::string_view name = names[at];
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    // Samples numbered in order, not features named by numbers of their own.
    if (digits == name.size() || name.size() - digits > 9) return false;
    std::uint64_t next = 0;
    for (std::size_t i = digits; i < name.size(); ++i) {
      next = next * 10 + static_cast<std::uint64_t>(name[i] - '0');
    }
    if (at == 0) {
      stem = name.substr(0, digits);
    } else if (name.substr(0, digits) != stem || next != number + 1) {
      return false;
    }
    number = next;
  }
  return names.size() >= 2;
}

// By shape alone, 200 samples of 50 species qualify (200 >= 4 * 50), while 60 of 20 do not.
bool likelySpeciesAsSamples(std::uint64_t samples, std::uint64_t species, bool alikeNames,
                            bool grouped) {
  if (samples <= species) return false;
  return alikeNames || (species == 1 && !grouped) || (samples > 50 && samples >= 4 * species);
}

// The cap is cut to 65535 so that every held count fits 16 bits.
ColumnChecks::ColumnChecks(std::size_t columns, std::uint32_t cap)
    : last_(columns, Column{0, 0, 0, 0}),
      cap_(static_cast<std::uint16_t>(std::min<std::uint32_t>(cap, 65535))) {}

std::uint16_t ColumnChecks::held(std::uint64_t count) const {
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(count, cap_));
}

void ColumnChecks::addRow(std::span<const std::uint64_t> counts) {
  for (std::size_t column = 0; column < counts.size() && column < last_.size(); ++column) {
    addCell(column, counts[column]);
  }
  endRow();
}

// Cells of one column within a row add up. The first cell of a new row moves the previous row into
// sumAbove, so after rows 2, 3 and 5 sumAbove is 5 and last is 5, ready for lastRowIsSum.
void ColumnChecks::addCell(std::size_t column, std::uint64_t count) {
  if (!rowBegun_) {
    // The row before is no longer the last: it joins the sum above.
    for (Column& c : last_) {
      c.sumAbove = held(std::uint64_t{c.sumAbove} + c.last);
      c.last = 0;
    }
    rowBegun_ = true;
  }
  if (column < last_.size()) last_[column].last = held(std::uint64_t{last_[column].last} + count);
}

void ColumnChecks::endRow() {
  // A row without cells still counts as a row of zeros: the column past the end starts the row and
  // adds nothing.
  if (!rowBegun_) addCell(last_.size(), 0);
  for (Column& c : last_) {
    c.least = rows_ == 0 ? c.last : std::min(c.least, c.last);
    c.most = rows_ == 0 ? c.last : std::max(c.most, c.last);
  }
  ++rows_;
  rowBegun_ = false;
}

std::vector<std::size_t> ColumnChecks::constantColumns() const {
  std::vector<std::size_t> found;
  if (rows_ < 5) return found;
  for (std::size_t column = 0; column < last_.size(); ++column) {
    const Column& c = last_[column];
    // A count held at the cap may stand for different larger ones, so it proves nothing constant.
    if (c.least == c.most && c.least >= 2 && c.least < cap_) found.push_back(column);
  }
  return found;
}

std::vector<std::size_t> ColumnChecks::columnsAboveOne() const {
  std::vector<std::size_t> found;
  for (std::size_t column = 0; column < last_.size(); ++column) {
    if (last_[column].most > 1) found.push_back(column);
  }
  // Columns of zeros count as presences here. Of 30 columns at most 3 may exceed 1; below 20
  // columns, only one may.
  const std::size_t presences = last_.size() - found.size();
  // Counts in many columns are an incidence table of counts, which reads.
  if (found.empty() || presences < 2 || presences * 2 <= last_.size() ||
      found.size() > std::max<std::size_t>(1, last_.size() / 10)) {
    return {};
  }
  return found;
}

// Some count in the last row must exceed 1, since rows of 0 and 1 can match their sum by chance.
bool ColumnChecks::lastRowIsSum() const {
  if (rows_ < 3) return false;
  bool aboveOne = false;
  for (const Column& c : last_) {
    if (c.last != c.sumAbove) return false;
    aboveOne = aboveOne || c.last > 1;
  }
  return aboveOne;
}

}  // namespace jkspecies
