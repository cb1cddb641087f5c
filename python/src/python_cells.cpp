/*
 * Turns column descriptions and result cells into Python objects through pybind11. A row goes
 * through cellTuple, which converts it cell by cell with cellObject; single and joined texts both
 * end in textObject, where their bytes are decoded. Apart from kindName, the functions create
 * Python objects, so the caller must hold the GIL.
 */
#include "python_cells.h"

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <variant>

namespace jkspecies::python {

namespace py = pybind11;

std::string_view kindName(CellKind kind) {
  switch (kind) {
    case CellKind::kInteger:
      return "integer";
    case CellKind::kNumber:
      return "number";
    case CellKind::kText:
      return "text";
  }
  // A value outside the three enumerators ends here, so every path returns a string.
  return "text";
}

py::list columnList(std::span<const Column> columns) {
  py::list list;
  for (const Column& column : columns) {
    list.append(
        py::make_tuple(py::str(column.name.data(), column.name.size()),
                       py::str(kindName(column.kind).data(), kindName(column.kind).size())));
  }
  return list;
}

py::object textObject(std::string_view text) {
  PyObject* object =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (object == nullptr) throw py::error_already_set();
  // The decoder returned a new reference; stealing it avoids leaking one per text.
  return py::reinterpret_steal<py::object>(object);
}

py::object cellObject(const Cell& cell) {
  if (const auto* integer = std::get_if<std::int64_t>(&cell)) return py::int_(*integer);
  if (const auto* number = std::get_if<double>(&cell)) return py::float_(*number);
  if (const auto* text = std::get_if<std::string_view>(&cell)) return textObject(*text);
  if (const auto* texts = std::get_if<result_fields::TextList>(&cell)) {
    return textObject(texts->joined());
  }
  return py::none();
}

py::tuple cellTuple(std::span<const Cell> cells) {
  py::tuple tuple(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) tuple[i] = cellObject(cells[i]);
  return tuple;
}

}  // namespace jkspecies::python
