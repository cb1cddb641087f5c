/*
 * Turns a table with one row per sample and species into data sets, reading it whole before the
 * first is handed out. The first next() runs read(), which feeds the lines through cell() and
 * rowEnd() twice: up to the header's end, where the columns are found, then over the rows. cell()
 * keeps the cells that matter, and rowEnd() checks the row, turns its names into indices and adds
 * a (species, sample, amount) entry. At the end owners() says which data set each sample belongs
 * to, and the entries are tallied into the data sets that next() then draws from.
 */
#include "input/long_table_source.h"

#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "input/cell_count.h"
#include "input/community_counts.h"
#include "input/csv_lines.h"
#include "input/table_header.h"

namespace jkspecies {

namespace {

// Marks a sample just met, until placeInGroup() gives it the group of its first row. Without a
// group column the mark stays, and owners() does not read it.
constexpr std::uint32_t kNoGroup = static_cast<std::uint32_t>(-1);

}  // namespace

class LongTableSource::Reader {
 public:
  // `options.delimiter` is read before `options` is moved from, because lines_ is declared before
  // options_; notices_ comes after options_ and uses the member.
  Reader(ByteSource& input, TableOptions options, LongTableColumns columns)
      : lines_(input, options.delimiter),
        options_(std::move(options)),
        columns_(std::move(columns)),
        notices_(options_.warnings, options_.inputShown) {}

  // A failure ends the table: every later call throws it again.
  bool next(DataSet& dataSet) {
    // read() cannot be taken up again halfway: its indices and entries would be partly filled.
    if (failure_) std::rethrow_exception(failure_);
    try {
      if (!dataSets_) read();
      return dataSets_->next(dataSet);
    } catch (const InputError& error) {
      failure_ = std::make_exception_ptr(
          FatalDiagnostic("IO-09", "cannot read " + options_.inputShown + ": " + error.what() +
                                       onInputLine(lines_.lineNumber())));
    } catch (const std::bad_alloc&) {
      failure_ = std::make_exception_ptr(
          FatalDiagnostic("IO-12", "out of memory while reading the table " + options_.inputShown +
                                       onInputLine(lines_.lineNumber())));
    } catch (...) {
      // Diagnostics about the table itself, such as TB-01 and TB-02, are kept as they were thrown.
      failure_ = std::current_exception();
    }
    std::rethrow_exception(failure_);
  }

 private:
  // The reader takes the cells and row ends of the table.
  friend class CsvLines;

  void read() {
    lines_.start();
    if (lines_.beganWithUtf16Mark()) {
      notices_.hint(
          "the input begins with a UTF-16 byte-order mark: save the table as UTF-8 "
          "(in a spreadsheet, as \"CSV UTF-8\")");
    }
    lines_.feed(*this);  // up to the header's end
    if (!headerDone_) throw FatalDiagnostic("TB-02", "the input holds no header row");
    header_.names.shrinkToFit();
    sampleColumn_ = findColumn(header_, "--sample", columns_.sample, notices_);
    speciesColumn_ = findColumn(header_, "--species", columns_.species, notices_);
    if (columns_.count) countColumn_ = findColumn(header_, "--count", *columns_.count, notices_);
    if (options_.groupColumn) {
      groupColumn_ = findColumn(header_, "--group", *options_.groupColumn, notices_);
    }
    // Goes on after the header; rowEnd() now returns true for each row, so this feed is not
    // stopped early.
    lines_.feed(*this);
    if (rows_ == 0) notices_.warn(header_.line, "the header is followed by no data row");
    // owners() needs the complete sample and group indices, so it comes after the last row.
    // dataSets_ is set last, since next() takes it as the sign that the table has been read.
    CommunityDataSets dataSets(options_.kind, options_.incidenceForm, owners());
    entries_.tallyInto(dataSets.tallies());
    dataSets_.emplace(std::move(dataSets));
  }

  void cell(std::string_view text) {
    if (!headerDone_) {
      header_.names.add(text);
      return;
    }
    // Cells of other columns are counted too, for the width check in rowEnd(). The tests below are
    // not exclusive: one column may serve two roles, such as sample and group.
    const std::size_t column = cells_++;
    if (column == sampleColumn_) sample_.assign(text);
    if (column == speciesColumn_) species_.assign(text);
    if (column == countColumn_) count_.assign(text);
    if (column == groupColumn_) group_.assign(text);
  }

  // Stops at the header's end, to find its columns; goes on after every row.
  bool rowEnd() {
    if (!headerDone_) {
      header_.line = lines_.lineNumber();
      headerDone_ = true;
      return false;
    }
    // Checked before any kept cell is used: in a short row, a missing cell would still hold the
    // text of the row before.
    const std::size_t width = header_.names.size();
    if (cells_ != width) {
      throw FatalDiagnostic("TB-02", "input line " + std::to_string(lines_.lineNumber()) + " has " +
                                         std::to_string(cells_) +
                                         (cells_ == 1 ? " cell" : " cells") +
                                         " where the header has " + std::to_string(width));
    }
    cells_ = 0;
    ++rows_;
    std::uint64_t amount = 1;
    if (countColumn_ != kNoColumn) {
      amount = cellAmount(count_);
      if (amount == kNotAnAmount) {
        throw FatalDiagnostic("TB-01", "cell " + quoteForDiagnostic(count_) + " in column " +
                                           quoteForDiagnostic(header_.names[countColumn_]) +
                                           " is not a whole number of at least 0" +
                                           onInputLine(lines_.lineNumber()));
      }
    }
    // A new name gets the next index, which equals the size of groupOfSample_. For rows of samples
    // A, B, A the indices are 0, 1, 0, and only the first two rows add an element to both vectors.
    const std::size_t sample = samples_.indexOf(sample_);
    if (sample == groupOfSample_.size()) {
      groupOfSample_.push_back(kNoGroup);
      lineOfSample_.push_back(lines_.lineNumber());
    }
    if (groupColumn_ != kNoColumn) placeInGroup(sample);
    // Only now, so that a row counting 0 still registers its sample and has its group checked,
    // while its species gets no index from it.
    if (amount == 0) return true;
    const std::size_t species = speciesNames_.indexOf(species_);
    entries_.add(static_cast<std::uint32_t>(species), static_cast<std::uint32_t>(sample), amount);
    return true;
  }

  // Every row of a sample names the group of its first.
  void placeInGroup(std::size_t sample) {
    const auto group = static_cast<std::uint32_t>(groups_.indexOf(group_));
    std::uint32_t& placed = groupOfSample_[sample];
    if (placed == kNoGroup) {
      placed = group;
      // Tested only when a sample is first placed, and told once for the table, however many
      // samples have an empty group.
      if (group_.empty() && !emptyGroupSeen_) {
        emptyGroupSeen_ = true;
        notices_.warn(lines_.lineNumber(),
                      "the group is empty; the samples of empty groups make one data set, "
                      "titled \"\"");
      }
      return;
    }
    if (placed == group) return;
    throw FatalDiagnostic(
        "TB-02", "sample " + quoteForDiagnostic(sample_) + " is in group " +
                     quoteForDiagnostic(groups_[placed]) + onInputLine(lineOfSample_[sample]) +
                     " but in group " + quoteForDiagnostic(group_) +
                     onInputLine(lines_.lineNumber()) + ": a sample belongs to one group");
  }

  // Titles are indexed by owner, owners by sample. With a group column and samples A, B, C in
  // groups g1, g2, g1, the titles are g1, g2 and the owners 0, 1, 0. Ungrouped abundance makes
  // each sample its own owner; ungrouped incidence gives them all owner 0, and keeps its one title
  // even when there are no rows.
  SampleOwners owners() const {
    SampleOwners owners;
    const std::size_t samples = samples_.size();
    if (groupColumn_ != kNoColumn) {
      for (std::size_t group = 0; group < groups_.size(); ++group) {
        owners.titles.push_back(groups_[group]);
      }
      owners.ownerOfSample = groupOfSample_;
    } else if (options_.kind == TableKind::kAbundance) {
      for (std::size_t sample = 0; sample < samples; ++sample) {
        owners.titles.push_back(samples_[sample]);
        owners.ownerOfSample.push_back(static_cast<std::uint32_t>(sample));
      }
    } else {
      owners.titles.push_back(options_.inputName);
      owners.ownerOfSample.assign(samples, 0);
    }
    return owners;
  }

  CsvLines lines_;
  const TableOptions options_;
  const LongTableColumns columns_;
  const Notices notices_;
  Header header_;
  // Switches cell() and rowEnd() from collecting names to reading rows.
  bool headerDone_ = false;
  std::size_t sampleColumn_ = kNoColumn;
  std::size_t speciesColumn_ = kNoColumn;
  std::size_t countColumn_ = kNoColumn;
  std::size_t groupColumn_ = kNoColumn;
  // The cells of the row being read.
  std::size_t cells_ = 0;
  std::string sample_;
  std::string species_;
  std::string count_;
  std::string group_;
  std::uint64_t rows_ = 0;
  NameIndex samples_;
  NameIndex speciesNames_;
  NameIndex groups_;
  std::vector<std::uint32_t> groupOfSample_;  // by sample
  std::vector<std::int64_t> lineOfSample_;    // the line that named it first
  bool emptyGroupSeen_ = false;
  CountEntries entries_;
  std::exception_ptr failure_;
  std::optional<CommunityDataSets> dataSets_;
};

LongTableSource::LongTableSource(ByteSource& input, TableOptions options, LongTableColumns columns)
    : reader_(std::make_unique<Reader>(input, std::move(options), std::move(columns))) {}

// Defined here, where Reader is complete, as the unique_ptr needs to delete it.
LongTableSource::~LongTableSource() = default;

bool LongTableSource::next(DataSet& dataSet) { return reader_->next(dataSet); }

}  // namespace jkspecies
