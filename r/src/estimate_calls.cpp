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
#include <vector>

#include "jkspecies/jkspecies.h"
#include "jkspecies/result_fields.h"
#include "jkspecies/table_advice.h"
#include "result_tables.h"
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
  ResultTables tables(1, ResultTables::mostOrderRows(values.size()), level);
  DataSetResult result{1,       trimmedTitle(name), S,     static_cast<double>(values.size()),
                       values,  estimate,           alpha, level,
                       samples, formOf(samples),    {},    {},
                       {}};
  const std::size_t orderRows[] = {ResultTables::orderRowsOf(estimate)};
  std::string texts;
  tables.beginBatch(orderRows);
  tables.write(0, result, countsRichnessData(S, values, samples), texts, nullptr, 0);
  tables.finishBatch();
  return tables.toList();
}

// Data sets estimated at a time, and per thread at least.
constexpr std::size_t kBatch = 4096;
constexpr std::size_t kDataSetsPerThread = 1024;

// The error for the first cell that is no count: its row and column in x,
// from 1.
Rcpp::List invalidCell(const CellPosition& cell) {
  return Rcpp::List::create(Rcpp::Named("invalid") =
                                Rcpp::NumericVector::create(static_cast<double>(cell.row + 1),
                                                            static_cast<double>(cell.column + 1)));
}

// How the R function names x's parts for the table's advice:
// list(species = <the species' names, or NULL>, at = <each species' row or
// column of x from 0, or NULL>, last_name = <the last sample's name, or
// NULL>, last = <the last sample in words>, other = <the argument that reads
// x the other way, or "">, grouped = <whether a group is given>), held as
// TableNaming views it.
class Naming {
 public:
  explicit Naming(const Rcpp::List& given) {
    const SEXP names = given["species"];
    if (!Rf_isNull(names)) {
      for (R_xlen_t j = 0; j < XLENGTH(names); ++j) {
        species_.emplace_back(Rf_translateCharUTF8(STRING_ELT(names, j)));
      }
    }
    const SEXP at = given["at"];
    if (!Rf_isNull(at)) {
      const Rcpp::IntegerVector places(at);
      for (const int place : places) at_.push_back(static_cast<std::size_t>(place));
    }
    const SEXP lastName = given["last_name"];
    if (!Rf_isNull(lastName)) lastName_ = utf8(STRING_ELT(lastName, 0));
    last_ = utf8(STRING_ELT(given["last"], 0));
    other_ = utf8(STRING_ELT(given["other"], 0));
    grouped_ = Rcpp::as<bool>(given["grouped"]);
  }

  TableNaming view() const { return {species_, at_, 1, lastName_, last_, "x", other_, grouped_}; }

 private:
  std::vector<std::string_view> species_;  // R's strings, which x holds
  std::vector<std::size_t> at_;
  std::optional<std::string> lastName_;
  std::string last_;
  std::string other_;
  bool grouped_ = false;
};

// The data sets of a table, sample s in data set codes[s] (from 0; -1 for
// none), data set i titled titles[i] and numbered i + 1: tallied by the
// core's TableTally a step at a time (R's interrupts looked at between
// steps), each made as the program makes it (tableDataSet) and estimated a
// batch at a time on a few threads; incidence in `form`, abundance in the
// limit form.
Rcpp::List tableResults(const CountLines& table, const Rcpp::IntegerVector& codes,
                        const Rcpp::CharacterVector& titles, bool abundance, double alpha,
                        double level, CoefficientForm form, const Naming& naming) {
  const RichnessData::Kind kind =
      abundance ? RichnessData::Kind::kAbundance : RichnessData::Kind::kIncidence;
  const auto dataSets = static_cast<std::size_t>(titles.size());
  const std::vector<std::int64_t> dataSetOf(codes.begin(), codes.end());
  TableTally tally(table, dataSetOf, dataSets, kind, threadsFor(kMostThreads, 1));
  if (!tally.fault().empty()) throw std::invalid_argument(std::string(tally.fault()));
  for (std::size_t step = 0; step < tally.steps(); ++step) {
    forEachTask(tally.tasks(), tally.tasks(),
                [&](std::size_t task, unsigned) { tally.run(step, static_cast<unsigned>(task)); });
    Rcpp::checkUserInterrupt();
  }
  if (const std::optional<CellPosition> bad = tally.firstInvalid()) return invalidCell(*bad);
  const std::vector<DataSetTally> tallies = tally.takeDataSets();
  // Ctrl-C between each part of the work that takes long for many data
  // sets, as between the tally's steps and the batches.
  Rcpp::checkUserInterrupt();

  const auto dataSetAt = [&](std::size_t set) { return tableDataSet(tallies[set], kind, form); };
  const unsigned threads = threadsFor(dataSets, kDataSetsPerThread);
  // The room the order rows take, data sets counted a share a thread.
  std::vector<std::size_t> orderRowsOf(threads, 0);
  forEachTask(threads, threads, [&](std::size_t share, unsigned) {
    for (std::size_t set = share; set < dataSets; set += threads) {
      orderRowsOf[share] +=
          ResultTables::mostOrderRows(static_cast<std::size_t>(dataSetAt(set).frequencies.t));
    }
  });
  std::size_t orderRows = 0;
  for (const std::size_t rows : orderRowsOf) orderRows += rows;
  Rcpp::checkUserInterrupt();
  ResultTables tables(dataSets, orderRows, level, threads);
  tables.noteTable(tableAdvice(checkCounts(table, !abundance), naming.view()));
  Rcpp::checkUserInterrupt();
  // One set of estimators a thread: a set is no thing to share.
  std::vector<EstimatorSet> estimators(threads, EstimatorSet(settingsOf(alpha, level)));
  const std::size_t batch = std::min(kBatch, dataSets);
  std::vector<TableDataSet> data(batch);
  std::vector<Estimate> estimates(batch);
  std::vector<std::size_t> shown(batch);
  std::vector<std::string> titleTexts(batch);
  std::vector<SEXP> titleStrings(batch);
  std::vector<std::string> texts(batch);
  for (std::size_t first = 0; first < dataSets; first += kBatch) {
    const std::size_t count = std::min(kBatch, dataSets - first);
    forEachTask(count, threads, [&](std::size_t i, unsigned thread) {
      data[i] = dataSetAt(first + i);
      const Frequencies& f = data[i].frequencies;
      estimates[i] = estimators[thread](f.S, f.frequencies(), data[i].samples, data[i].form);
    });
    // The titles as UTF-8 through R's API, on this thread: a title's own
    // string where its bytes needed no translation.
    for (std::size_t i = 0; i < count; ++i) {
      const SEXP string = STRING_ELT(titles, static_cast<R_xlen_t>(first + i));
      const char* bytes = Rf_translateCharUTF8(string);
      titleTexts[i] = bytes;
      titleStrings[i] = bytes == CHAR(string) && string != NA_STRING ? string : nullptr;
      shown[i] = ResultTables::orderRowsOf(estimates[i]);
    }
    tables.beginBatch({shown.data(), count});
    forEachTask(count, threads, [&](std::size_t i, unsigned thread) {
      const Frequencies& f = data[i].frequencies;
      DataSetResult result{static_cast<std::int64_t>(first + i + 1),
                           trimmedTitle(titleTexts[i]),
                           f.S,
                           static_cast<double>(f.t),
                           f.frequencies(),
                           estimates[i],
                           alpha,
                           level,
                           data[i].samples,
                           data[i].form,
                           {},
                           {},
                           {}};
      tables.write(i, result, data[i].richness, texts[i], titleStrings[i], thread);
    });
    tables.finishBatch();
    // Ctrl-C stops the call between batches, with no thread running.
    Rcpp::checkUserInterrupt();
  }
  return tables.toList();
}

// The type of an R matrix's cells as the core reads them: logical values and
// integers are ints, their NA the smallest, which is no count.
CellType cellTypeOf(SEXP x) {
  switch (TYPEOF(x)) {
    case REALSXP:
      return CellType::kFloat64;
    case INTSXP:
    case LGLSXP:
      return CellType::kInt32;
    default:
      throw std::invalid_argument("x holds no numbers");
  }
}

// The data sets of an R matrix of doubles, integers or logical values, its
// samples its rows (`samplesAreRows`) or its columns: each of its columns,
// in R's column-major layout, is one line of the table.
Rcpp::List dense(SEXP x, bool samplesAreRows, bool abundance, const Rcpp::IntegerVector& codes,
                 const Rcpp::CharacterVector& titles, double alpha, double level,
                 CoefficientForm form, const Naming& naming) {
  if (!Rf_isMatrix(x)) throw std::invalid_argument("x is no matrix");
  const CellType type = cellTypeOf(x);
  const auto nrow = static_cast<std::size_t>(Rf_nrows(x));
  const auto ncol = static_cast<std::size_t>(Rf_ncols(x));
  const auto* base = static_cast<const std::byte*>(DATAPTR_RO(x));
  const std::size_t cell = type == CellType::kFloat64 ? sizeof(double) : sizeof(int);
  std::vector<DenseLine> lines(ncol);
  for (std::size_t column = 0; column < ncol; ++column) {
    lines[column] = {base + column * nrow * cell, static_cast<std::ptrdiff_t>(cell), type};
  }
  CountLines table;
  table.lines = ncol;
  table.length = nrow;
  table.linesAreSamples = !samplesAreRows;
  table.samplesAreRows = samplesAreRows;
  table.dense = lines;
  return tableResults(table, codes, titles, abundance, alpha, level, form, naming);
}

// The data sets of a dgCMatrix's slots, its samples its rows or its columns.
Rcpp::List sparse(const Rcpp::IntegerVector& pointers, const Rcpp::IntegerVector& rows,
                  const Rcpp::NumericVector& values, const Rcpp::IntegerVector& dimensions,
                  bool samplesAreRows, bool abundance, const Rcpp::IntegerVector& codes,
                  const Rcpp::CharacterVector& titles, double alpha, double level,
                  CoefficientForm form, const Naming& naming) {
  if (dimensions.size() != 2) throw std::invalid_argument("a matrix has two dimensions");
  static_assert(sizeof(int) == sizeof(std::int32_t));
  const auto* p = reinterpret_cast<const std::int32_t*>(pointers.begin());
  const auto* i = reinterpret_cast<const std::int32_t*>(rows.begin());
  CountLines table;
  table.lines = static_cast<std::size_t>(dimensions[1]);
  table.length = static_cast<std::size_t>(dimensions[0]);
  table.linesAreSamples = !samplesAreRows;
  table.samplesAreRows = samplesAreRows;
  table.compressed = CompressedLines{
      std::span<const std::int32_t>(p, static_cast<std::size_t>(pointers.size())),
      std::span<const std::int32_t>(i, static_cast<std::size_t>(rows.size())),
      std::span<const double>(values.begin(), static_cast<std::size_t>(values.size()))};
  return tableResults(table, codes, titles, abundance, alpha, level, form, naming);
}

CoefficientForm incidenceForm(SEXP finite) {
  return Rcpp::as<bool>(finite) ? CoefficientForm::kFinite : CoefficientForm::kLimit;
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

// A matrix (doubles, integers or logical values) whose samples are its rows
// (`samplesAreRows`) or its columns: sample s in data set codes[s] (from 0;
// -1 none). `finite`: incidence in the finite form of each data set's
// samples.
SEXP jk_table(SEXP x, SEXP samplesAreRows, SEXP abundance, SEXP codes, SEXP titles, SEXP alpha,
              SEXP level, SEXP finite, SEXP naming) {
  BEGIN_RCPP
  return jkspecies::r::dense(
      x, Rcpp::as<bool>(samplesAreRows), Rcpp::as<bool>(abundance), Rcpp::IntegerVector(codes),
      Rcpp::CharacterVector(titles), Rcpp::as<double>(alpha), Rcpp::as<double>(level),
      jkspecies::r::incidenceForm(finite), jkspecies::r::Naming(Rcpp::List(naming)));
  END_RCPP
}

SEXP jk_sparse(SEXP pointers, SEXP rows, SEXP values, SEXP dimensions, SEXP samplesAreRows,
               SEXP abundance, SEXP codes, SEXP titles, SEXP alpha, SEXP level, SEXP finite,
               SEXP naming) {
  BEGIN_RCPP
  return jkspecies::r::sparse(
      Rcpp::IntegerVector(pointers), Rcpp::IntegerVector(rows), Rcpp::NumericVector(values),
      Rcpp::IntegerVector(dimensions), Rcpp::as<bool>(samplesAreRows), Rcpp::as<bool>(abundance),
      Rcpp::IntegerVector(codes), Rcpp::CharacterVector(titles), Rcpp::as<double>(alpha),
      Rcpp::as<double>(level), jkspecies::r::incidenceForm(finite),
      jkspecies::r::Naming(Rcpp::List(naming)));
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
