// The package's compiled entry points, called from R through .Call: every
// value they return comes from the core (jkspecies/jkspecies.h) and the
// program's columns (output/result_fields.h). The R functions check and
// shape their arguments; nothing here prints.
#include <Rcpp.h>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "base/shortest_number.h"
#include "jkspecies/jkspecies.h"
#include "result_tables.h"

namespace jkspecies::r {

namespace {

Settings settingsOf(double alpha, double level) {
  Settings settings;
  settings.alpha = alpha;
  settings.level = level;
  settings.interval = true;  // the program's tables always hold the interval
  return settings;
}

std::string utf8(SEXP string) { return Rf_translateCharUTF8(string); }

// One data set of S species and the frequencies f_1 .. f_t.
Rcpp::List frequencies(double S, const Rcpp::NumericVector& f, SEXP title, double alpha,
                       double level) {
  const Estimator estimator(settingsOf(alpha, level));
  const std::span<const double> values(f.begin(), static_cast<std::size_t>(f.size()));
  const Estimate estimate = estimator(S, values);
  const std::string name = utf8(title);
  ResultTables tables(level);
  tables.add({1, name, S, static_cast<double>(values.size()), values, estimate});
  return tables.toList();
}

// The data sets of a table: data set i is the table's rows
// rows[starts[i]] .. rows[starts[i + 1] - 1] (counted from 0), titled
// titles[i]. With `transposed`, x's columns are the samples or sites.
Rcpp::List table(const Rcpp::NumericMatrix& x, bool transposed, bool abundance,
                 const Rcpp::IntegerVector& rows, const Rcpp::IntegerVector& starts,
                 const Rcpp::CharacterVector& titles, double alpha, double level) {
  const auto nrow = static_cast<std::size_t>(x.nrow());
  const auto ncol = static_cast<std::size_t>(x.ncol());
  CountTable counts{x.begin(), nrow, ncol, 1, static_cast<std::ptrdiff_t>(nrow)};
  if (transposed) counts = {x.begin(), ncol, nrow, static_cast<std::ptrdiff_t>(nrow), 1};

  if (const std::optional<CellPosition> bad = firstInvalidCount(counts)) {
    const std::size_t row = transposed ? bad->column : bad->row;
    const std::size_t column = transposed ? bad->row : bad->column;
    return Rcpp::List::create(Rcpp::Named("invalid") = Rcpp::NumericVector::create(
                                  static_cast<double>(row + 1), static_cast<double>(column + 1)));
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

  const Estimator estimator(settingsOf(alpha, level));
  ResultTables tables(level);
  for (std::size_t set = 0; set < dataSets; ++set) {
    const auto first = static_cast<std::size_t>(starts[static_cast<R_xlen_t>(set)]);
    const auto end = static_cast<std::size_t>(starts[static_cast<R_xlen_t>(set + 1)]);
    if (end < first) throw std::invalid_argument("the groups do not cover the rows");
    const std::span<const std::size_t> group(indices.data() + first, end - first);
    const Frequencies data =
        abundance ? abundanceFrequencies(counts, group) : incidenceFrequencies(counts, group);
    const Estimate estimate = estimator(data.S, data.frequencies());
    const std::string title = utf8(STRING_ELT(titles, static_cast<R_xlen_t>(set)));
    tables.add({static_cast<std::int64_t>(set + 1), title, data.S, static_cast<double>(data.t),
                data.frequencies(), estimate});
  }
  return tables.toList();
}

}  // namespace

}  // namespace jkspecies::r

// The .Call interface, registered in init.cpp.
extern "C" {

SEXP jk_frequencies(SEXP S, SEXP f, SEXP title, SEXP alpha, SEXP level) {
  BEGIN_RCPP
  return jkspecies::r::frequencies(Rcpp::as<double>(S), Rcpp::NumericVector(f),
                                   STRING_ELT(title, 0), Rcpp::as<double>(alpha),
                                   Rcpp::as<double>(level));
  END_RCPP
}

SEXP jk_table(SEXP x, SEXP transposed, SEXP abundance, SEXP rows, SEXP starts, SEXP titles,
              SEXP alpha, SEXP level) {
  BEGIN_RCPP
  return jkspecies::r::table(Rcpp::NumericMatrix(x), Rcpp::as<bool>(transposed),
                             Rcpp::as<bool>(abundance), Rcpp::IntegerVector(rows),
                             Rcpp::IntegerVector(starts), Rcpp::CharacterVector(titles),
                             Rcpp::as<double>(alpha), Rcpp::as<double>(level));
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
      texts[i] = jkspecies::shortestText(values[i]);
    }
  }
  return texts;
  END_RCPP
}

}  // extern "C"
