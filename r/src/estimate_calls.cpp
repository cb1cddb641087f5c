// The package's compiled entry points, called from R through .Call: every
// value they return comes from the core (jkspecies/jkspecies.h) and the
// program's columns (jkspecies/result_fields.h). The R functions check and
// shape their arguments; nothing here prints.
#include <Rcpp.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "jkspecies/jkspecies.h"
#include "jkspecies/result_fields.h"
#include "result_tables.h"
#include "sparse_counts.h"
#include "threads.h"

namespace jkspecies::r {

namespace {

Settings settingsOf(double alpha, double level,
                    std::optional<std::uint64_t> samples = std::nullopt) {
  Settings settings;
  settings.alpha = alpha;
  settings.level = level;
  settings.interval = true;  // the program's tables always hold the interval
  settings.samples = samples;
  return settings;
}

CoefficientForm formOf(std::optional<std::uint64_t> samples) {
  return samples ? CoefficientForm::kFinite : CoefficientForm::kLimit;
}

// The shortest text that reads back as the same double, as the program
// writes every number.
std::string shortestText(double value) {
  char text[32];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

std::string utf8(SEXP string) { return Rf_translateCharUTF8(string); }

// One data set of S species and the frequencies f_1 .. f_t; with `samples`,
// in the finite form of that many samples, as the program's --samples.
Rcpp::List frequencies(double S, const Rcpp::NumericVector& f, SEXP title, double alpha,
                       double level, std::optional<std::uint64_t> samples) {
  const Estimator estimator(settingsOf(alpha, level, samples));
  const std::span<const double> values(f.begin(), static_cast<std::size_t>(f.size()));
  const Estimate estimate = estimator(S, values);
  const std::string name = utf8(title);
  ResultTables tables(1, ResultTables::mostOrderRows(values.size()));
  tables.add({1, trimmedTitle(name), S, static_cast<double>(values.size()), values, estimate, alpha,
              level, samples, formOf(samples)});
  return tables.toList();
}

// The S, t and frequencies of a call's data sets, all found before any is
// estimated, so that the room for the results is known before they are
// written.
class FrequencyList {
 public:
  // `samples`: an incidence data set's sampling units (its rows), also
  // beyond the 50 that t keeps; `form` the coefficients it takes, the finite
  // form needing its samples.
  void add(const Frequencies& data, std::optional<std::uint64_t> samples = std::nullopt,
           CoefficientForm form = CoefficientForm::kLimit) {
    const std::span<const double> f = data.frequencies();
    S_.push_back(data.S);
    samples_.push_back(samples);
    forms_.push_back(form);
    starts_.push_back(f_.size());
    f_.insert(f_.end(), f.begin(), f.end());
    orderRows_ += ResultTables::mostOrderRows(f.size());
  }
  std::size_t size() const { return S_.size(); }
  std::size_t mostOrderRows() const { return orderRows_; }
  double S(std::size_t set) const { return S_[set]; }
  std::optional<std::uint64_t> samples(std::size_t set) const { return samples_[set]; }
  CoefficientForm form(std::size_t set) const { return forms_[set]; }
  std::span<const double> frequencies(std::size_t set) const {
    const std::size_t end = set + 1 < starts_.size() ? starts_[set + 1] : f_.size();
    return {f_.data() + starts_[set], end - starts_[set]};
  }

 private:
  std::vector<double> S_;
  std::vector<std::optional<std::uint64_t>> samples_;
  std::vector<CoefficientForm> forms_;
  std::vector<std::size_t> starts_;
  std::vector<double> f_;
  std::size_t orderRows_ = 0;
};

// Data sets estimated at a time, and per thread at least.
constexpr std::size_t kBatch = 4096;
constexpr std::size_t kDataSetsPerThread = 1024;
// Cells of a community matrix read per thread at least, and between two looks
// at R's interrupts (a few milliseconds' work).
constexpr std::size_t kCellsPerThread = std::size_t{1} << 20;
constexpr std::size_t kCellsBetweenChecks = std::size_t{1} << 22;

// The data sets of several lists, one after the other, as one.
class DataSetList {
 public:
  explicit DataSetList(std::span<const FrequencyList> parts) : parts_(parts) {
    for (std::size_t part = 0; part < parts.size(); ++part) {
      for (std::size_t i = 0; i < parts[part].size(); ++i) places_.push_back({part, i});
      orderRows_ += parts[part].mostOrderRows();
    }
  }
  std::size_t size() const { return places_.size(); }
  std::size_t mostOrderRows() const { return orderRows_; }
  double S(std::size_t set) const { return parts_[places_[set].part].S(places_[set].index); }
  std::optional<std::uint64_t> samples(std::size_t set) const {
    return parts_[places_[set].part].samples(places_[set].index);
  }
  CoefficientForm form(std::size_t set) const {
    return parts_[places_[set].part].form(places_[set].index);
  }
  std::span<const double> frequencies(std::size_t set) const {
    return parts_[places_[set].part].frequencies(places_[set].index);
  }

 private:
  struct Place {
    std::size_t part;
    std::size_t index;
  };
  std::span<const FrequencyList> parts_;
  std::vector<Place> places_;
  std::size_t orderRows_ = 0;
};

// Estimates data set i of `parts` (one after the other), titled titles[i],
// numbered i + 1.
Rcpp::List estimateAll(std::span<const FrequencyList> parts, const Rcpp::CharacterVector& titles,
                       double alpha, double level) {
  const DataSetList sets(parts);
  if (static_cast<std::size_t>(titles.size()) != sets.size()) {
    throw std::invalid_argument("a title per data set");
  }
  EstimatorSet estimatorSet(settingsOf(alpha, level));
  ResultTables tables(sets.size(), sets.mostOrderRows());
  // A batch of data sets estimated on a few threads, then written here. Each
  // data set's estimator, that of its samples in the finite form, is taken
  // here first: the set is no thing to share between threads.
  std::vector<Estimate> estimates(std::min(kBatch, sets.size()));
  std::vector<Estimator> estimators(estimates.size());
  const unsigned threads = threadsFor(sets.size(), kDataSetsPerThread);
  for (std::size_t set = 0; set < sets.size(); ++set) {
    const std::size_t batch = set % kBatch;
    if (batch == 0) {
      // Between batches, with no thread running: Ctrl-C stops the call here.
      Rcpp::checkUserInterrupt();
      const std::size_t count = std::min(kBatch, sets.size() - set);
      for (std::size_t i = 0; i < count; ++i) {
        estimators[i] = estimatorSet.estimatorFor(sets.samples(set + i), sets.form(set + i));
      }
      forEachTask(count, threads, [&](std::size_t i) {
        estimates[i] = estimators[i](sets.S(set + i), sets.frequencies(set + i));
      });
    }
    const std::span<const double> f = sets.frequencies(set);
    const Estimate& estimate = estimates[batch];
    const SEXP string = STRING_ELT(titles, static_cast<R_xlen_t>(set));
    const char* bytes = Rf_translateCharUTF8(string);
    const std::string title = bytes;
    // The title's own string where its bytes needed no translation.
    tables.add({static_cast<std::int64_t>(set + 1), trimmedTitle(title), sets.S(set),
                static_cast<double>(f.size()), f, estimate, alpha, level, sets.samples(set),
                sets.form(set)},
               bytes == CHAR(string) && string != NA_STRING ? string : nullptr);
  }
  return tables.toList();
}

// The error for the first cell that is no count: its row and column in x,
// from 1.
Rcpp::List invalidCell(std::size_t row, std::size_t column) {
  return Rcpp::List::create(Rcpp::Named("invalid") = Rcpp::NumericVector::create(
                                static_cast<double>(row + 1), static_cast<double>(column + 1)));
}

// The data sets of a table of doubles: data set i is the table's rows
// rows[starts[i]] .. rows[starts[i + 1] - 1] (counted from 0), titled
// titles[i]. With `transposed`, x's columns are the samples or sites.
Rcpp::List grouped(const Rcpp::NumericMatrix& x, bool transposed, bool abundance,
                   const Rcpp::IntegerVector& rows, const Rcpp::IntegerVector& starts,
                   const Rcpp::CharacterVector& titles, double alpha, double level,
                   CoefficientForm form) {
  const auto nrow = static_cast<std::size_t>(x.nrow());
  const auto ncol = static_cast<std::size_t>(x.ncol());
  CountTable counts{x.begin(), nrow, ncol, 1, static_cast<std::ptrdiff_t>(nrow)};
  if (transposed) counts = {x.begin(), ncol, nrow, static_cast<std::ptrdiff_t>(nrow), 1};

  if (const std::optional<CellPosition> bad = firstInvalidCount(counts)) {
    return transposed ? invalidCell(bad->column, bad->row) : invalidCell(bad->row, bad->column);
  }

  const auto dataSets = static_cast<std::size_t>(titles.size());
  if (static_cast<std::size_t>(starts.size()) != dataSets + 1 || starts[0] != 0 ||
      starts[static_cast<R_xlen_t>(dataSets)] != rows.size()) {
    throw std::invalid_argument("the groups do not cover the rows");
  }
  std::vector<std::size_t> indices(static_cast<std::size_t>(rows.size()));
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const int row = rows[static_cast<R_xlen_t>(i)];
    if (row < 0 || static_cast<std::size_t>(row) >= counts.rows) {
      throw std::invalid_argument("a row beyond the table");
    }
    indices[i] = static_cast<std::size_t>(row);
  }

  FrequencyList sets;
  std::size_t sinceCheck = 0;
  for (std::size_t set = 0; set < dataSets; ++set) {
    const auto first = static_cast<std::size_t>(starts[static_cast<R_xlen_t>(set)]);
    const auto end = static_cast<std::size_t>(starts[static_cast<R_xlen_t>(set + 1)]);
    if (end < first) throw std::invalid_argument("the groups do not cover the rows");
    sinceCheck += (end - first + 1) * (counts.columns + 1);
    if (sinceCheck >= kCellsBetweenChecks) {
      sinceCheck = 0;
      Rcpp::checkUserInterrupt();
    }
    const std::span<const std::size_t> group(indices.data() + first, end - first);
    if (abundance) {
      sets.add(abundanceFrequencies(counts, group));
    } else {
      sets.add(incidenceFrequencies(counts, group, form), group.size(), form);
    }
  }
  return estimateAll({&sets, 1}, titles, alpha, level);
}

// A cell of an R matrix of doubles, integers or logical values as a double:
// NA as NaN, which is no count.
template <class Cell>
double countOf(Cell cell) {
  if constexpr (std::is_same_v<Cell, double>) {
    return cell;
  } else {
    return cell == NA_INTEGER ? R_NaN : static_cast<double>(cell);
  }
}

// A data set per row of a community matrix, x (n sites x m species, R's
// column-major layout) read a block of rows at a time into rows of its own:
// the core then reads each site's counts one after the other, and a matrix
// of integers is read as it is, with no copy of doubles. Each block is
// checked before its sites' frequencies are found; the first block with a
// cell that is no count holds the first such cell row by row, as in the
// whole table.
template <class Cell>
class SiteBlocks {
 public:
  SiteBlocks(const Cell* x, std::size_t n, std::size_t m)
      : x_(x), n_(n), m_(m), rows_(std::max<std::size_t>(1, m == 0 ? n : kBlockCells / m)) {}

  std::size_t count() const { return n_ == 0 ? 0 : (n_ - 1) / rows_ + 1; }
  // The cells of a block.
  std::size_t cells() const { return rows_ * m_; }

  // The frequencies of block `index`'s sites, or its first bad cell; `cells`
  // is room for one block. Calls nothing of R's: blocks may be read on
  // several threads at once.
  void read(std::size_t index, std::vector<double>& cells, FrequencyList& sites,
            std::optional<CellPosition>& bad) const {
    const std::size_t first = index * rows_;
    const std::size_t rows = std::min(rows_, n_ - first);
    cells.resize(rows_ * m_);
    for (std::size_t column = 0; column < m_; ++column) {
      const Cell* in = x_ + column * n_ + first;
      for (std::size_t row = 0; row < rows; ++row) cells[row * m_ + column] = countOf(in[row]);
    }
    const CountTable counts{cells.data(), rows, m_, static_cast<std::ptrdiff_t>(m_), 1};
    if (const std::optional<CellPosition> cell = firstInvalidCount(counts)) {
      bad = CellPosition{first + cell->row, cell->column};
      return;
    }
    for (std::size_t row = 0; row < rows; ++row) {
      const std::size_t site[] = {row};
      sites.add(abundanceFrequencies(counts, site));
    }
  }

 private:
  static constexpr std::size_t kBlockCells = std::size_t{1} << 16;
  const Cell* x_;
  std::size_t n_;
  std::size_t m_;
  std::size_t rows_;  // per block
};

template <class Cell>
Rcpp::List sites(const Cell* x, std::size_t n, std::size_t m, const Rcpp::CharacterVector& titles,
                 double alpha, double level) {
  const SiteBlocks<Cell> blocks(x, n, m);
  std::vector<FrequencyList> frequencies(blocks.count());
  std::vector<std::optional<CellPosition>> bad(blocks.count());
  const unsigned threads = threadsFor(n * m, kCellsPerThread);
  // A few blocks a thread at a time, R's interrupts looked at between them.
  const std::size_t piece = std::max<std::size_t>(
      threads * kCellsBetweenChecks / std::max<std::size_t>(blocks.cells(), 1), 1);
  for (std::size_t first = 0; first < blocks.count(); first += piece) {
    const std::size_t count = std::min(piece, blocks.count() - first);
    forEachTask(count, threads, [&](std::size_t i) {
      std::vector<double> cells;
      blocks.read(first + i, cells, frequencies[first + i], bad[first + i]);
    });
    Rcpp::checkUserInterrupt();
  }
  for (std::size_t block = 0; block < blocks.count(); ++block) {
    if (bad[block]) return invalidCell(bad[block]->row, bad[block]->column);
  }
  return estimateAll(frequencies, titles, alpha, level);
}

Rcpp::List sites(SEXP x, const Rcpp::CharacterVector& titles, double alpha, double level) {
  if (!Rf_isMatrix(x)) throw std::invalid_argument("x is no matrix");
  const auto n = static_cast<std::size_t>(Rf_nrows(x));
  const auto m = static_cast<std::size_t>(Rf_ncols(x));
  if (static_cast<std::size_t>(titles.size()) != n) throw std::invalid_argument("a title per row");
  switch (TYPEOF(x)) {
    case REALSXP:
      return sites(REAL(x), n, m, titles, alpha, level);
    case INTSXP:
      return sites(INTEGER(x), n, m, titles, alpha, level);
    case LGLSXP:
      return sites(LOGICAL(x), n, m, titles, alpha, level);
    default:
      throw std::invalid_argument("x holds no numbers");
  }
}

// The data sets of a dgCMatrix's slots: data set codes[s] (from 0; -1 none)
// for sample s, its rows or its columns.
Rcpp::List sparse(const Rcpp::IntegerVector& pointers, const Rcpp::IntegerVector& rows,
                  const Rcpp::NumericVector& values, const Rcpp::IntegerVector& dimensions,
                  bool samplesAreRows, bool abundance, const Rcpp::IntegerVector& codes,
                  const Rcpp::CharacterVector& titles, double alpha, double level,
                  CoefficientForm form) {
  if (dimensions.size() != 2) throw std::invalid_argument("a matrix has two dimensions");
  const CompressedColumns table{{pointers.begin(), static_cast<std::size_t>(pointers.size())},
                                {rows.begin(), static_cast<std::size_t>(rows.size())},
                                {values.begin(), static_cast<std::size_t>(values.size())},
                                static_cast<std::size_t>(dimensions[0]),
                                static_cast<std::size_t>(dimensions[1])};
  const auto dataSets = static_cast<std::size_t>(titles.size());
  const SparseTally tally = tallyCompressedColumns(
      table, samplesAreRows, {codes.begin(), static_cast<std::size_t>(codes.size())}, dataSets,
      !abundance);
  if (tally.invalid) return invalidCell(tally.invalid->row, tally.invalid->column);
  FrequencyList sets;
  for (std::size_t set = 0; set < dataSets; ++set) {
    if (abundance) {
      sets.add(abundanceFrequencies(tally.histograms[set]));
    } else {
      sets.add(incidenceFrequencies(tally.histograms[set], tally.samples[set], form),
               tally.samples[set], form);
    }
  }
  return estimateAll({&sets, 1}, titles, alpha, level);
}

// bit64's integer64: doubles whose bits are those of an int64_t, its NA the
// smallest one.
constexpr std::int64_t kInteger64Na = std::numeric_limits<std::int64_t>::min();

}  // namespace

}  // namespace jkspecies::r

// The .Call interface, registered in init.cpp.
extern "C" {

// `samples`: NULL, or the number of samples as a whole double from 1 (the R
// function checks it).
SEXP jk_frequencies(SEXP S, SEXP f, SEXP title, SEXP alpha, SEXP level, SEXP samples) {
  BEGIN_RCPP
  std::optional<std::uint64_t> K;
  if (!Rf_isNull(samples)) {
    const double given = Rcpp::as<double>(samples);
    if (!(given >= 1.0 && given < 18446744073709551616.0)) {
      throw std::invalid_argument("samples out of range");
    }
    K = static_cast<std::uint64_t>(given);
  }
  return jkspecies::r::frequencies(Rcpp::as<double>(S), Rcpp::NumericVector(f),
                                   STRING_ELT(title, 0), Rcpp::as<double>(alpha),
                                   Rcpp::as<double>(level), K);
  END_RCPP
}

// `finite`: incidence in the finite form of each data set's samples.
SEXP jk_table(SEXP x, SEXP transposed, SEXP abundance, SEXP rows, SEXP starts, SEXP titles,
              SEXP alpha, SEXP level, SEXP finite) {
  BEGIN_RCPP
  if (TYPEOF(x) != REALSXP) throw std::invalid_argument("x holds no doubles");
  return jkspecies::r::grouped(Rcpp::NumericMatrix(x), Rcpp::as<bool>(transposed),
                               Rcpp::as<bool>(abundance), Rcpp::IntegerVector(rows),
                               Rcpp::IntegerVector(starts), Rcpp::CharacterVector(titles),
                               Rcpp::as<double>(alpha), Rcpp::as<double>(level),
                               Rcpp::as<bool>(finite) ? jkspecies::CoefficientForm::kFinite
                                                      : jkspecies::CoefficientForm::kLimit);
  END_RCPP
}

SEXP jk_sparse(SEXP pointers, SEXP rows, SEXP values, SEXP dimensions, SEXP samplesAreRows,
               SEXP abundance, SEXP codes, SEXP titles, SEXP alpha, SEXP level, SEXP finite) {
  BEGIN_RCPP
  return jkspecies::r::sparse(Rcpp::IntegerVector(pointers), Rcpp::IntegerVector(rows),
                              Rcpp::NumericVector(values), Rcpp::IntegerVector(dimensions),
                              Rcpp::as<bool>(samplesAreRows), Rcpp::as<bool>(abundance),
                              Rcpp::IntegerVector(codes), Rcpp::CharacterVector(titles),
                              Rcpp::as<double>(alpha), Rcpp::as<double>(level),
                              Rcpp::as<bool>(finite) ? jkspecies::CoefficientForm::kFinite
                                                     : jkspecies::CoefficientForm::kLimit);
  END_RCPP
}

// The whole numbers of an integer64 vector as doubles (NA for its NA), the
// attributes but its class kept: the values a count is checked by.
SEXP jk_integer64_doubles(SEXP x) {
  BEGIN_RCPP
  if (TYPEOF(x) != REALSXP) throw std::invalid_argument("an integer64 vector holds doubles");
  const R_xlen_t n = XLENGTH(x);
  Rcpp::NumericVector out(n);
  const double* in = REAL(x);
  for (R_xlen_t i = 0; i < n; ++i) {
    std::int64_t value;
    std::memcpy(&value, in + i, sizeof value);
    out[i] = value == jkspecies::r::kInteger64Na ? NA_REAL : static_cast<double>(value);
  }
  SEXP dimensions = Rf_getAttrib(x, R_DimSymbol);
  if (!Rf_isNull(dimensions)) out.attr("dim") = dimensions;
  SEXP names = Rf_getAttrib(x, R_DimNamesSymbol);
  if (!Rf_isNull(names)) out.attr("dimnames") = names;
  return out;
  END_RCPP
}

// The digits of an integer64 vector's values (NA for its NA), as group keys.
SEXP jk_integer64_text(SEXP x) {
  BEGIN_RCPP
  if (TYPEOF(x) != REALSXP) throw std::invalid_argument("an integer64 vector holds doubles");
  const R_xlen_t n = XLENGTH(x);
  Rcpp::CharacterVector out(n);
  const double* in = REAL(x);
  for (R_xlen_t i = 0; i < n; ++i) {
    std::int64_t value;
    std::memcpy(&value, in + i, sizeof value);
    if (value == jkspecies::r::kInteger64Na) {
      out[i] = NA_STRING;
    } else {
      char text[24];
      out[i] = std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
    }
  }
  return out;
  END_RCPP
}

SEXP jk_sites(SEXP x, SEXP titles, SEXP alpha, SEXP level) {
  BEGIN_RCPP
  return jkspecies::r::sites(x, Rcpp::CharacterVector(titles), Rcpp::as<double>(alpha),
                             Rcpp::as<double>(level));
  END_RCPP
}

// Whether alpha and level may stand in the core's settings.
SEXP jk_valid_levels(SEXP alpha, SEXP level) {
  BEGIN_RCPP
  return Rcpp::LogicalVector::create(jkspecies::isValidAlpha(Rcpp::as<double>(alpha)),
                                     jkspecies::isValidLevel(Rcpp::as<double>(level)));
  END_RCPP
}

// The program's default significance level of the tests between orders.
SEXP jk_default_alpha() {
  BEGIN_RCPP
  return Rcpp::wrap(jkspecies::kDefaultAlpha);
  END_RCPP
}

// The text the program writes for each number: the shortest that reads back
// as the same double (NA for NA), so that R's numbers can be compared with
// the program's output exactly.
SEXP jk_shortest_text(SEXP x) {
  BEGIN_RCPP
  const Rcpp::NumericVector values(x);
  Rcpp::CharacterVector texts(values.size());
  for (R_xlen_t i = 0; i < values.size(); ++i) {
    if (R_IsNA(values[i])) {
      texts[i] = NA_STRING;
    } else {
      texts[i] = jkspecies::r::shortestText(values[i]);
    }
  }
  return texts;
  END_RCPP
}

}  // extern "C"
