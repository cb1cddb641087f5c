/*
 * Finds signs that a table is not what its user meant, in its first bytes, in a cell that is no
 * count, in its column names and in its rows. The free functions judge one text or header and keep
 * no state. RowPitfalls gathers state as rows are read: cells first, then rowEnd() for each row,
 * and tableEnded() once at the end. Counts go to a ColumnChecks under data indices, which number
 * the species columns alone, and tableEnded() turns these back into columns. When the cells to
 * watch run out, the columns' findings are saved and later rows update only what is known of the
 * last row.
 */
#include "input/table_pitfalls.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <string_view>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "input/cell_count.h"

namespace jkspecies {

void hintOfFirstBytes(std::string_view first, const Notices& notices) {
  if (first.starts_with(std::string_view("PK\x03\x04", 4))) {
    notices.hint(
        "the input is a ZIP archive, as a spreadsheet's own file (.xlsx, .ods) is: save the sheet "
        "as CSV");
    return;
  }
  // Text in UTF-16 without a byte-order mark: ASCII with a 0 byte beside
  // each character.
  if (first.size() < 4) return;
  const auto zerosAt = [first](std::size_t parity) {
    for (std::size_t at = parity; at < first.size(); at += 2) {
      // `at ^ 1` is the other byte of the pair (0 with 1, 2 with 3), and exactly one of the two
      // must be 0. "AB" as 00 41 00 42 passes with parity 0, as 41 00 42 00 with parity 1.
      if (first[at] != '\0' || first[at ^ 1] == '\0') return false;
    }
    return true;
  };
  if (zerosAt(0) || zerosAt(1)) {
    notices.hint(
        "the input looks like UTF-16 text (every other byte 0): save the table as UTF-8 (in a "
        "spreadsheet, as \"CSV UTF-8\")");
  }
}

namespace {

// The cast keeps bytes above 127 from reaching std::isdigit as negative values, for which it is
// undefined.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)); }

bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// Digits in runs split by single bytes of `separators`; the runs' count.
std::size_t digitRuns(std::string_view text, std::string_view separators, char* separator) {
  std::size_t runs = 0;
  bool inRun = false;
  for (const char c : text) {
    if (isDigit(c)) {
      if (!inRun) ++runs;
      inRun = true;
    } else if (inRun && separators.find(c) != std::string_view::npos) {
      // The first separator met is stored, so the caller starts with '\0', and every later one
      // must equal it: "2019-05-01" gives 3 runs, "2019-05/01" gives 0. With a null pointer
      // separators may mix, as in "1,234.5".
      if (separator != nullptr && *separator == '\0') *separator = c;
      if (separator != nullptr && *separator != c) return 0;
      inRun = false;
    } else {
      return 0;
    }
  }
  // Text that is empty or ends in a separator is no match.
  return inRun ? runs : 0;
}

}  // namespace

std::string hintOfCell(std::string_view text, std::string_view column, bool transposed) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  const std::string cell = quoteForDiagnostic(text) + " in column " + quoteForDiagnostic(column);
  const std::string notCounts = std::string(": if it is not a ") +
                                (transposed ? "sample or site" : "species") + ", " +
                                optionWith("--drop", column) + " leaves it out";
  for (const std::string_view mark : {"x", "+", "yes", "present"}) {
    if (equalsIgnoringCase(text, mark)) {
      return cell + " marks a presence: write 1 for presence and 0 (or nothing) for absence";
    }
  }
  if (text.find('?') != std::string_view::npos) {
    return cell + " marks an uncertain record: write a whole number, 0 where the species was " +
           "not found";
  }
  char separator = '\0';
  // Only three runs make a date; "2.5" has two and goes on to the test for decimals below.
  const std::size_t runs = digitRuns(text, "-/.", &separator);
  if (runs == 3) return "column " + quoteForDiagnostic(column) + " holds dates" + notCounts;
  if (digitRuns(text, ":", nullptr) >= 2) {
    return "column " + quoteForDiagnostic(column) + " holds times of day" + notCounts;
  }
  if (digitRuns(text, ".,' ", nullptr) >= 2) {
    if (isMetadataName(column)) {
      return "column " + quoteForDiagnostic(column) + " holds decimals" + notCounts;
    }
    return cell + " is no whole number: write whole numbers, without a decimal part or " +
           "thousands separators";
  }
  return {};
}

void warnOfMetadataNames(const Header& header, const Columns& columns, const Notices& notices) {
  for (std::size_t column = 0; column < header.names.size(); ++column) {
    if (columns.roles[column] != Role::kData || !isMetadataName(header.names[column])) continue;
    notices.warn(header.line, "column " + quoteForDiagnostic(header.names[column]) +
                                  " is named as metadata, not as a species: if it is not one, " +
                                  optionWith("--drop", header.names[column]) + " leaves it out");
  }
}

bool namesLookLikeSamples(const Header& header, const Columns& columns) {
  std::vector<std::string_view> names;
  for (std::size_t column = 0; column < header.names.size(); ++column) {
    if (columns.roles[column] == Role::kData) names.push_back(header.names[column]);
  }
  // This calls the core's overload for a span, not itself. The views point into the header's text,
  // which outlives the call.
  return namesLookLikeSamples(std::span<const std::string_view>(names));
}

RowPitfalls::RowPitfalls(const Header& header, const Columns& columns, bool incidence, bool watched)
    : header_(header), columns_(columns), incidence_(incidence), watching_(watched) {
  if (!watching_) return;
  dataIndex_.assign(header.names.size(), 0);
  std::uint32_t index = 0;
  for (std::size_t column = 0; column < dataIndex_.size(); ++column) {
    // Other columns keep 0, which is also the first species' index, so the role must be checked
    // before an entry is used. Roles id, data, left out, data give 0, 0, 0, 1.
    if (columns.roles[column] == Role::kData) dataIndex_[column] = index++;
  }
  // The reader tells counts apart up to kMaxClasses only.
  checks_.emplace(index, static_cast<std::uint32_t>(kMoreThanClasses));
}

void RowPitfalls::watchCell(std::size_t column, std::string_view text) {
  if (column >= dataIndex_.size() || columns_.roles[column] != Role::kData) return;
  const int count = cellCount(text);
  // A cell that is no count fails the table as it is read.
  if (count > 0) checks_->addCell(dataIndex_[column], static_cast<std::uint64_t>(count));
}

// checks_ stays after the watch ends: as long as no row follows, the watched rows are the whole
// table and tableEnded() can still ask whether the last one is a sum.
void RowPitfalls::endWatch() {
  watching_ = false;
  constant_ = checks_->constantColumns();
  if (incidence_) aboveOne_ = checks_->columnsAboveOne();
  dataIndex_ = {};
}

void RowPitfalls::rowEnd(std::int64_t line) {
  ++rows_;
  lastTotal_ = idTotal_;
  // Cleared for the next row, which may never call idCell() if its id is made of digits and would
  // then inherit this row's answer.
  idTotal_ = false;
  lastLine_ = line;
  if (watching_) {
    checks_->endRow();
    ++watchedRows_;
    watchedCells_ += header_.names.size();
    // Stops before a row that would not fit whole: with 100 columns, 655 rows make 65500 cells and
    // one more would pass 65536.
    if (watchedCells_ + header_.names.size() > kWatchedCells) endWatch();
  } else if (checks_) {
    // The first row past the watch: the last row is now unknown to checks_, so the sum test must
    // not run.
    watchedWhole_ = false;
    checks_.reset();
  }
}

// Call this only after the watch has ended, as the readers do by taking chunks in turn until then:
// it drops checks_ but leaves watching_ as it is, and watchCell() needs both.
void RowPitfalls::absorb(const RowPitfalls& part, std::int64_t firstLine) {
  if (part.rows_ == 0) return;
  if (checks_) {
    watchedWhole_ = false;
    checks_.reset();
  }
  rows_ += part.rows_;
  lastTotal_ = part.lastTotal_;
  lastLine_ = firstLine - 1 + part.lastLine_;
}

namespace {

// The species columns in order: data index to column.
std::vector<std::size_t> speciesColumns(const Columns& columns) {
  // The order must match the numbering in RowPitfalls' constructor, since tableEnded() looks up
  // its indices here.
  std::vector<std::size_t> found;
  for (std::size_t column = 0; column < columns.roles.size(); ++column) {
    if (columns.roles[column] == Role::kData) found.push_back(column);
  }
  return found;
}

}  // namespace

void RowPitfalls::tableEnded(const Notices& notices) const {
  std::vector<std::size_t> constant = constant_;
  std::vector<std::size_t> aboveOne = aboveOne_;
  // The watch never ended, so endWatch() saved nothing and the findings are taken now.
  if (checks_ && watching_) {
    constant = checks_->constantColumns();
    if (incidence_) aboveOne = checks_->columnsAboveOne();
  }
  if (!constant.empty() || !aboveOne.empty()) {
    const std::vector<std::size_t> species = speciesColumns(columns_);
    const std::string rows = watchedWhole_ && checks_
                                 ? "in every row"
                                 : "in each of the first " + std::to_string(watchedRows_) + " rows";
    for (const std::size_t index : constant) {
      const std::string_view name = header_.names[species[index]];
      notices.warn(header_.line, "column " + quoteForDiagnostic(name) +
                                     " holds the same count above 1 " + rows +
                                     ": if it is not a species, " + optionWith("--drop", name) +
                                     " leaves it out");
    }
    for (const std::size_t index : aboveOne) {
      const std::string_view name = header_.names[species[index]];
      notices.warn(header_.line, "column " + quoteForDiagnostic(name) +
                                     " holds counts above 1 where the other species columns "
                                     "hold 0 and 1 alone: if it is not a species, " +
                                     optionWith("--drop", name) + " leaves it out");
    }
  }
  if (rows_ == 0) return;
  // The name is tried before the sum, so a total row that shows both signs is warned of once.
  if (lastTotal_) {
    notices.warn(lastLine_,
                 "the last row is named as a total: delete that row, which is no sample or site");
  } else if (watchedWhole_ && checks_ && checks_->lastRowIsSum()) {
    notices.warn(lastLine_,
                 "the last row is the sum of the rows above it: delete that row, which is no "
                 "sample or site");
  }
}

}  // namespace jkspecies
