#include "cell_columns.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "threads.h"

namespace jkspecies::r {

namespace {

SEXPTYPE typeOf(CellKind kind) {
  switch (kind) {
    case CellKind::kInteger:
      return INTSXP;
    case CellKind::kNumber:
      return REALSXP;
    case CellKind::kText:
      break;
  }
  return STRSXP;
}

int integerOf(const Cell& cell) {
  const auto* integer = std::get_if<std::int64_t>(&cell);
  if (integer == nullptr) return NA_INTEGER;
  // R's integers stop one short of INT_MIN, which is their NA.
  if (*integer <= std::numeric_limits<int>::min() || *integer > std::numeric_limits<int>::max()) {
    throw std::range_error("a whole number beyond R's integers");
  }
  return static_cast<int>(*integer);
}

}  // namespace

CellColumns::CellColumns(std::span<const Column> columns, std::size_t capacity)
    : columns_(columns),
      capacity_(capacity),
      vectors_(static_cast<R_xlen_t>(columns.size())),
      columnVectors_(columns.size(), nullptr),
      data_(columns.size(), nullptr),
      lastTexts_(columns.size()) {
  // The numbers first: a collection the allocations set off then has no
  // long vectors of strings to mark yet.
  for (const bool text : {false, true}) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const SEXPTYPE type = typeOf(columns[i].kind);
      if ((type == STRSXP) != text) continue;
      vectors_[static_cast<R_xlen_t>(i)] = Rf_allocVector(type, static_cast<R_xlen_t>(capacity));
      const SEXP vector = vectors_[static_cast<R_xlen_t>(i)];
      columnVectors_[i] = vector;
      if (type == INTSXP) data_[i] = INTEGER(vector);
      if (type == REALSXP) data_[i] = REAL(vector);
      if (type == STRSXP) textColumns_.push_back(i);
    }
  }
  touchNumbers();
}

void CellColumns::touchNumbers() {
  // A fresh long vector's pages are mapped as they are first written: here,
  // a few threads at a time, rather than one by one as the rows come.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::vector<std::span<std::byte>> pieces;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (data_[i] == nullptr) continue;
    const std::size_t size = columns_[i].kind == CellKind::kInteger ? sizeof(int) : sizeof(double);
    const std::span<std::byte> bytes(static_cast<std::byte*>(data_[i]), capacity_ * size);
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
      pieces.push_back(bytes.subspan(at, std::min(kPiece, bytes.size() - at)));
    }
  }
  forEachTask(pieces.size(), threadsFor(pieces.size(), 8), [&pieces](std::size_t piece, unsigned) {
    std::fill(pieces[piece].begin(), pieces[piece].end(), std::byte{0});
  });
}

void CellColumns::beginRows(std::size_t count) {
  if (rows_ + count > capacity_) throw std::logic_error("more rows than room for them");
  batch_ = count;
  pending_.assign(count * textColumns_.size(), PendingText{});
  offered_.assign(count, nullptr);
}

void CellColumns::writeRow(std::size_t at, std::span<const Cell> cells, SEXP offered) {
  if (cells.size() != columns_.size()) throw std::logic_error("a row of the wrong width");
  if (at >= batch_) throw std::logic_error("a row beyond the batch");
  const std::size_t row = rows_ + at;
  PendingText* texts = pending_.data() + at * textColumns_.size();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    switch (columns_[i].kind) {
      case CellKind::kInteger:
        static_cast<int*>(data_[i])[row] = integerOf(cells[i]);
        break;
      case CellKind::kNumber: {
        const auto* number = std::get_if<double>(&cells[i]);
        static_cast<double*>(data_[i])[row] = number != nullptr ? *number : NA_REAL;
        break;
      }
      case CellKind::kText:
        if (const auto* text = std::get_if<std::string_view>(&cells[i])) {
          *texts = {*text, kText};
        } else if (const auto* list = std::get_if<result_fields::TextList>(&cells[i])) {
          *texts = {list->texts, kList};
        }
        ++texts;
        break;
    }
  }
  offered_[at] = offered;
}

void CellColumns::finishRows() {
  for (std::size_t at = 0; at < batch_; ++at) {
    const PendingText* texts = pending_.data() + at * textColumns_.size();
    for (std::size_t k = 0; k < textColumns_.size(); ++k) {
      setText(textColumns_[k], rows_ + at, texts[k], offered_[at]);
    }
  }
  rows_ += batch_;
  batch_ = 0;
}

void CellColumns::setText(std::size_t column, std::size_t row, const PendingText& cell,
                          SEXP offered) {
  const SEXP vector = columnVectors_[column];
  if (cell.kind == kEmpty) {
    SET_STRING_ELT(vector, static_cast<R_xlen_t>(row), NA_STRING);
    return;
  }
  std::string_view text = cell.text;
  if (cell.kind == kList) {
    // Texts to be joined (a warnings cell) are one text, joined by "; ", and
    // the empty text where there are none, as the program writes the cell;
    // one text ended by its line feed needs no copy.
    if (text.find('\n') + 1 < text.size()) {
      joined_ = result_fields::TextList{text}.joined();
      text = joined_;
    } else if (!text.empty() && text.back() == '\n') {
      text.remove_suffix(1);
    }
  }
  LastText& last = lastTexts_[column];
  // Short texts, mostly the same as the row before: compared inline.
  if (last.string == nullptr || last.text.size() != text.size() ||
      !std::equal(text.begin(), text.end(), last.text.begin())) {
    last.text = text;
    const bool isOffered =
        offered != nullptr &&
        std::string_view(CHAR(offered), static_cast<std::size_t>(LENGTH(offered))) == text;
    last.string =
        isOffered ? offered : Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), CE_UTF8);
  }
  // A new vector of strings holds blank strings (an empty message) already.
  if (last.string != R_BlankString) SET_STRING_ELT(vector, static_cast<R_xlen_t>(row), last.string);
}

Rcpp::List CellColumns::toList() const {
  Rcpp::List list(static_cast<R_xlen_t>(columns_.size()));
  Rcpp::CharacterVector names(static_cast<R_xlen_t>(columns_.size()));
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const auto at = static_cast<R_xlen_t>(i);
    names[at] = std::string(columns_[i].name);
    // Fewer rows than room (failed data sets have one order row, not one
    // per order): the rows written, copied.
    list[at] = rows_ == capacity_ ? static_cast<SEXP>(vectors_[at])
                                  : Rf_xlengthgets(vectors_[at], static_cast<R_xlen_t>(rows_));
  }
  list.attr("names") = names;
  return list;
}

}  // namespace jkspecies::r
