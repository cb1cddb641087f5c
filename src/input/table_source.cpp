#include "input/table_source.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "input/cell_count.h"
#include "input/csv_lines.h"
#include "input/data_set.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {

namespace {

constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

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

struct Header {
  std::vector<std::string> names;
  std::int64_t line = 0;  // where the header row ends
};

class HeaderReader final : public RowReader {
 public:
  explicit HeaderReader(CsvLines& lines) : lines_(lines) {}

  bool countQuickly(std::string_view) { return false; }
  void cell(std::string_view text) { header_.names.emplace_back(text); }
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

// The data set of a group, site or column: its title, and S, t and the
// frequencies by the core's rules.
void fill(DataSet& dataSet, std::string_view title, const Frequencies& frequencies) {
  setTitle(dataSet, title);
  setFrequencies(dataSet, frequencies);
}

// A species' count of samples, held in a byte: past kMaxClasses it stays at
// kMoreThanClasses.
void countSample(std::uint8_t& samples) {
  samples = static_cast<std::uint8_t>(samples + (samples < kMoreThanClasses ? 1 : 0));
}

// What every layout of the rows after the header shares.
class TableRows : public RowReader {
 public:
  TableRows(CsvLines& lines, Header header)
      : lines_(lines), header_(std::move(header)), columns_(header_.names.size()) {}
  virtual ~TableRows() = default;
  TableRows(const TableRows&) = delete;
  TableRows& operator=(const TableRows&) = delete;

  virtual bool next(DataSet& dataSet) = 0;
  virtual std::optional<std::int64_t> lastLine() const { return std::nullopt; }

 protected:
  // The digit of a one-digit cell in a column after the first, the usual cell
  // of a table and the one countQuickly() takes; kNotACount for any other.
  int quickDigit(std::string_view text) const {
    // Columns 1 .. columns_ - 1 in one unsigned comparison.
    if (cells_ - 1 >= columns_ - 1) return kNotACount;
    return singleDigit(text);
  }

  [[noreturn]] void badCell(std::string_view text, std::size_t column) const {
    throw FatalDiagnostic("TB-01", "cell " + quoteForDiagnostic(text) + " in column " +
                                       quoteForDiagnostic(header_.names[column]) +
                                       " is not a whole number of at least 0" +
                                       onInputLine(lines_.lineNumber()));
  }

  // Throws unless the row that ends has as many cells as the header.
  void checkRowLength() const {
    if (cells_ == columns_) return;
    throw FatalDiagnostic("TB-02", "input line " + std::to_string(lines_.lineNumber()) + " has " +
                                       std::to_string(cells_) + (cells_ == 1 ? " cell" : " cells") +
                                       " where the header has " + std::to_string(columns_));
  }

  // Feeds the rest of the table to `rows`, throwing the first failure.
  template <class Rows>
  void readAll(Rows& rows) {
    while (feedRows(lines_, rows)) {
    }
    throwIfFailed();
  }

  CsvLines& lines_;
  const Header header_;
  const std::size_t columns_;
  std::size_t cells_ = 0;  // of the current row so far
};

// Incidence, a sample per row: each group keeps, per species column, the
// number of its samples the species is present in.
class IncidenceRows final : public TableRows {
 public:
  IncidenceRows(CsvLines& lines, Header header, const TableOptions& options)
      : TableRows(lines, std::move(header)) {
    if (!options.groupColumn) {
      addGroup(groups_.indexOf(options.inputName));
      rowCounts_ = counts_[0].data();
      return;
    }
    for (std::size_t column = 0; column < columns_; ++column) {
      if (header_.names[column] == *options.groupColumn) {
        groupColumn_ = column;
        return;
      }
    }
    throw FatalDiagnostic("TB-02", "no column " + quoteForDiagnostic(*options.groupColumn) +
                                       " in the header" + onInputLine(header_.line));
  }

  bool countQuickly(std::string_view text) {
    const int digit = quickDigit(text);
    if (digit == kNotACount || rowCounts_ == nullptr || cells_ == groupColumn_) return false;
    if (digit != 0) countSample(rowCounts_[cells_]);
    ++cells_;
    return true;
  }

  void cell(std::string_view text) {
    const std::size_t column = cells_++;
    if (column >= columns_) return;  // the row end reports the row as too long
    if (column == groupColumn_) return selectGroup(text);
    if (column == 0) return;  // the sample's name
    const int count = cellCount(text);
    if (count <= 0) {
      if (count == kNotACount) badCell(text, column);
      return;
    }
    if (rowCounts_ == nullptr) {
      // Before the group column: the row's group is not known yet.
      pending_.push_back(column);
      return;
    }
    countSample(rowCounts_[column]);
  }

  void rowEnd() {
    checkRowLength();
    ++samples_[group_];
    cells_ = 0;
    if (groupColumn_ != kNoColumn) rowCounts_ = nullptr;
  }

  bool next(DataSet& dataSet) override {
    if (!read_) {
      readAll(*this);
      read_ = true;
    }
    if (taken_ == groups_.size()) return false;
    const std::size_t group = taken_++;
    ClassHistogram histogram{};
    for (std::size_t column = 1; column < columns_; ++column) {
      if (column != groupColumn_) ++histogram[counts_[group][column]];
    }
    fill(dataSet, groups_[group], incidenceFrequencies(histogram, samples_[group]));
    dataSet.samples = samples_[group];
    return true;
  }

 private:
  void addGroup(std::size_t group) {
    if (group < counts_.size()) return;
    counts_.emplace_back(columns_, std::uint8_t{0});
    samples_.push_back(0);
  }

  void selectGroup(std::string_view name) {
    group_ = groups_.indexOf(name);
    addGroup(group_);
    rowCounts_ = counts_[group_].data();
    for (const std::size_t column : pending_) countSample(rowCounts_[column]);
    pending_.clear();
  }

  std::size_t groupColumn_ = kNoColumn;
  GroupNames groups_;
  std::vector<std::vector<std::uint8_t>> counts_;  // by group, by column
  std::vector<std::uint64_t> samples_;             // by group
  std::size_t group_ = 0;                          // of the current row
  std::uint8_t* rowCounts_ = nullptr;              // of the current row's group
  std::vector<std::size_t> pending_;               // columns present before the group's
  bool read_ = false;
  std::size_t taken_ = 0;
};

// Incidence, a species per row and a sample per column: each group keeps a
// histogram of its species by the number of its samples they are present in.
// A group row, if asked for, comes first and gives each sample's group.
class IncidenceColumns final : public TableRows {
 public:
  IncidenceColumns(CsvLines& lines, Header header, const TableOptions& options)
      : TableRows(lines, std::move(header)), columnGroups_(columns_, 0) {
    if (options.groupColumn) {
      groupRow_ = *options.groupColumn;
      awaitingGroupRow_ = true;
      return;
    }
    groups_.indexOf(options.inputName);
    samples_.push_back(columns_ - 1);
    startSpecies();
  }

  bool countQuickly(std::string_view text) {
    const int digit = quickDigit(text);
    if (digit == kNotACount || awaitingGroupRow_) return false;
    if (digit != 0) countSample(rowCounts_[columnGroups_[cells_]]);
    ++cells_;
    return true;
  }

  void cell(std::string_view text) {
    const std::size_t column = cells_++;
    if (column >= columns_) return;  // the row end reports the row as too long
    if (awaitingGroupRow_) return groupRowCell(text, column);
    if (column == 0) return;  // the species' name
    const int count = cellCount(text);
    if (count <= 0) {
      if (count == kNotACount) badCell(text, column);
      return;
    }
    countSample(rowCounts_[columnGroups_[column]]);
  }

  void rowEnd() {
    checkRowLength();
    cells_ = 0;
    if (awaitingGroupRow_) {
      awaitingGroupRow_ = false;
      startSpecies();
      return;
    }
    for (std::size_t group = 0; group < rowCounts_.size(); ++group) {
      ++histograms_[group][rowCounts_[group]];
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
      read_ = true;
    }
    if (taken_ == groups_.size()) return false;
    const std::size_t group = taken_++;
    fill(dataSet, groups_[group], incidenceFrequencies(histograms_[group], samples_[group]));
    dataSet.samples = samples_[group];
    return true;
  }

 private:
  void groupRowCell(std::string_view text, std::size_t column) {
    if (column == 0) {
      if (text == groupRow_) return;
      throw FatalDiagnostic("TB-02",
                            "row " + quoteForDiagnostic(text) + " comes before the group row " +
                                quoteForDiagnostic(groupRow_) + onInputLine(lines_.lineNumber()));
    }
    const std::size_t group = groups_.indexOf(text);
    if (group == samples_.size()) samples_.push_back(0);
    ++samples_[group];
    columnGroups_[column] = group;
  }

  void startSpecies() {
    rowCounts_.assign(groups_.size(), 0);
    histograms_.assign(groups_.size(), ClassHistogram{});
  }

  std::string groupRow_;
  bool awaitingGroupRow_ = false;
  GroupNames groups_;
  std::vector<std::size_t> columnGroups_;   // by column
  std::vector<std::uint64_t> samples_;      // by group
  std::vector<ClassHistogram> histograms_;  // by group
  std::vector<std::uint8_t> rowCounts_;     // by group, for the current species
  bool read_ = false;
  std::size_t taken_ = 0;
};

// Abundance, a site per row: each row's data set is handed out as soon as the
// row has been read.
class AbundanceRows final : public TableRows {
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
    if (column == 0) {
      name_.assign(text);
      histogram_.fill(0);
      return;
    }
    if (column >= columns_) return;  // the row end reports the row as too long
    const int count = cellCount(text);
    if (count == kNotACount) badCell(text, column);
    ++histogram_[static_cast<std::size_t>(count)];
  }

  void rowEnd() {
    checkRowLength();
    cells_ = 0;
    rowLine_ = lines_.lineNumber();
    ready_ = true;
  }

  bool next(DataSet& dataSet) override {
    ready_ = false;
    while (!ready_ && feedRows(lines_, *this)) {
    }
    if (!ready_) {
      throwIfFailed();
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
  std::int64_t rowLine_ = 0;
};

// Abundance, a species per row and a site per column: each column keeps a
// histogram of the species by their number of individuals there.
class AbundanceColumns final : public TableRows {
 public:
  AbundanceColumns(CsvLines& lines, Header header)
      : TableRows(lines, std::move(header)), histograms_(columns_, ClassHistogram{}) {}

  bool countQuickly(std::string_view text) {
    const int digit = quickDigit(text);
    if (digit == kNotACount) return false;
    ++histograms_[cells_][static_cast<std::size_t>(digit)];
    ++cells_;
    return true;
  }

  void cell(std::string_view text) {
    const std::size_t column = cells_++;
    if (column == 0 || column >= columns_) return;
    const int count = cellCount(text);
    if (count == kNotACount) badCell(text, column);
    ++histograms_[column][static_cast<std::size_t>(count)];
  }

  void rowEnd() {
    checkRowLength();
    cells_ = 0;
  }

  bool next(DataSet& dataSet) override {
    if (!read_) {
      readAll(*this);
      read_ = true;
    }
    if (taken_ + 1 >= columns_) return false;
    const std::size_t column = ++taken_;
    const ClassHistogram& histogram = histograms_[column];
    fill(dataSet, header_.names[column], abundanceFrequencies(histogram));
    return true;
  }

 private:
  std::vector<ClassHistogram> histograms_;  // by column
  bool read_ = false;
  std::size_t taken_ = 0;  // columns handed out
};

std::unique_ptr<TableRows> makeRows(CsvLines& lines, Header header, const TableOptions& options) {
  if (options.kind == TableKind::kAbundance) {
    if (options.transposed) return std::make_unique<AbundanceColumns>(lines, std::move(header));
    return std::make_unique<AbundanceRows>(lines, std::move(header));
  }
  if (options.transposed) {
    return std::make_unique<IncidenceColumns>(lines, std::move(header), options);
  }
  return std::make_unique<IncidenceRows>(lines, std::move(header), options);
}

}  // namespace

class TableSource::Reader {
 public:
  Reader(ByteSource& input, TableOptions options) : lines_(input), options_(std::move(options)) {}

  // A failure ends the table: every later call throws it again.
  bool next(DataSet& dataSet) {
    if (failure_) std::rethrow_exception(failure_);
    try {
      if (!rows_) rows_ = makeRows(lines_, HeaderReader::read(lines_), options_);
      return rows_->next(dataSet);
    } catch (const InputError& error) {
      failure_ = std::make_exception_ptr(
          FatalDiagnostic("IO-09", "cannot read " + options_.inputName + ": " + error.what() +
                                       onInputLine(lines_.lineNumber())));
    } catch (...) {
      failure_ = std::current_exception();
    }
    std::rethrow_exception(failure_);
  }

  std::optional<std::int64_t> lastLine() const { return rows_ ? rows_->lastLine() : std::nullopt; }

 private:
  CsvLines lines_;
  const TableOptions options_;
  std::unique_ptr<TableRows> rows_;
  std::exception_ptr failure_;
};

TableSource::TableSource(ByteSource& input, TableOptions options)
    : reader_(std::make_unique<Reader>(input, std::move(options))) {}

TableSource::~TableSource() = default;

bool TableSource::next(DataSet& dataSet) { return reader_->next(dataSet); }

std::optional<std::int64_t> TableSource::lastLine() const { return reader_->lastLine(); }

}  // namespace jkspecies
