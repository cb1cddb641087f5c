#include "input/table_source.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "input/cell_count.h"
#include "input/csv_lines.h"
#include "input/data_set.h"
#include "input/sparse_histograms.h"
#include "input/table_header.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {

namespace {

// libcsv calls back from C, and nothing may unwind through it: a failure in a
// callback is kept, the rest of the piece is ignored (but for the quick
// counts, whose tallies are never handed out after a failure), and the
// failure is thrown once the parse has returned.
class RowReader {
 public:
  bool failed() const { return failure_ != nullptr; }
  void fail(std::exception_ptr failure) {
    if (!failed()) failure_ = std::move(failure);
  }
  void throwIfFailed() const {
    if (failed()) std::rethrow_exception(failure_);
  }

 private:
  std::exception_ptr failure_;
};

// Out of line, so that the usual cell, which countQuickly() takes and which
// cannot fail, needs no stack frame.
template <class Rows>
[[gnu::noinline]] void onOtherCell(Rows& rows, std::string_view text) {
  if (rows.failed()) return;
  try {
    rows.cell(text);
  } catch (...) {
    rows.fail(std::current_exception());
  }
}

template <class Rows>
void onCell(void* text, std::size_t length, void* context) {
  Rows& rows = *static_cast<Rows*>(context);
  const std::string_view cell(static_cast<const char*>(text), length);
  if (!rows.countQuickly(cell)) onOtherCell(rows, cell);
}

template <class Rows>
void onRowEnd(int /*terminator*/, void* context) {
  Rows& rows = *static_cast<Rows*>(context);
  if (rows.failed()) return;
  try {
    rows.rowEnd();
  } catch (...) {
    rows.fail(std::current_exception());
  }
}

// Feeds the next piece of input to `rows`; false at the end of the input and
// after a failure, which `rows` keeps.
template <class Rows>
bool feedRows(CsvLines& lines, Rows& rows) {
  if (rows.failed()) return false;
  try {
    return lines.feed(&onCell<Rows>, &onRowEnd<Rows>, &rows);
  } catch (...) {
    rows.fail(std::current_exception());
    return false;
  }
}

class HeaderReader final : public RowReader {
 public:
  explicit HeaderReader(CsvLines& lines) : lines_(lines) {}

  bool countQuickly(std::string_view) { return false; }
  void cell(std::string_view text) { header_.names.add(text); }
  void rowEnd() {
    header_.line = lines_.lineNumber();
    done_ = true;
  }

  static Header read(CsvLines& lines) {
    HeaderReader reader(lines);
    while (!reader.done_ && feedRows(lines, reader)) {
    }
    reader.throwIfFailed();
    if (!reader.done_) throw FatalDiagnostic("TB-02", "the input holds no header row");
    reader.header_.names.shrinkToFit();
    return std::move(reader.header_);
  }

 private:
  CsvLines& lines_;
  Header header_;
  bool done_ = false;
};

// The names of the data sets of a grouped table, in order of first appearance.
class GroupNames {
 public:
  // The index of `name`, a new one for a name not seen before.
  std::size_t indexOf(std::string_view name) {
    // Tables are often sorted by group: the group of the row before first.
    if (last_ < names_.size() && names_[last_] == name) return last_;
    const auto found = indices_.find(name);
    if (found != indices_.end()) return last_ = found->second;
    last_ = names_.size();
    names_.emplace_back(name);
    indices_.emplace(names_.back(), last_);
    return last_;
  }
  std::size_t size() const { return names_.size(); }
  const std::string& operator[](std::size_t index) const { return names_[index]; }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::vector<std::string> names_;
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> indices_;
  std::size_t last_ = 0;
};

// The data set of a site or column (abundance): its title, and S, t and the
// frequencies by the core's rules.
void fill(DataSet& dataSet, std::string_view title, const Frequencies& frequencies) {
  setTitle(dataSet, title);
  setFrequencies(dataSet, frequencies);
}

// The data set of an incidence group of `samples` samples, its t the orders
// of `form`.
void fillIncidence(DataSet& dataSet, std::string_view title, const ClassHistogram& histogram,
                   std::uint64_t samples, CoefficientForm form) {
  fill(dataSet, title, incidenceFrequencies(histogram, samples, form));
  dataSet.samples = samples;
  dataSet.form = form;
}

// A species' samples or individuals in a data set, held in a byte: past
// kMaxClasses it stays at kMoreThanClasses, the class of every larger count.
template <bool kAmounts>
void addCount(std::uint8_t& total, int count) {
  if constexpr (kAmounts) {
    total = static_cast<std::uint8_t>(std::min(total + count, kMoreThanClasses));
  } else {
    if (count != 0) total = static_cast<std::uint8_t>(total + (total < kMoreThanClasses ? 1 : 0));
  }
}

// Text rather than a number that is no count ("1e2", "-1", "2.5").
bool isText(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  const std::size_t last = text.find_last_not_of(" \t");
  if (first == std::string_view::npos) return false;
  const std::string_view word = text.substr(first, last + 1 - first);
  double value = 0.0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error == std::errc() && end == word.data() + word.size()) return false;
  return std::any_of(word.begin(), word.end(),
                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

bool looksMissing(std::string_view text) {
  for (const std::string_view marker : {"NA", "N/A", "NaN", "NULL", "na", "n/a", "nan", "null"}) {
    if (text == marker) return true;
  }
  return false;
}

// The fields of `text` between `separator`s that are not empty.
std::size_t fieldsSeparatedBy(std::string_view text, char separator) {
  std::size_t fields = 0;
  bool inField = false;
  for (const char c : text) {
    if (c == separator) {
      inField = false;
    } else if (!inField && c != ' ') {
      inField = true;
      ++fields;
    }
  }
  return fields;
}

// "comma", "tab", ...; with `plural`, "commas", "tabs", ...
std::string delimiterName(char delimiter, bool plural = true) {
  std::string name;
  switch (delimiter) {
    case ',':
      name = "comma";
      break;
    case '\t':
      name = "tab";
      break;
    case ';':
      name = "semicolon";
      break;
    case '|':
      name = "bar";
      break;
    default:
      name = "blank";
      break;
  }
  return plural ? name + "s" : name;
}

// What every layout of the rows after the header shares.
class TableRows : public RowReader {
 public:
  TableRows(CsvLines& lines, Header header, Columns columns, const TableOptions& options,
            const Notices& notices)
      : lines_(lines),
        header_(std::move(header)),
        columns_(std::move(columns)),
        width_(header_.names.size()),
        transposed_(options.transposed),
        incidenceForm_(options.incidenceForm),
        notices_(notices) {}
  virtual ~TableRows() = default;
  TableRows(const TableRows&) = delete;
  TableRows& operator=(const TableRows&) = delete;

  virtual bool next(DataSet& dataSet) = 0;
  virtual std::optional<std::int64_t> lastLine() const { return std::nullopt; }

 protected:
  // The digit of a one-digit cell of a data column, the usual cell of a
  // table and the one countQuickly() takes; kNotACount for any other.
  int quickDigit(std::string_view text) const {
    if (cells_ >= width_ || columns_.roles[cells_] != Role::kData) return kNotACount;
    return singleDigit(text);
  }

  // The count of a data column's cell, or TB-01 with a hint.
  int countOf(std::string_view text, std::size_t column) const {
    if (width_ == 1) checkSingleColumn(text);
    const int count = cellCount(text);
    if (count == kNotACount) badCell(text, column);
    return count;
  }

  [[noreturn, gnu::cold]] void badCell(std::string_view text, std::size_t column) const {
    const std::string_view name = header_.names[column];
    if (looksMissing(text)) {
      notices_.hint(quoteForDiagnostic(text) +
                    " marks a missing value: write 0 (or leave the cell empty) where a species was "
                    "not found");
    } else if (isText(text)) {
      std::string hint = "column " + quoteForDiagnostic(name) + " holds text: if it is not a " +
                         (transposed_ ? "sample or site" : "species") + ", " +
                         optionWith("--drop", name) + " leaves it out";
      if (!transposed_)
        hint += ", and " + optionWith("--group", name) + " makes its values the data sets";
      notices_.hint(hint);
    }
    throw FatalDiagnostic(
        "TB-01", "cell " + quoteForDiagnostic(text) + " in column " + quoteForDiagnostic(name) +
                     " is not a whole number of at least 0" + onInputLine(lines_.lineNumber()));
  }

  // A header of one column over a row of several fields is a table read with
  // the wrong delimiter, never a table of one column. A cell holding the
  // delimiter itself was quoted, and blanks or bars make fields only where the
  // header is made of them too: a table of names alone ("site 1", "plot, B"
  // quoted) is one column.
  void checkSingleColumn(std::string_view text) const {
    for (const char separator : {',', '\t', ';', '|', ' '}) {
      if (separator == lines_.delimiter()) continue;
      const std::size_t fields = fieldsSeparatedBy(text, separator);
      const bool delimiterOfTables = separator == ',' || separator == '\t' || separator == ';';
      if (fields < 2 ||
          (!delimiterOfTables && fieldsSeparatedBy(header_.names[0], separator) < 2)) {
        continue;
      }
      throw FatalDiagnostic(
          "TB-02", "the header splits into one column, but input line " +
                       std::to_string(lines_.lineNumber()) + " holds " + std::to_string(fields) +
                       " fields separated by " + delimiterName(separator) +
                       (delimiterOfTables
                            ? ": give --delimiter=" +
                                  std::string(separator == '\t' ? "tab" : std::string(1, separator))
                            : ": save the table with commas, tabs or semicolons between "
                              "its fields"));
    }
  }

  // Throws unless the row that ends has as many cells as the header.
  void checkRowLength() const {
    if (cells_ == width_) return;
    std::string sentence = "input line " + std::to_string(lines_.lineNumber()) + " has " +
                           std::to_string(cells_) + (cells_ == 1 ? " cell" : " cells") +
                           " where the header has " + std::to_string(width_);
    if (width_ == 1) {
      sentence += ": the header holds no " + delimiterName(lines_.delimiter(), false) +
                  ", so it is read as one column";
    }
    throw FatalDiagnostic("TB-02", sentence);
  }

  // A row has ended: checks it and counts it.
  void endRow() {
    checkRowLength();
    cells_ = 0;
    ++rows_;
  }

  // Warnings once the whole table has been read.
  void tableEnded() {
    if (rows_ == 0) notices_.warn(header_.line, "the header is followed by no data row");
  }

  // Feeds the rest of the table to `rows`, throwing the first failure.
  template <class Rows>
  void readAll(Rows& rows) {
    while (feedRows(lines_, rows)) {
    }
    throwIfFailed();
    tableEnded();
  }

  void warnOfEmptyGroup() {
    if (emptyGroupSeen_) return;
    emptyGroupSeen_ = true;
    notices_.warn(lines_.lineNumber(),
                  "the group is empty; the rows of empty groups make one data set, titled \"\"");
  }

  CsvLines& lines_;
  const Header header_;
  const Columns columns_;
  const std::size_t width_;  // the header's cells
  const bool transposed_;
  const CoefficientForm incidenceForm_;
  const Notices& notices_;
  std::size_t cells_ = 0;   // of the current row so far
  std::uint64_t rows_ = 0;  // rows read after the header
  bool emptyGroupSeen_ = false;
};

// A sample or site per row, grouped: each group keeps, per column, the
// samples the species is present in (incidence) or its individuals added
// over the group's sites (abundance, kAmounts), each in a byte. Without a
// group column the whole table is one group.
template <bool kAmounts>
class GroupedRows final : public TableRows {
 public:
  GroupedRows(CsvLines& lines, Header header, Columns columns, const TableOptions& options,
              const Notices& notices)
      : TableRows(lines, std::move(header), std::move(columns), options, notices) {
    if (columns_.group == kNoColumn) {
      addGroup(groups_.indexOf(options.inputName));
      rowCounts_ = counts_[0].data();
    }
  }

  bool countQuickly(std::string_view text) {
    // Any column but the group's may be counted here, without looking up its
    // role: only the species columns' counts are ever read.
    if (cells_ >= width_ || cells_ == columns_.group || rowCounts_ == nullptr) return false;
    const int digit = singleDigit(text);
    if (digit == kNotACount) return false;
    if (digit != 0) addCount<kAmounts>(rowCounts_[cells_], digit);
    ++cells_;
    return true;
  }

  void cell(std::string_view text) {
    const std::size_t column = cells_++;
    if (column >= width_) return;  // the row end reports the row as too long
    switch (columns_.roles[column]) {
      case Role::kGroup:
        return selectGroup(text);
      case Role::kId:
      case Role::kLeftOut:
        if (width_ == 1) checkSingleColumn(text);
        return;
      case Role::kData:
        break;
    }
    const int count = countOf(text, column);
    if (count == 0) return;
    if (rowCounts_ == nullptr) {
      // Before the group column: the row's group is not known yet.
      pending_.emplace_back(column, count);
      return;
    }
    addCount<kAmounts>(rowCounts_[column], count);
  }

  void rowEnd() {
    endRow();
    ++samples_[group_];
    if (columns_.group != kNoColumn) rowCounts_ = nullptr;
  }

  bool next(DataSet& dataSet) override {
    if (!read_) {
      readAll(*this);
      read_ = true;
    }
    if (taken_ == groups_.size()) return false;
    const std::size_t group = taken_++;
    ClassHistogram histogram{};
    for (std::size_t column = 0; column < width_; ++column) {
      if (columns_.roles[column] == Role::kData) ++histogram[counts_[group][column]];
    }
    if constexpr (kAmounts) {
      fill(dataSet, groups_[group], abundanceFrequencies(histogram));
    } else {
      fillIncidence(dataSet, groups_[group], histogram, samples_[group], incidenceForm_);
    }
    return true;
  }

 private:
  void addGroup(std::size_t group) {
    if (group < counts_.size()) return;
    counts_.emplace_back(width_, std::uint8_t{0});
    samples_.push_back(0);
  }

  void selectGroup(std::string_view name) {
    if (name.empty()) warnOfEmptyGroup();
    group_ = groups_.indexOf(name);
    addGroup(group_);
    rowCounts_ = counts_[group_].data();
    for (const auto& [column, count] : pending_) addCount<kAmounts>(rowCounts_[column], count);
    pending_.clear();
  }

  GroupNames groups_;
  std::vector<std::vector<std::uint8_t>> counts_;     // by group, by column
  std::vector<std::uint64_t> samples_;                // rows by group
  std::size_t group_ = 0;                             // of the current row
  std::uint8_t* rowCounts_ = nullptr;                 // of the current row's group
  std::vector<std::pair<std::size_t, int>> pending_;  // counts before the group's column
  bool read_ = false;
  std::size_t taken_ = 0;
};

// Abundance, a site per row and no group: each row's data set is handed out
// as soon as the row has been read.
class SiteRows final : public TableRows {
 public:
  using TableRows::TableRows;

  bool countQuickly(std::string_view text) {
    const int digit = quickDigit(text);
    if (digit == kNotACount) return false;
    ++histogram_[static_cast<std::size_t>(digit)];
    ++cells_;
    return true;
  }

  void cell(std::string_view text) {
    const std::size_t column = cells_++;
    if (column >= width_) return;  // the row end reports the row as too long
    switch (columns_.roles[column]) {
      case Role::kId:
        if (width_ == 1) checkSingleColumn(text);
        name_.assign(text);
        return;
      case Role::kGroup:
      case Role::kLeftOut:
        return;
      case Role::kData:
        break;
    }
    ++histogram_[static_cast<std::size_t>(countOf(text, column))];
  }

  void rowEnd() {
    endRow();
    rowLine_ = lines_.lineNumber();
    ready_ = true;
  }

  bool next(DataSet& dataSet) override {
    ready_ = false;
    histogram_.fill(0);
    while (!ready_ && feedRows(lines_, *this)) {
    }
    if (!ready_) {
      throwIfFailed();
      if (!ended_) {
        ended_ = true;
        tableEnded();
        if (rows_ > columns_.data) {
          notices_.warn(std::nullopt, "the table has " + std::to_string(rows_) +
                                          " sites (rows) and only " +
                                          std::to_string(columns_.data) +
                                          " species (columns): if its rows are species, read it "
                                          "with --transpose");
        }
      }
      return false;
    }
    fill(dataSet, name_, abundanceFrequencies(histogram_));
    return true;
  }

  std::optional<std::int64_t> lastLine() const override {
    if (rowLine_ == 0) return std::nullopt;
    return rowLine_;
  }

 private:
  std::string name_;
  ClassHistogram histogram_{};
  bool ready_ = false;
  bool ended_ = false;
  std::int64_t rowLine_ = 0;
};

// A species per row and a sample or site per column. Each data set keeps a
// histogram of its species by the samples they are present in (incidence) or
// by their individuals (abundance, kAmounts), holding only the classes that
// occur. The data sets are the whole table (incidence), each column
// (abundance), or the groups of a group row, which comes first and gives
// each column's group.
template <bool kAmounts>
class ColumnGroups final : public TableRows {
 public:
  ColumnGroups(CsvLines& lines, Header header, Columns columns, const TableOptions& options,
               const Notices& notices)
      : TableRows(lines, std::move(header), std::move(columns), options, notices),
        qiimeLayout_(options.qiimeLayout) {
    if (options.groupColumn) {
      groupRow_ = *options.groupColumn;
      awaitingGroupRow_ = true;
      columnGroups_ = GrowingArray<std::uint32_t>(width_, 0);
      return;
    }
    if (kAmounts) {
      perColumn_ = true;
      histograms_.emplace(width_);
      return;
    }
    columnGroups_ = GrowingArray<std::uint32_t>(width_, 0);
    groups_.indexOf(options.inputName);
    samples_.push_back(columns_.data);
    startSpecies();
  }

  bool countQuickly(std::string_view text) {
    const int digit = quickDigit(text);
    if (digit == kNotACount || awaitingGroupRow_) return false;
    count(cells_, digit);
    ++cells_;
    return true;
  }

  void cell(std::string_view text) {
    const std::size_t column = cells_++;
    if (column >= width_) return;  // the row end reports the row as too long
    switch (columns_.roles[column]) {
      case Role::kId:
        if (width_ == 1) checkSingleColumn(text);
        if (awaitingGroupRow_) return checkGroupRowName(text);
        if (text.empty()) warnOfUnnamedSpecies();
        return;
      case Role::kGroup:
      case Role::kLeftOut:
        return;
      case Role::kData:
        break;
    }
    if (awaitingGroupRow_) return groupRowCell(text, column);
    count(column, countOf(text, column));
  }

  void rowEnd() {
    endRow();
    if (awaitingGroupRow_) {
      awaitingGroupRow_ = false;
      startSpecies();
      return;
    }
    ++species_;
    if (perColumn_) return;
    for (std::size_t group = 0; group < rowCounts_.size(); ++group) {
      if (rowCounts_[group] != 0) histograms_->add(group, rowCounts_[group]);
      rowCounts_[group] = 0;
    }
  }

  bool next(DataSet& dataSet) override {
    if (!read_) {
      readAll(*this);
      if (awaitingGroupRow_) {
        throw FatalDiagnostic("TB-02", "the table ends without a row " +
                                           quoteForDiagnostic(groupRow_) +
                                           onInputLine(lines_.lineNumber()));
      }
      if (perColumn_ && species_ > 0 && columns_.data > species_ && !qiimeLayout_) {
        notices_.warn(std::nullopt, "the table has " + std::to_string(columns_.data) +
                                        " sites (columns) and only " + std::to_string(species_) +
                                        " species (rows): if its rows are sites, leave out "
                                        "--transpose");
      }
      read_ = true;
    }
    if (perColumn_) {
      while (taken_ < width_ && columns_.roles[taken_] != Role::kData) ++taken_;
      if (taken_ == width_) return false;
      const std::size_t column = taken_++;
      fill(dataSet, header_.names[column], abundanceFrequencies(histograms_->histogram(column)));
      return true;
    }
    if (taken_ == groups_.size()) return false;
    const std::size_t group = taken_++;
    const ClassHistogram histogram = histograms_->histogram(group);
    if constexpr (kAmounts) {
      fill(dataSet, groups_[group], abundanceFrequencies(histogram));
    } else {
      fillIncidence(dataSet, groups_[group], histogram, samples_[group], incidenceForm_);
    }
    return true;
  }

 private:
  void count(std::size_t column, int amount) {
    if (amount == 0) return;
    if (perColumn_) {
      histograms_->add(column, static_cast<std::uint8_t>(amount));
    } else {
      addCount<kAmounts>(rowCounts_[columnGroups_[column]], amount);
    }
  }

  void checkGroupRowName(std::string_view text) const {
    if (text == groupRow_) return;
    throw FatalDiagnostic("TB-02",
                          "row " + quoteForDiagnostic(text) + " comes before the group row " +
                              quoteForDiagnostic(groupRow_) + onInputLine(lines_.lineNumber()));
  }

  void groupRowCell(std::string_view text, std::size_t column) {
    if (text.empty()) warnOfEmptyGroup();
    const std::size_t group = groups_.indexOf(text);
    if (group == samples_.size()) samples_.push_back(0);
    ++samples_[group];
    columnGroups_[column] = static_cast<std::uint32_t>(group);
  }

  void warnOfUnnamedSpecies() {
    if (unnamedSeen_) return;
    unnamedSeen_ = true;
    notices_.warn(lines_.lineNumber(),
                  "the row names no species; it counts as a species all the same");
  }

  void startSpecies() {
    rowCounts_.assign(groups_.size(), 0);
    histograms_.emplace(groups_.size());
  }

  const bool qiimeLayout_;
  std::string groupRow_;
  bool awaitingGroupRow_ = false;
  bool perColumn_ = false;  // abundance without groups: a data set per column
  GroupNames groups_;
  GrowingArray<std::uint32_t> columnGroups_;    // by column
  std::vector<std::uint64_t> samples_;          // by group
  std::optional<SparseHistograms> histograms_;  // by group, or by column
  std::vector<std::uint8_t> rowCounts_;         // by group, for the current species
  std::uint64_t species_ = 0;                   // rows after the group row
  bool unnamedSeen_ = false;
  bool read_ = false;
  std::size_t taken_ = 0;
};

std::unique_ptr<TableRows> makeRows(CsvLines& lines, Header header, const TableOptions& options,
                                    const Notices& notices) {
  Columns columns = assignColumns(header, options, notices);
  if (!options.transposed) checkSpeciesNames(header, columns, notices);
  const bool amounts = options.kind == TableKind::kAbundance;
  if (options.transposed) {
    if (amounts) {
      return std::make_unique<ColumnGroups<true>>(lines, std::move(header), std::move(columns),
                                                  options, notices);
    }
    return std::make_unique<ColumnGroups<false>>(lines, std::move(header), std::move(columns),
                                                 options, notices);
  }
  if (!amounts) {
    return std::make_unique<GroupedRows<false>>(lines, std::move(header), std::move(columns),
                                                options, notices);
  }
  if (options.groupColumn) {
    return std::make_unique<GroupedRows<true>>(lines, std::move(header), std::move(columns),
                                               options, notices);
  }
  return std::make_unique<SiteRows>(lines, std::move(header), std::move(columns), options, notices);
}

}  // namespace

class TableSource::Reader {
 public:
  Reader(ByteSource& input, TableOptions options)
      : lines_(input, options.delimiter),
        options_(std::move(options)),
        notices_(options_.warnings, options_.inputShown) {}

  // A failure ends the table: every later call throws it again.
  bool next(DataSet& dataSet) {
    if (failure_) std::rethrow_exception(failure_);
    try {
      if (!rows_) {
        lines_.start();
        if (lines_.beganWithUtf16Mark()) {
          notices_.hint(
              "the input begins with a UTF-16 byte-order mark: save the table as UTF-8 "
              "(in a spreadsheet, as \"CSV UTF-8\")");
        }
        rows_ = makeRows(lines_, HeaderReader::read(lines_), options_, notices_);
      }
      return rows_->next(dataSet);
    } catch (const InputError& error) {
      failure_ = std::make_exception_ptr(
          FatalDiagnostic("IO-09", "cannot read " + options_.inputShown + ": " + error.what() +
                                       onInputLine(lines_.lineNumber())));
    } catch (const std::bad_alloc&) {
      failure_ = std::make_exception_ptr(
          FatalDiagnostic("IO-12", std::string("out of memory while reading ") +
                                       (rows_ ? "the table " : "the header of ") +
                                       options_.inputShown + onInputLine(lines_.lineNumber())));
    } catch (...) {
      failure_ = std::current_exception();
    }
    std::rethrow_exception(failure_);
  }

  std::optional<std::int64_t> lastLine() const { return rows_ ? rows_->lastLine() : std::nullopt; }

 private:
  CsvLines lines_;
  const TableOptions options_;
  const Notices notices_;
  std::unique_ptr<TableRows> rows_;
  std::exception_ptr failure_;
};

TableSource::TableSource(ByteSource& input, TableOptions options)
    : reader_(std::make_unique<Reader>(input, std::move(options))) {}

TableSource::~TableSource() = default;

bool TableSource::next(DataSet& dataSet) { return reader_->next(dataSet); }

std::optional<std::int64_t> TableSource::lastLine() const { return reader_->lastLine(); }

}  // namespace jkspecies
