#include "input/table_source.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "input/cell_count.h"
#include "input/csv_lines.h"
#include "input/data_set.h"
#include "input/richness_counts.h"
#include "input/sparse_histograms.h"
#include "input/table_chunks.h"
#include "input/table_header.h"
#include "input/table_pitfalls.h"
#include "input/worker_threads.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {

namespace {

// The reader's parts: the header and what each column holds, shared by the
// rows read on the main thread and those read on the workers.
struct TableShape {
  Header header;
  Columns columns;
};

class HeaderReader {
 public:
  explicit HeaderReader(CsvLines& lines) : lines_(lines) {}

  void cell(std::string_view text) { header_.names.add(text); }
  bool rowEnd() {
    header_.line = lines_.lineNumber();
    done_ = true;
    return false;
  }

  static Header read(CsvLines& lines) {
    HeaderReader reader(lines);
    while (!reader.done_ && lines.feed(reader)) {
    }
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

  // The index of a group cell's value, blanks around it dropped (a quoted
  // cell keeps them), noting whether it had them.
  std::size_t indexOfCell(std::string_view cell) {
    const std::string_view name = withoutBlanks(cell);
    const std::size_t index = indexOf(name);
    noteForm(index, name.size() == cell.size() ? std::string_view() : cell);
    return index;
  }

  // `cell` where it had blanks around it, else empty.
  void noteForm(std::size_t index, std::string_view blanked) {
    if (index >= forms_.size()) forms_.resize(names_.size(), 0);
    forms_[index] |= blanked.empty() ? kPlain : kBlanked;
    if (!blanked.empty() && blanked_.find(index) == blanked_.end()) {
      blanked_.emplace(index, std::string(blanked));
    }
  }

  // Takes the forms that `part`'s group `local`, here `index`, had.
  void absorbForms(const GroupNames& part, std::size_t local, std::size_t index) {
    if (local >= part.forms_.size()) return;
    if ((part.forms_[local] & kPlain) != 0) noteForm(index, {});
    if ((part.forms_[local] & kBlanked) != 0) noteForm(index, part.blanked_.at(local));
  }

  // The first group read both with and without blanks around it, and its
  // first form with them; none where there is none.
  std::optional<std::pair<std::size_t, std::string_view>> mixedForms() const {
    for (std::size_t index = 0; index < forms_.size(); ++index) {
      if (forms_[index] == (kPlain | kBlanked)) {
        return std::pair<std::size_t, std::string_view>(index, blanked_.at(index));
      }
    }
    return std::nullopt;
  }

  static std::string_view withoutBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  }

 private:
  static constexpr std::uint8_t kPlain = 1;
  static constexpr std::uint8_t kBlanked = 2;
  std::vector<std::uint8_t> forms_;                       // by group, where cells gave it
  std::unordered_map<std::size_t, std::string> blanked_;  // a group's first blanked form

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

// Groups that differ only in blanks around them are one: said once.
void warnOfMixedForms(const GroupNames& groups, const Notices& notices) {
  const auto mixed = groups.mixedForms();
  if (!mixed) return;
  notices.warn(std::nullopt, "the group values " + quoteForDiagnostic(groups[mixed->first]) +
                                 " and " + quoteForDiagnostic(mixed->second) +
                                 " differ only in blanks around them: they make one data set, " +
                                 quoteForDiagnostic(groups[mixed->first]));
}

// The data set of a site or column (abundance): its title, and S, t and the
// frequencies by the core's rules.
void fill(DataSet& dataSet, std::string_view title, const Frequencies& frequencies) {
  setTitle(dataSet, title);
  setFrequencies(dataSet, frequencies);
}

// The data set of an abundance site, column or group of `individuals`.
void fillAbundance(DataSet& dataSet, std::string_view title, const ClassHistogram& histogram,
                   std::uint64_t individuals) {
  fill(dataSet, title, abundanceFrequencies(histogram));
  dataSet.richness = abundanceRichness(individuals);
}

// The data set of an incidence group of `samples` samples, `rareSamples` of
// which hold a rare species, its t the orders of `form`.
void fillIncidence(DataSet& dataSet, std::string_view title, const ClassHistogram& histogram,
                   std::uint64_t samples, CoefficientForm form, std::uint64_t rareSamples) {
  fill(dataSet, title, incidenceFrequencies(histogram, samples, form));
  dataSet.samples = samples;
  dataSet.form = form;
  dataSet.richness = incidenceRichness(samples, rareSamples);
}

// A species' individuals held in a byte, `total`, and `amount` more: past
// kMaxClasses it stays at kMoreThanClasses, the class of every larger count.
constexpr int addCounts(unsigned total, std::uint64_t amount) {
  return countOfAmount(std::uint64_t{total} + static_cast<std::uint64_t>(countOfAmount(amount)));
}

// A species' samples (a sample more where `amount` is not 0) or individuals
// (`amount` more) in a data set, held in a byte.
template <bool kAmounts>
void addCount(std::uint8_t& total, std::uint64_t amount) {
  if constexpr (kAmounts) {
    total = static_cast<std::uint8_t>(addCounts(total, amount));
  } else {
    if (amount != 0) total = static_cast<std::uint8_t>(total + (total < kMoreThanClasses ? 1 : 0));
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

// What every layout of the rows after the header shares. The rows of a part
// (read on a worker thread from a chunk of the table, their lines counted from
// the chunk's start) have notices that go nowhere; what they would warn of is
// kept for the rows they are added to.
class TableRows {
 public:
  // A part's rows (`part`) are a chunk's: their values are not watched.
  TableRows(CsvLines& lines, const TableShape& shape, const TableOptions& options,
            const Notices& notices, bool part = false)
      : lines_(lines),
        header_(shape.header),
        columns_(shape.columns),
        width_(header_.names.size()),
        transposed_(options.transposed),
        incidenceForm_(options.incidenceForm),
        notices_(notices),
        pitfalls_(header_, columns_, options.kind == TableKind::kIncidence,
                  !part && !options.transposed),
        watching_(pitfalls_.watching()),
        numbered_(columns_.id == kNoColumn) {
    // The species columns, where nothing else lies between them, as most
    // tables have them: every column after the id.
    std::size_t first = 0;
    while (first < width_ && columns_.roles[first] != Role::kData) ++first;
    std::size_t last = first;
    while (last < width_ && columns_.roles[last] == Role::kData) ++last;
    if (last - first == columns_.data) {
      dataFrom_ = first;
      dataTo_ = last;
    }
  }
  virtual ~TableRows() = default;
  TableRows(const TableRows&) = delete;
  TableRows& operator=(const TableRows&) = delete;

  virtual bool next(DataSet& dataSet) = 0;
  virtual std::optional<std::int64_t> lastLine() const { return std::nullopt; }

 protected:
  // The amount of a short cell of a data column, the usual cell of a table,
  // exact up to 999; kNotACount for any other.
  int quickAmount(std::string_view text) const {
    if (cells_ >= width_ || columns_.roles[cells_] != Role::kData) return kNotACount;
    return shortAmount(text);
  }

  // The amount of a data column's cell, or TB-01 with a hint.
  std::uint64_t amountOf(std::string_view text, std::size_t column) const {
    if (width_ == 1) checkSingleColumn(text);
    const std::uint64_t amount = cellAmount(text);
    if (amount == kNotAnAmount) badCell(text, column);
    return amount;
  }

  [[noreturn, gnu::cold]] void badCell(std::string_view text, std::size_t column) const {
    const std::string_view name = header_.names[column];
    const std::string cellHint = hintOfCell(text, name, transposed_);
    if (!cellHint.empty()) {
      notices_.hint(cellHint);
    } else if (looksMissing(text)) {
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
    if (!transposed_) {
      pitfalls_.rowEnd(lines_.lineNumber());
      watching_ = pitfalls_.watching();
    }
  }

  // Whether the row that ends held no text in any cell, the id's included:
  // such rows, which spreadsheets write below a table, are skipped. Counts
  // them; the next row starts.
  bool skipEmptyRow() {
    if (rowHasText_) {
      rowHasText_ = false;
      return false;
    }
    if (emptyRows_++ == 0) firstEmptyLine_ = lines_.lineNumber();
    cells_ = 0;
    return true;
  }

  // Warnings once the whole table has been read.
  void tableEnded() {
    if (emptyRows_ > 0) {
      notices_.warn(firstEmptyLine_,
                    emptyRows_ == 1
                        ? std::string("a row of empty cells alone is skipped: it is no ") +
                              (transposed_ ? "species" : "sample or site")
                        : std::to_string(emptyRows_) +
                              " rows of empty cells alone, the first here, are skipped: they "
                              "are no " +
                              (transposed_ ? "species" : "samples or sites"));
    }
    if (rows_ == 0) notices_.warn(header_.line, "the header is followed by no data row");
    // Once read: a column that fails holds text, which its hint names.
    if (!transposed_) {
      warnOfMetadataNames(header_, columns_, notices_);
      pitfalls_.tableEnded(notices_);
    }
  }

  // A cell watched, before it is counted.
  [[gnu::noinline]] void watchCell(std::string_view text) { pitfalls_.watchCell(cells_, text); }

  void warnOfEmptyGroup() {
    if (emptyGroupSeen_) return;
    emptyGroupSeen_ = true;
    emptyGroupLine_ = lines_.lineNumber();
    notices_.warn(emptyGroupLine_, kEmptyGroup);
  }

  // What a part read from `firstLine` on warns of, in its place.
  void absorbWarnings(const TableRows& part, std::int64_t firstLine) {
    rows_ += part.rows_;
    if (part.emptyRows_ > 0 && emptyRows_ == 0) {
      firstEmptyLine_ = firstLine - 1 + part.firstEmptyLine_;
    }
    emptyRows_ += part.emptyRows_;
    pitfalls_.absorb(part.pitfalls_, firstLine);
    if (part.emptyGroupSeen_ && !emptyGroupSeen_) {
      emptyGroupSeen_ = true;
      emptyGroupLine_ = firstLine - 1 + part.emptyGroupLine_;
      notices_.warn(emptyGroupLine_, kEmptyGroup);
    }
  }

  static constexpr const char* kEmptyGroup =
      "the group is empty; the rows of empty groups make one data set, titled \"\"";

  CsvLines& lines_;
  const Header& header_;
  const Columns& columns_;
  const std::size_t width_;  // the header's cells
  const bool transposed_;
  const CoefficientForm incidenceForm_;
  const Notices& notices_;
  // The species columns dataFrom_ .. dataTo_ - 1, where they are all the
  // species columns; else none.
  std::size_t dataFrom_ = 0;
  std::size_t dataTo_ = 0;
  std::size_t cells_ = 0;   // of the current row so far
  std::uint64_t rows_ = 0;  // rows read after the header
  bool emptyGroupSeen_ = false;
  std::int64_t emptyGroupLine_ = 0;
  RowPitfalls pitfalls_;
  bool watching_;            // whether the row's cells go to pitfalls_ too
  const bool numbered_;      // no id column: rows are titled with their numbers
  bool rowHasText_ = false;  // whether a cell of the row so far is not empty
  std::uint64_t emptyRows_ = 0;
  std::int64_t firstEmptyLine_ = 0;
};

// The rows after the header read in chunks of whole rows (table_chunks.h) on
// worker threads, each chunk into a part of its own, a `Rows` with silent
// notices, and handed back in the chunks' order. A chunk whose part met
// anything but the usual (a failure above all) is read again in turn by the
// main rows, which say what it holds exactly as they would have read it
// alone: its warnings, hints and failure in their places, with their lines.
// Where the chunks end (the input's end, or a chunk that cannot be read), the
// main rows go on in turn.
template <class Rows>
class ChunkedRows {
 public:
  struct Task final : WorkerThreads::Task {
    TableChunks::Chunk chunk;
    ChunkedRows* owner = nullptr;
    std::unique_ptr<CsvLines> lines;
    std::unique_ptr<Rows> part;
    bool clean = false;
    std::int64_t lineFeeds = 0;  // in the chunk's rows

    void run() noexcept override {
      owner->chunks_.read(chunk);
      clean = false;
      if (chunk.ending == TableChunks::Ending::kStop) return;
      // The first rows are watched (table_pitfalls.h), which the main rows
      // do in turn: a part of them would be read in vain.
      if (chunk.number == 0 && owner->firstInTurn_) return;
      try {
        lines = std::make_unique<CsvLines>(owner->lines_.delimiter());
        lines->readChunk(chunk.rows());
        part = owner->makePart_(*lines);
        while (lines->feed(*part)) {
        }
        clean = lines->atRowStart();
        lineFeeds = lines->lineNumber() - 1;
      } catch (...) {
        clean = false;
      }
    }
  };

  using MakePart = std::function<std::unique_ptr<Rows>(CsvLines&)>;

  // Takes over the rows after the header from `lines`, which has just read
  // its row end, reading on `threads` threads at most.
  // Where `firstInTurn`, the first chunk is left to the main rows.
  ChunkedRows(CsvLines& lines, ByteSource& source, std::size_t threads, std::size_t chunkBytes,
              MakePart makePart, bool firstInTurn)
      : lines_(lines),
        makePart_(std::move(makePart)),
        threads_(threads),
        firstInTurn_(firstInTurn),
        chunks_(source, lines.takeBuffered(), chunkBytes) {}

  // The next chunk in order, once read; none where the chunks end. Once
  // handled, it is given back with pop().
  Task* next() {
    if (ended_ || stopped_) return nullptr;
    if (numbered_ == 0) {
      // The first chunk is read here: a table of one chunk starts no thread.
      underWay_.push_back(spareTask());
      underWay_.back()->chunk.number = numbered_++;
      underWay_.back()->run();
    } else {
      if (!workers_) workers_.emplace(threads_);
      // A chunk or two under way beside each thread's, so that none waits
      // for the main rows to take the one before.
      while (underWay_.size() < workers_->size() + 2) {
        underWay_.push_back(spareTask());
        underWay_.back()->chunk.number = numbered_++;
        workers_->submit(*underWay_.back());
      }
      workers_->wait(*underWay_.front());
    }
    Task* task = underWay_.front().get();
    if (task->chunk.ending == TableChunks::Ending::kStop) {
      stopped_ = true;
      return nullptr;
    }
    return task;
  }

  void pop() {
    std::unique_ptr<Task> task = std::move(underWay_.front());
    underWay_.pop_front();
    if (task->chunk.rowsEnd != 0) rowsEnd_ = task->chunk.rowsEnd;
    if (task->chunk.ending == TableChunks::Ending::kLast) {
      ended_ = true;
      tail_.assign(task->chunk.tail().data(), task->chunk.tail().size());
    }
    task->part.reset();
    task->lines.reset();
    spare_.push_back(std::move(task));
  }

  std::unique_ptr<Task> spareTask() {
    if (spare_.empty()) {
      auto task = std::make_unique<Task>();
      task->owner = this;
      return task;
    }
    std::unique_ptr<Task> task = std::move(spare_.back());
    spare_.pop_back();
    return task;
  }

  // Once next() has given none: `lines` goes on in turn with what is left.
  void resume() {
    // The threads end before the source moves on.
    workers_.reset();
    if (ended_) {
      lines_.resumeWith(tail_, true, nullptr);
    } else {
      chunks_.resume(lines_, rowsEnd_);
    }
  }

 private:
  CsvLines& lines_;
  const MakePart makePart_;
  const std::size_t threads_;
  const bool firstInTurn_;
  TableChunks chunks_;
  std::uint64_t numbered_ = 0;
  std::uint64_t rowsEnd_ = 0;  // of the chunks handed back
  bool ended_ = false;
  bool stopped_ = false;
  std::string tail_;
  std::deque<std::unique_ptr<Task>> underWay_;
  std::vector<std::unique_ptr<Task>> spare_;
  // Last, so that its threads end before the tasks go.
  std::optional<WorkerThreads> workers_;
};

// Where the rows are read in chunks on threads: with more than one thread,
// from a regular file, which holds every byte already.
bool readsInChunks(const TableOptions& options, const ByteSource& source) {
  return options.threads > 1 && source.isRegularFile();
}

// Bytes per chunk: enough for the threads' hand-overs to cost nothing, few
// enough for the chunks under way to stay small beside the counts.
constexpr std::size_t kChunkBytes = std::size_t{2} << 20;

// A sample or site per row, grouped: each group keeps, per column, the
// samples the species is present in (incidence) or its individuals added
// over the group's sites (abundance, kAmounts), each in a byte. Without a
// group column the whole table is one group. For Chao's estimator and ACE,
// each group keeps too the individuals of all its rows (abundance), or notes
// of its species' first presences, for its samples that hold a rare species
// (incidence).
template <bool kAmounts>
class GroupedRows final : public TableRows {
 public:
  GroupedRows(CsvLines& lines, const TableShape& shape, const TableOptions& options,
              const Notices& notices, ByteSource* chunkedSource = nullptr)
      : GroupedRows(lines, shape, options, notices, chunkedSource, speciesBitsOf(shape), false) {}

  // A part of the main rows (`part`), which share their species' bits.
  GroupedRows(CsvLines& lines, const TableShape& shape, const TableOptions& options,
              const Notices& notices, ByteSource* chunkedSource,
              std::shared_ptr<const GrowingArray<std::uint64_t>> speciesBits, bool part)
      : TableRows(lines, shape, options, notices, part), speciesBits_(std::move(speciesBits)) {
    if (columns_.group == kNoColumn) {
      addGroup(groups_.indexOf(options.inputName));
      rowCounts_ = counts_[0].data();
    }
    if (chunkedSource != nullptr) {
      chunked_.emplace(
          lines, *chunkedSource, options.threads,
          options.chunkBytes != 0 ? options.chunkBytes : kChunkBytes,
          [&shape, &options, this](CsvLines& partLines) {
            return std::make_unique<GroupedRows>(partLines, shape, options, silent_, nullptr,
                                                 speciesBits_, true);
          },
          watching_);
    }
  }

  void cell(std::string_view text) {
    if (watching_) [[unlikely]]
      watchCell(text);
    rowHasText_ |= !text.empty();
    // Any column but the group's may be counted here, without looking up its
    // role: only the species columns' counts are ever read.
    if (cells_ < width_ && cells_ != columns_.group && rowCounts_ != nullptr) {
      const int amount = shortAmount(text);
      if (amount != kNotACount) {
        if (amount != 0) present(cells_, static_cast<std::uint64_t>(amount));
        ++cells_;
        return;
      }
    }
    otherCell(text);
  }

  // Runs of cells that all fall in columns counted here (any but the
  // group's) are counted in one loop; any other cell goes the usual way.
  void plainCells(const char* text, std::span<const std::uint32_t> ends, bool digitsOnly) {
    std::size_t column = cells_;
    if (watching_ || !countsRun(column, ends.size())) {
      for (std::size_t i = 0, from = 0; i < ends.size(); from = ends[i++] + 1) {
        cell(std::string_view(text + from, ends[i] - from));
      }
      return;
    }
    // A run of empty cells alone ends at its last delimiter but one.
    rowHasText_ |= ends.back() + 1 != ends.size();
    if (digitsOnly) {
      for (std::size_t i = 0, from = 0; i < ends.size(); from = ends[i++] + 1, ++column) {
        const std::uint64_t amount = delimitedDigitsAmount(text + from, ends[i] - from);
        if (amount != 0) present(column, amount);
      }
      cells_ = column;
      return;
    }
    for (std::size_t i = 0, from = 0; i < ends.size(); from = ends[i++] + 1, ++column) {
      const std::string_view cell(text + from, ends[i] - from);
      const int amount = shortAmount(cell);
      if (amount == kNotACount) {
        cells_ = column;
        otherCell(cell);
      } else if (amount != 0) {
        present(column, static_cast<std::uint64_t>(amount));
      }
    }
    cells_ = column;
  }

  bool sparseDigitCells(const char* text, std::size_t count, std::span<const DigitCell> others) {
    if (watching_ || !countsRun(cells_, count)) return false;
    // The run's cells end at its delimiters: empty alone where the last is
    // the run's count - 1 bytes on.
    rowHasText_ |= others.size() != count || others.back().to + 1 != count;
    for (const DigitCell& cell : others) {
      const std::uint64_t amount = delimitedDigitsAmount(text + cell.from, cell.to - cell.from);
      if (amount != 0) present(cells_ + cell.index, amount);
    }
    cells_ += count;
    return true;
  }

  void digitCells(const char* digits, std::size_t count, std::uint64_t nonzero) {
    if (watching_ || !countsRun(cells_, count)) {
      for (std::size_t i = 0; i < count; ++i) cell(std::string_view(digits + 2 * i, 1));
      return;
    }
    rowHasText_ = true;
    std::uint8_t* const counts = rowCounts_ + cells_;
    if constexpr (kAmounts) {
      const Role* const roles = columns_.roles.data() + cells_;
      std::uint64_t individuals = 0;
      for (std::size_t i = 0; i < count; ++i) {
        const unsigned digit = static_cast<unsigned char>(digits[2 * i]) - unsigned{'0'};
        counts[i] = static_cast<std::uint8_t>(
            std::min(unsigned{counts[i]} + digit, unsigned{kMoreThanClasses}));
        individuals += roles[i] == Role::kData ? digit : 0u;
      }
      rowIndividuals_ = addedIndividuals(rowIndividuals_, individuals);
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        const unsigned digit = static_cast<unsigned char>(digits[2 * i]) - unsigned{'0'};
        const unsigned total = counts[i];
        counts[i] = static_cast<std::uint8_t>(
            total + (digit != 0 && total < unsigned{kMoreThanClasses} ? 1 : 0));
      }
      // The presences to note are those of the open columns, found at once
      // among the cells not 0: nothing in the loop above.
      const std::uint64_t noted = nonzero & openBits(cells_);
      if (noted != 0) noteDigitCells(noted);
    }
    cells_ += count;
  }

  bool rowEnd() {
    if (skipEmptyRow()) {
      if (columns_.group != kNoColumn) {
        rowCounts_ = nullptr;
        emptyGroupPending_ = false;
      }
      pending_.clear();
      return true;
    }
    if (emptyGroupPending_) takeEmptyGroup();
    endRow();
    if constexpr (kAmounts) {
      individuals_[group_] = addedIndividuals(individuals_[group_], rowIndividuals_);
      rowIndividuals_ = 0;
    } else {
      rare_[group_].trim(isRareIn(group_));
    }
    ++samples_[group_];
    if (columns_.group != kNoColumn) rowCounts_ = nullptr;
    return true;
  }

  bool next(DataSet& dataSet) override {
    if (!read_) {
      readAll();
      read_ = true;
    }
    if (taken_ == groups_.size()) return false;
    const std::size_t group = taken_++;
    ClassHistogram histogram{};
    for (std::size_t column = 0; column < width_; ++column) {
      if (columns_.roles[column] == Role::kData) ++histogram[counts_[group][column]];
    }
    if constexpr (kAmounts) {
      fillAbundance(dataSet, groups_[group], histogram, individuals_[group]);
    } else {
      fillIncidence(dataSet, groups_[group], histogram, samples_[group], incidenceForm_,
                    rare_[group].rareSamples(isRareIn(group)));
    }
    return true;
  }

 private:
  // Whether `count` cells from `column` on all fall in the row's counts.
  bool countsRun(std::size_t column, std::size_t count) const {
    return rowCounts_ != nullptr && column + count <= width_ && columns_.group - column >= count;
  }

  // A count above 0 in the row's group, of `column`: abundance adds it to
  // the species' individuals and, in a species column, to the row's;
  // incidence counts a sample more, and notes it where it is among the
  // species' first few.
  void present(std::size_t column, std::uint64_t amount) {
    std::uint8_t& total = rowCounts_[column];
    if constexpr (kAmounts) {
      total = static_cast<std::uint8_t>(addCounts(total, amount));
      if (columns_.roles[column] == Role::kData) {
        rowIndividuals_ = addedIndividuals(rowIndividuals_, amount);
      }
    } else {
      if (total < kMoreThanClasses) ++total;
      if (RareSampleNotes::worthNoting(total)) noteRare(column, total);
    }
  }

  // A presence in `column` of the row's group, now `total` samples, at most
  // kRareClasses: noted, and the column closed once it reaches them.
  void noteRare(std::size_t column, unsigned total) {
    rare_[group_].note(samples_[group_], static_cast<std::uint32_t>(column));
    if (total == static_cast<unsigned>(kRareClasses)) closeColumn(group_, column);
  }

  // The presences of open columns among the cells of one digit just counted
  // from cells_ on, bit 2 i of `noted` for cell i.
  [[gnu::noinline]] void noteDigitCells(std::uint64_t noted) {
    for (; noted != 0; noted &= noted - 1) {
      const std::size_t column = cells_ + static_cast<std::size_t>(std::countr_zero(noted)) / 2;
      noteRare(column, rowCounts_[column]);
    }
  }

  // The open columns of the row's group from `column` on, 32 of them: bit
  // 2 i for column + i. The words hold one more than the columns take, so
  // that the second word read is always there.
  std::uint64_t openBits(std::size_t column) const {
    const std::uint64_t* const words = open_[group_].data();
    const std::size_t bit = 2 * column;
    const std::size_t at = bit / 64;
    const unsigned shift = bit % 64;
    return (words[at] >> shift) | ((words[at + 1] << 1) << (63 - shift));
  }

  void closeColumn(std::size_t group, std::size_t column) {
    open_[group][2 * column / 64] &= ~(std::uint64_t{1} << (2 * column % 64));
  }

  // Whether a column of `group` is a species present in at most
  // kRareClasses of its samples so far.
  auto isRareIn(std::size_t group) const {
    return [this, counts = counts_[group].data()](std::uint32_t column) {
      return columns_.roles[column] == Role::kData && RareSampleNotes::worthNoting(counts[column]);
    };
  }

  [[gnu::noinline]] void otherCell(std::string_view text) {
    rowHasText_ |= !text.empty();
    const std::size_t column = cells_++;
    if (column >= width_) return;  // the row end reports the row as too long
    switch (columns_.roles[column]) {
      case Role::kGroup:
        return selectGroup(text);
      case Role::kId:
        pitfalls_.idCell(text);
        [[fallthrough]];
      case Role::kLeftOut:
        if (width_ == 1) checkSingleColumn(text);
        return;
      case Role::kData:
        break;
    }
    const std::uint64_t amount = amountOf(text, column);
    if (amount == 0) return;
    if (rowCounts_ == nullptr) {
      // Before the group column: the row's group is not known yet.
      pending_.emplace_back(column, amount);
      return;
    }
    present(column, amount);
  }

  void readAll() {
    if (chunked_) {
      while (auto* task = chunked_->next()) {
        if (task->clean && !watching_) {
          absorb(*task->part, lines_.lineNumber());
          lines_.passChunk(task->chunk.rows(), task->lineFeeds);
        } else {
          closeAbsorbedColumns();
          lines_.readChunk(task->chunk.rows());
          while (lines_.feed(*this)) {
          }
        }
        chunked_->pop();
      }
      chunked_->resume();
      chunked_.reset();
      closeAbsorbedColumns();
    }
    while (lines_.feed(*this)) {
    }
    tableEnded();
    warnOfMixedForms(groups_, notices_);
    if constexpr (!kAmounts) warnOfSpeciesAsRows();
  }

  // Likely a table of species by samples (the core's rule, table_checks.h).
  void warnOfSpeciesAsRows() const {
    if (rows_ <= columns_.data) return;
    const bool alikeNames = namesLookLikeSamples(header_, columns_);
    if (!likelySpeciesAsSamples(rows_, columns_.data, alikeNames, columns_.group != kNoColumn)) {
      return;
    }
    notices_.warn(std::nullopt, "the table has " + std::to_string(rows_) +
                                    " samples (rows) and only " + std::to_string(columns_.data) +
                                    " species (columns)" +
                                    (alikeNames ? ", whose names look like samples' names" : "") +
                                    ": if its rows are species, read it with --transpose");
  }

  // Adds the groups of `part`, read from `firstLine` on, in their order.
  void absorb(const GroupedRows& part, std::int64_t firstLine) {
    for (std::size_t local = 0; local < part.groups_.size(); ++local) {
      const std::size_t group = groups_.indexOf(part.groups_[local]);
      groups_.absorbForms(part.groups_, local, group);
      addGroup(group);
      std::uint8_t* to = counts_[group].data();
      const std::uint8_t* from = part.counts_[local].data();
      // The width held apart: a store through a byte pointer may alias any
      // member, which would keep the loop from being vectorized.
      const std::size_t width = width_;
      for (std::size_t column = 0; column < width; ++column) {
        // The sum of two counts capped at kMoreThanClasses, capped again, is
        // the count of both parts' rows capped once.
        const unsigned sum = unsigned{to[column]} + unsigned{from[column]};
        to[column] = static_cast<std::uint8_t>(sum < kMoreThanClasses ? sum : kMoreThanClasses);
      }
      if constexpr (!kAmounts) {
        // Its open columns only matter once rows are read here again.
        if (!absorbed_[group]) {
          absorbed_[group] = true;
          absorbedGroups_.push_back(group);
        }
      }
      if constexpr (kAmounts) {
        individuals_[group] = addedIndividuals(individuals_[group], part.individuals_[local]);
      } else {
        // Every presence of a species still rare over both parts is noted in
        // one or the other: it is rare in each. The counts are merged above.
        rare_[group].append(part.rare_[local], samples_[group], isRareIn(group));
        rare_[group].trim(isRareIn(group));
      }
      samples_[group] += part.samples_[local];
    }
    absorbWarnings(part, firstLine);
  }

  void addGroup(std::size_t group) {
    if (group < counts_.size()) return;
    counts_.emplace_back(width_, std::uint8_t{0});
    samples_.push_back(0);
    if constexpr (kAmounts) {
      individuals_.push_back(0);
    } else {
      rare_.emplace_back();
      // Every species column open, the others closed.
      GrowingArray<std::uint64_t> words;
      words.append(speciesBits_->data(), speciesBits_->size());
      open_.push_back(std::move(words));
      absorbed_.push_back(false);
    }
  }

  // Bit 2 c set where column c is a species, and one word more than the
  // columns take (openBits reads it); none for abundance, which notes none.
  static std::shared_ptr<const GrowingArray<std::uint64_t>> speciesBitsOf(const TableShape& shape) {
    if constexpr (kAmounts) {
      return nullptr;
    } else {
      const auto& roles = shape.columns.roles;
      auto words = std::make_shared<GrowingArray<std::uint64_t>>((2 * roles.size() + 63) / 64 + 1,
                                                                 std::uint64_t{0});
      for (std::size_t column = 0; column < roles.size(); ++column) {
        if (roles[column] == Role::kData) {
          (*words)[2 * column / 64] |= std::uint64_t{1} << (2 * column % 64);
        }
      }
      return words;
    }
  }

  // Closes the columns of the groups absorbed from parts since the last
  // time that have reached kRareClasses samples, before rows are read here.
  void closeAbsorbedColumns() {
    for (const std::size_t group : absorbedGroups_) {
      const std::uint8_t* const counts = counts_[group].data();
      std::uint64_t* const words = open_[group].data();
      for (std::size_t column = 0; column < width_; ++column) {
        const auto closed = static_cast<std::uint64_t>(counts[column] >= kRareClasses);
        words[2 * column / 64] &= ~(closed << (2 * column % 64));
      }
      absorbed_[group] = false;
    }
    absorbedGroups_.clear();
  }

  // An empty group's row waits with its counts (pending_) until it ends: a
  // row of empty cells alone is none of its samples.
  void selectGroup(std::string_view cell) {
    if (GroupNames::withoutBlanks(cell).empty()) {
      emptyGroupPending_ = true;
      return;
    }
    selectGroupOf(groups_.indexOfCell(cell));
  }

  void selectGroupOf(std::size_t group) {
    group_ = group;
    addGroup(group_);
    rowCounts_ = counts_[group_].data();
    for (const auto& [column, amount] : pending_) present(column, amount);
    pending_.clear();
  }

  // A row of the empty group that holds something: a sample of it.
  void takeEmptyGroup() {
    emptyGroupPending_ = false;
    warnOfEmptyGroup();
    selectGroupOf(groups_.indexOf(""));
    pending_.clear();
  }

  GroupNames groups_;
  std::vector<std::vector<std::uint8_t>> counts_;  // by group, by column
  std::vector<std::uint64_t> samples_;             // rows by group
  std::vector<std::uint64_t> individuals_;         // by group (abundance)
  std::vector<RareSampleNotes> rare_;              // by group (incidence)
  // By group (incidence), 2 bits a column, bit 2 c set where column c is a
  // species present in fewer than kRareClasses samples, whose next presence
  // is noted: the runs of cells of one digit find those at once.
  std::vector<GrowingArray<std::uint64_t>> open_;
  std::shared_ptr<const GrowingArray<std::uint64_t>> speciesBits_;  // each group's open_ at first
  // By group (incidence): absorbed from a part since its columns were last
  // closed, and the list of those groups.
  std::vector<bool> absorbed_;
  std::vector<std::size_t> absorbedGroups_;
  std::size_t group_ = 0;              // of the current row
  std::uint8_t* rowCounts_ = nullptr;  // of the current row's group
  std::uint64_t rowIndividuals_ = 0;   // of the current row's species (abundance)
  // Counts before the group's column, or of a row of the empty group.
  std::vector<std::pair<std::size_t, std::uint64_t>> pending_;
  bool emptyGroupPending_ = false;  // the row's group cell is empty
  bool read_ = false;
  std::size_t taken_ = 0;
  const Notices silent_{nullptr, ""};
  std::optional<ChunkedRows<GroupedRows>> chunked_;
};

// Abundance, a site per row and no group: each row's data set is handed out
// as soon as the row has been read. A part keeps the data sets of its rows
// instead, for the main rows to hand out in turn.
class SiteRows final : public TableRows {
 public:
  // The data set of a row that a part has read.
  struct Site {
    std::string title;  // cut as a title is
    ClassHistogram histogram;
    std::uint64_t individuals;
    std::int64_t line;  // where the row ended, in the part's lines
  };

  SiteRows(CsvLines& lines, const TableShape& shape, const TableOptions& options,
           const Notices& notices, ByteSource* chunkedSource = nullptr, bool part = false)
      : TableRows(lines, shape, options, notices, part), part_(part) {
    if (chunkedSource != nullptr) {
      // Chunks of a few hundred rows or less: a part holds some 500 bytes a
      // row.
      const std::size_t bytes =
          std::clamp<std::size_t>(width_ * 64, std::size_t{1} << 14, kChunkBytes);
      chunked_.emplace(
          lines, *chunkedSource, options.threads,
          options.chunkBytes != 0 ? options.chunkBytes : bytes,
          [&shape, &options, this](CsvLines& partLines) {
            return std::make_unique<SiteRows>(partLines, shape, options, silent_, nullptr, true);
          },
          watching_);
    }
  }

  void cell(std::string_view text) {
    if (watching_) [[unlikely]]
      watchCell(text);
    const int amount = quickAmount(text);
    if (amount != kNotACount) {
      rowHasText_ |= !text.empty();
      tallyAmount(static_cast<std::uint64_t>(amount));
      ++cells_;
      return;
    }
    otherCell(text);
  }

  void plainCells(const char* text, std::span<const std::uint32_t> ends, bool digitsOnly) {
    const Role* const roles = columns_.roles.data();
    const std::size_t width = width_;
    std::size_t column = cells_;
    if (watching_) {
      for (std::size_t i = 0, from = 0; i < ends.size(); from = ends[i++] + 1) {
        cell(std::string_view(text + from, ends[i] - from));
      }
      return;
    }
    // A run of empty cells alone ends at its last delimiter but one.
    rowHasText_ |= ends.back() + 1 != ends.size();
    if (digitsOnly && column >= dataFrom_ && column + ends.size() <= dataTo_) {
      for (std::size_t i = 0, from = 0; i < ends.size(); from = ends[i++] + 1) {
        const std::uint64_t amount = delimitedDigitsAmount(text + from, ends[i] - from);
        ++tally(countOfAmount(amount), i);
        addBeyond(amount);
      }
      cells_ = column + ends.size();
      return;
    }
    for (std::size_t i = 0, from = 0; i < ends.size(); from = ends[i++] + 1, ++column) {
      const std::string_view cell(text + from, ends[i] - from);
      const int amount =
          column < width && roles[column] == Role::kData ? shortAmount(cell) : kNotACount;
      if (amount == kNotACount) {
        cells_ = column;
        otherCell(cell);
      } else {
        tallyAmount(static_cast<std::uint64_t>(amount));
      }
    }
    cells_ = column;
  }

  bool sparseDigitCells(const char* text, std::size_t count, std::span<const DigitCell> others) {
    if (watching_ || cells_ < dataFrom_ || cells_ + count > dataTo_) return false;
    rowHasText_ |= others.size() != count || others.back().to + 1 != count;
    for (const DigitCell& cell : others) {
      tallyAmount(delimitedDigitsAmount(text + cell.from, cell.to - cell.from));
    }
    cells_ += count;
    return true;
  }

  // Every cell is tallied, those of 0 too (in the spare places).
  void digitCells(const char* digits, std::size_t count, std::uint64_t /*nonzero*/) {
    if (watching_) {
      for (std::size_t i = 0; i < count; ++i) cell(std::string_view(digits + 2 * i, 1));
      return;
    }
    rowHasText_ = true;
    const Role* const roles = columns_.roles.data();
    const std::size_t width = width_;
    std::size_t column = cells_;
    if (column >= dataFrom_ && column + count <= dataTo_) {
      for (std::size_t i = 0; i < count; ++i) {
        ++tally(static_cast<unsigned char>(digits[2 * i]) - '0', i);
      }
      cells_ = column + count;
      return;
    }
    for (std::size_t i = 0; i < count; ++i, ++column) {
      if (column < width && roles[column] == Role::kData) {
        ++tallies_[static_cast<unsigned char>(digits[2 * i]) - unsigned{'0'}];
      } else {
        cells_ = column;
        otherCell(std::string_view(digits + 2 * i, 1));
      }
    }
    cells_ = column;
  }

  bool rowEnd() {
    if (skipEmptyRow()) {
      tallies_.fill(0);
      return true;
    }
    endRow();
    rowLine_ = lines_.lineNumber();
    if (numbered_) name_ = std::to_string(rows_);
    if (part_) {
      sites_.push_back(
          {std::string(name_.substr(0, kTitleLength)), histogram(), individuals(), rowLine_});
      tallies_.fill(0);
      beyond_ = 0;
      return true;
    }
    ready_ = true;
    return false;
  }

  bool next(DataSet& dataSet) override {
    ready_ = false;
    tallies_.fill(0);
    beyond_ = 0;
    if (chunked_ && nextOfChunks(dataSet)) return true;
    while (!ready_ && lines_.feed(*this)) {
    }
    if (!ready_) {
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
    fillAbundance(dataSet, name_, histogram(), individuals());
    return true;
  }

  std::optional<std::int64_t> lastLine() const override {
    if (rowLine_ == 0) return std::nullopt;
    return rowLine_;
  }

 private:
  // Where the `i`-th cell of a run, of `count` individuals, is tallied. The
  // frequencies take no count of absent species: most cells are 0, and were
  // they all tallied in one place, each tally would wait for the one before;
  // they go to the spare places after the histogram's by turns, the place
  // worked out without a branch, which would fail to foresee the cells.
  std::uint64_t& tally(int count, std::size_t i) {
    const auto place = static_cast<std::size_t>(count);
    return tallies_[place + (place == 0 ? 1u : 0u) * (kBeyondClasses + 1 + i % kSpares)];
  }

  ClassHistogram histogram() const {
    ClassHistogram histogram;
    std::copy_n(tallies_.begin(), histogram.size(), histogram.begin());
    return histogram;
  }

  // n of the row: its classes' individuals, and those of the counts beyond.
  std::uint64_t individuals() const { return individualsOf(histogram(), beyond_); }

  // The individuals of a count beyond the classes, which its class does not
  // tell; a count of a class adds nothing (the choice made without a branch).
  void addBeyond(std::uint64_t amount) {
    beyond_ = addedIndividuals(beyond_, amount >= kMoreThanClasses ? amount : 0);
  }

  void tallyAmount(std::uint64_t amount) {
    ++tallies_[static_cast<std::size_t>(countOfAmount(amount))];
    addBeyond(amount);
  }

  [[gnu::noinline]] void otherCell(std::string_view text) {
    rowHasText_ |= !text.empty();
    const std::size_t column = cells_++;
    if (column >= width_) return;  // the row end reports the row as too long
    switch (columns_.roles[column]) {
      case Role::kId:
        if (width_ == 1) checkSingleColumn(text);
        pitfalls_.idCell(text);
        name_.assign(GroupNames::withoutBlanks(text));
        return;
      case Role::kGroup:
      case Role::kLeftOut:
        return;
      case Role::kData:
        break;
    }
    tallyAmount(amountOf(text, column));
  }

  // The next data set of the chunks read on the threads; false once they
  // are all handed out, the rest of the table then read in turn.
  bool nextOfChunks(DataSet& dataSet) {
    for (;;) {
      if (task_ != nullptr) {
        if (!inTurn_) {
          if (taken_ < task_->part->sites_.size()) {
            const Site& site = task_->part->sites_[taken_++];
            rowLine_ = chunkLine_ - 1 + site.line;
            // A part numbers its rows from its own first.
            fillAbundance(dataSet, numbered_ ? std::to_string(chunkRows_ + taken_) : site.title,
                          site.histogram, site.individuals);
            return true;
          }
        } else {
          while (!ready_ && lines_.feed(*this)) {
          }
          if (ready_) {
            fillAbundance(dataSet, name_, histogram(), individuals());
            return true;
          }
        }
        chunked_->pop();
        task_ = nullptr;
      }
      task_ = chunked_->next();
      if (task_ == nullptr) {
        chunked_->resume();
        chunked_.reset();
        return false;
      }
      chunkLine_ = lines_.lineNumber();
      chunkRows_ = rows_;
      taken_ = 0;
      inTurn_ = !task_->clean || watching_;
      if (!inTurn_) {
        absorbWarnings(*task_->part, chunkLine_);
        lines_.passChunk(task_->chunk.rows(), task_->lineFeeds);
      } else {
        lines_.readChunk(task_->chunk.rows());
      }
    }
  }

  const bool part_;
  std::string name_;
  // The row's histogram, and spare places after it that are never read.
  static constexpr std::size_t kSpares = 4;
  std::array<std::uint64_t, kBeyondClasses + 1 + kSpares> tallies_{};
  std::uint64_t beyond_ = 0;  // the row's individuals of counts beyond the classes
  bool ready_ = false;
  bool ended_ = false;
  std::int64_t rowLine_ = 0;
  std::vector<Site> sites_;  // of a part
  const Notices silent_{nullptr, ""};
  std::optional<ChunkedRows<SiteRows>> chunked_;
  ChunkedRows<SiteRows>::Task* task_ = nullptr;  // the chunk being handed out
  std::int64_t chunkLine_ = 0;                   // where it begins
  std::uint64_t chunkRows_ = 0;                  // the rows before it
  bool inTurn_ = false;                          // whether its rows are read here
  std::size_t taken_ = 0;                        // of its sites
};

// A species per row and a sample or site per column. Each data set keeps a
// histogram of its species by the samples they are present in (incidence) or
// by their individuals (abundance, kAmounts), holding only the classes that
// occur. The data sets are the whole table (incidence), each column
// (abundance), or the groups of a group row, which comes first and gives
// each column's group. Each data set keeps its individuals too
// (abundance), and each column whether it holds a species rare in its data
// set (incidence), for Chao's estimator and ACE.
template <bool kAmounts>
class ColumnGroups final : public TableRows {
 public:
  ColumnGroups(CsvLines& lines, const TableShape& shape, const TableOptions& options,
               const Notices& notices)
      : TableRows(lines, shape, options, notices), qiimeLayout_(options.qiimeLayout) {
    if (!kAmounts) rare_.emplace(width_);
    if (options.groupColumn) {
      groupRow_ = *options.groupColumn;
      awaitingGroupRow_ = true;
      columnGroups_ = GrowingArray<std::uint32_t>(width_, 0);
      return;
    }
    if (kAmounts) {
      perColumn_ = true;
      histograms_.emplace(width_);
      individuals_.assign(width_, 0);
      return;
    }
    columnGroups_ = GrowingArray<std::uint32_t>(width_, 0);
    groups_.indexOf(options.inputName);
    samples_.push_back(columns_.data);
    startSpecies();
  }

  void cell(std::string_view text) {
    const int quick = awaitingGroupRow_ ? kNotACount : quickAmount(text);
    if (quick != kNotACount) {
      rowHasText_ |= !text.empty();
      count(cells_, static_cast<std::uint64_t>(quick));
      ++cells_;
      return;
    }
    otherCell(text);
  }

  bool rowEnd() {
    if (!awaitingGroupRow_ && skipEmptyRow()) {
      unnamed_ = false;
      return true;
    }
    if (unnamed_) warnOfUnnamedSpecies();
    unnamed_ = false;
    endRow();
    if (awaitingGroupRow_) {
      awaitingGroupRow_ = false;
      rowHasText_ = false;
      startSpecies();
      return true;
    }
    ++species_;
    if (perColumn_) return true;
    if constexpr (!kAmounts) {
      rare_->endSpecies([this](std::uint32_t group) { return unsigned{rowCounts_[group]}; });
    }
    for (std::size_t group = 0; group < rowCounts_.size(); ++group) {
      if (rowCounts_[group] != 0) histograms_->add(group, rowCounts_[group]);
      rowCounts_[group] = 0;
    }
    return true;
  }

  bool next(DataSet& dataSet) override {
    if (!read_) {
      while (lines_.feed(*this)) {
      }
      tableEnded();
      warnOfMixedForms(groups_, notices_);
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
      if constexpr (!kAmounts) {
        rareSamples_ = rare_->byOwner({columnGroups_.data(), columnGroups_.size()}, groups_.size());
      }
    }
    if (perColumn_) {
      while (taken_ < width_ && columns_.roles[taken_] != Role::kData) ++taken_;
      if (taken_ == width_) return false;
      const std::size_t column = taken_++;
      fillAbundance(dataSet, header_.names[column], histograms_->histogram(column),
                    individuals_[column]);
      return true;
    }
    if (taken_ == groups_.size()) return false;
    const std::size_t group = taken_++;
    const ClassHistogram histogram = histograms_->histogram(group);
    if constexpr (kAmounts) {
      fillAbundance(dataSet, groups_[group], histogram, individuals_[group]);
    } else {
      fillIncidence(dataSet, groups_[group], histogram, samples_[group], incidenceForm_,
                    rareSamples_[group]);
    }
    return true;
  }

 private:
  [[gnu::noinline]] void otherCell(std::string_view text) {
    rowHasText_ |= !text.empty();
    const std::size_t column = cells_++;
    if (column >= width_) return;  // the row end reports the row as too long
    switch (columns_.roles[column]) {
      case Role::kId:
        if (width_ == 1) checkSingleColumn(text);
        if (awaitingGroupRow_) return checkGroupRowName(text);
        unnamed_ = text.empty();
        return;
      case Role::kGroup:
      case Role::kLeftOut:
        return;
      case Role::kData:
        break;
    }
    if (awaitingGroupRow_) return groupRowCell(text, column);
    count(column, amountOf(text, column));
  }

  void count(std::size_t column, std::uint64_t amount) {
    if (amount == 0) return;
    if (perColumn_) {
      histograms_->add(column, static_cast<std::uint8_t>(countOfAmount(amount)));
      individuals_[column] = addedIndividuals(individuals_[column], amount);
      return;
    }
    const std::uint32_t group = columnGroups_[column];
    addCount<kAmounts>(rowCounts_[group], amount);
    if constexpr (kAmounts) {
      individuals_[group] = addedIndividuals(individuals_[group], amount);
    } else {
      rare_->present(group, column, rowCounts_[group]);
    }
  }

  void checkGroupRowName(std::string_view text) const {
    if (text == groupRow_) return;
    throw FatalDiagnostic("TB-02",
                          "row " + quoteForDiagnostic(text) + " comes before the group row " +
                              quoteForDiagnostic(groupRow_) + onInputLine(lines_.lineNumber()));
  }

  void groupRowCell(std::string_view text, std::size_t column) {
    if (GroupNames::withoutBlanks(text).empty()) warnOfEmptyGroup();
    const std::size_t group = groups_.indexOfCell(text);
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
    if (kAmounts) individuals_.assign(groups_.size(), 0);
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
  std::vector<std::uint64_t> individuals_;      // by group, or by column (abundance)
  std::optional<RareSpeciesSamples> rare_;      // by column (incidence)
  std::vector<std::uint64_t> rareSamples_;      // by group, once read (incidence)
  std::uint64_t species_ = 0;                   // rows after the group row
  bool unnamedSeen_ = false;
  bool unnamed_ = false;  // whether the row's id cell is empty
  bool read_ = false;
  std::size_t taken_ = 0;
};

std::unique_ptr<TableRows> makeRows(CsvLines& lines, const TableShape& shape,
                                    const TableOptions& options, const Notices& notices,
                                    ByteSource& source) {
  const bool amounts = options.kind == TableKind::kAbundance;
  if (options.transposed) {
    if (amounts) return std::make_unique<ColumnGroups<true>>(lines, shape, options, notices);
    return std::make_unique<ColumnGroups<false>>(lines, shape, options, notices);
  }
  ByteSource* chunked = readsInChunks(options, source) ? &source : nullptr;
  if (!amounts) {
    return std::make_unique<GroupedRows<false>>(lines, shape, options, notices, chunked);
  }
  if (options.groupColumn) {
    return std::make_unique<GroupedRows<true>>(lines, shape, options, notices, chunked);
  }
  return std::make_unique<SiteRows>(lines, shape, options, notices, chunked);
}

}  // namespace

class TableSource::Reader {
 public:
  Reader(ByteSource& input, TableOptions options)
      : input_(input),
        lines_(input, options.delimiter),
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
        } else {
          hintOfFirstBytes(lines_.firstBytes(), notices_);
        }
        Header header = HeaderReader::read(lines_);
        shape_ = std::make_unique<TableShape>();
        shape_->columns = assignColumns(header, options_, notices_);
        if (!options_.transposed) checkSpeciesNames(header, shape_->columns, notices_);
        shape_->header = std::move(header);
        rows_ = makeRows(lines_, *shape_, options_, notices_, input_);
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
  ByteSource& input_;
  CsvLines lines_;
  const TableOptions options_;
  const Notices notices_;
  std::unique_ptr<TableShape> shape_;
  std::unique_ptr<TableRows> rows_;
  std::exception_ptr failure_;
};

TableSource::TableSource(ByteSource& input, TableOptions options)
    : reader_(std::make_unique<Reader>(input, std::move(options))) {}

TableSource::~TableSource() = default;

bool TableSource::next(DataSet& dataSet) { return reader_->next(dataSet); }

std::optional<std::int64_t> TableSource::lastLine() const { return reader_->lastLine(); }

}  // namespace jkspecies
