#include "cell_columns.h"

#include <limits>
#include <stdexcept>
#include <variant>

namespace jkspecies::r {

CellColumns::CellColumns(std::span<const Column> columns)
    : columns_(columns), values_(columns.size()) {}

void CellColumns::append(std::span<const Cell> cells) {
  if (cells.size() != columns_.size()) throw std::logic_error("a row of the wrong width");
  for (std::size_t i = 0; i < cells.size(); ++i) {
    Values& values = values_[i];
    switch (columns_[i].kind) {
      case CellKind::kInteger:
        appendInteger(values, cells[i]);
        break;
      case CellKind::kNumber: {
        const auto* number = std::get_if<double>(&cells[i]);
        values.numbers.push_back(number != nullptr ? *number : NA_REAL);
        break;
      }
      case CellKind::kText:
        appendText(values, cells[i]);
        break;
    }
  }
  ++rows_;
}

void CellColumns::appendInteger(Values& values, const Cell& cell) {
  const auto* integer = std::get_if<std::int64_t>(&cell);
  if (integer == nullptr) {
    values.integers.push_back(NA_INTEGER);
    return;
  }
  // R's integers stop one short of INT_MIN, which is their NA.
  if (*integer <= std::numeric_limits<int>::min() || *integer > std::numeric_limits<int>::max()) {
    throw std::range_error("a whole number beyond R's integers");
  }
  values.integers.push_back(static_cast<int>(*integer));
}

void CellColumns::appendText(Values& values, const Cell& cell) {
  const auto* text = std::get_if<std::string_view>(&cell);
  if (text == nullptr) {
    values.texts.push_back(kNoText);
    return;
  }
  if (values.lastText == kNoText || texts_[values.lastText] != *text) {
    if (texts_.size() >= kNoText) throw std::length_error("too many texts");
    values.lastText = static_cast<std::uint32_t>(texts_.size());
    texts_.emplace_back(*text);
  }
  values.texts.push_back(values.lastText);
}

Rcpp::List CellColumns::toList() const {
  // Each distinct text becomes one R string, shared by every cell holding it.
  Rcpp::CharacterVector strings(texts_.size());
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    const std::string& text = texts_[i];
    SET_STRING_ELT(strings, static_cast<R_xlen_t>(i),
                   Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), CE_UTF8));
  }
  Rcpp::List list(columns_.size());
  Rcpp::CharacterVector names(columns_.size());
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Values& values = values_[i];
    const auto at = static_cast<R_xlen_t>(i);
    names[at] = std::string(columns_[i].name);
    switch (columns_[i].kind) {
      case CellKind::kInteger:
        list[at] = Rcpp::IntegerVector(values.integers.begin(), values.integers.end());
        break;
      case CellKind::kNumber:
        list[at] = Rcpp::NumericVector(values.numbers.begin(), values.numbers.end());
        break;
      case CellKind::kText: {
        Rcpp::CharacterVector column(static_cast<R_xlen_t>(values.texts.size()));
        for (std::size_t row = 0; row < values.texts.size(); ++row) {
          const std::uint32_t text = values.texts[row];
          SET_STRING_ELT(column, static_cast<R_xlen_t>(row),
                         text == kNoText ? NA_STRING : STRING_ELT(strings, text));
        }
        list[at] = column;
        break;
      }
    }
  }
  list.attr("names") = names;
  return list;
}

}  // namespace jkspecies::r
