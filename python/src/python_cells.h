// The machine-readable columns of jkspecies/result_fields.h as Python sees them:
// each column's name and kind, and each cell as None, int, float or str by
// its kind. The module decides nothing about which value a cell holds; it
// only converts, so that a column added there reaches Python unchanged.
#pragma once

#include <pybind11/pybind11.h>

#include <span>
#include <string_view>

#include "jkspecies/result_fields.h"

namespace jkspecies::python {

using result_fields::Cell;
using result_fields::CellKind;
using result_fields::Column;

// "integer", "number" or "text".
std::string_view kindName(CellKind kind);

// The columns as a list of (name, kind) pairs, in order.
pybind11::list columnList(std::span<const Column> columns);

// A text as a str: UTF-8, any bytes that are not replaced by U+FFFD.
pybind11::object textObject(std::string_view text);

// None for an empty cell, else an int, a float or a str (textObject; texts
// to be joined, joined by "; ").
pybind11::object cellObject(const Cell& cell);

// The cells of one row as a tuple, in the columns' order.
pybind11::tuple cellTuple(std::span<const Cell> cells);

}  // namespace jkspecies::python
