/*
 * Fills numpy memory with result rows in stages. newArrays or recordFields gives each column a
 * target with a base address and a byte stride, and write stores a row's cells there. Numbers and
 * integers are final at once, while a text is kept as an id beside the array until finishTexts
 * puts the str objects in place; only then may columns hand the arrays out. Targets keep the order
 * of the columns, because write pairs them with cells by index.
 */
#include "result_columns.h"

#include <Python.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>
#include <variant>

#include "python_cells.h"

namespace jkspecies::python {

namespace py = pybind11;

namespace {

// Copies bytes rather than assigning through a T pointer, since a field of a packed record may not
// be aligned for T.
template <class T>
void store(std::byte* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

}  // namespace

ColumnWriter ColumnWriter::newArrays(std::span<const Column> columns, std::size_t rows,
                                     unsigned writers) {
  ColumnWriter writer;
  // 0 becomes 1 and 300 becomes 255, so writer numbers, at most 254, fit the bytes of writerOf_.
  writers = std::clamp(writers, 1U, 255U);
  // With a single writer the vector stays empty, which write and finishTexts take to mean writer
  // 0.
  if (writers > 1) writer.writerOf_.resize(rows);
  const auto count = static_cast<py::ssize_t>(rows);
  for (const Column& column : columns) {
    Target target;
    target.column = column;
    target.written = true;
    switch (column.kind) {
      case CellKind::kNumber:
        target.values = py::array_t<double>(count);
        break;
      case CellKind::kInteger: {
        target.values = py::array_t<std::int64_t>(count);
        py::array_t<bool> mask(count);
        // The raw pointer lets write set the mask without the GIL; maskArray holds the reference
        // that keeps its memory alive.
        target.mask = mask.mutable_data();
        target.maskArray = mask;
        break;
      }
      case CellKind::kText:
        // numpy starts an array of objects all NULL, which it reads as None.
        target.values = py::array(py::dtype("O"), std::vector<py::ssize_t>{count});
        target.ids.resize(rows);
        // Each writer gets its own table of texts, so threads can add to them without a lock.
        target.texts.resize(writers);
        break;
    }
    target.data = static_cast<std::byte*>(target.values.mutable_data());
    target.stride = target.values.itemsize();
    writer.targets_.push_back(std::move(target));
  }
  return writer;
}

ColumnWriter ColumnWriter::recordFields(std::span<const Column> columns, py::array records) {
  ColumnWriter writer;
  if (records.ndim() != 1) throw py::value_error("records are one-dimensional");
  const py::dict fields = records.dtype().attr("fields");
  const auto rows = static_cast<std::size_t>(records.shape(0));
  auto* base = static_cast<std::byte*>(records.mutable_data());
  // The targets hold only raw addresses into the records, so this reference keeps that memory
  // alive.
  writer.records_ = records;
  for (const Column& column : columns) {
    Target target;
    target.column = column;
    const py::str name(column.name.data(), column.name.size());
    // A column without a field stays unwritten but is still pushed, or later targets would be
    // paired with the wrong cells.
    if (fields.contains(name)) {
      const py::tuple field = fields[name];
      const py::dtype type = field[0];
      const char want = column.kind == CellKind::kNumber    ? 'f'
                        : column.kind == CellKind::kInteger ? 'i'
                                                            : 'O';
      // write copies 8 bytes per number or integer, so a float32 field is refused: storing there
      // would run over the bytes after it.
      if (type.kind() != want || (want != 'O' && type.itemsize() != 8)) {
        throw py::type_error("the records' field " + std::string(column.name) +
                             " is not of its column's kind");
      }
      target.written = true;
      // The field's second item is its byte offset in a record. With offset 8 and a stride of 16,
      // row 3 is written at 3 * 16 + 8 = 56 bytes from the base.
      target.data = base + field[1].cast<py::ssize_t>();
      target.stride = records.strides(0);
      if (column.kind == CellKind::kText) {
        target.ids.resize(rows);
        target.texts.resize(1);
      }
    }
    writer.targets_.push_back(std::move(target));
  }
  return writer;
}

// Returns the text's position in the writer's distinct list, adding it when new: "a", "a", "b",
// "a" give 0, 0, 1, 0.
std::uint32_t ColumnWriter::textId(Texts& texts, std::string_view text) {
  // Mostly the same text as the row before: compared inline.
  if (texts.any && texts.distinct[texts.last] == text) return texts.last;
  const auto found = texts.index.find(std::string(text));
  if (found != texts.index.end()) {
    texts.last = found->second;
  } else {
    texts.last = static_cast<std::uint32_t>(texts.distinct.size());
    texts.distinct.emplace_back(text);
    texts.index.emplace(texts.distinct.back(), texts.last);
  }
  texts.any = true;
  return texts.last;
}

void ColumnWriter::write(std::size_t row, std::span<const Cell> cells, unsigned writer) {
  // Each row has a whole byte of its own, so threads writing different rows do not touch the same
  // element.
  if (!writerOf_.empty()) writerOf_[row] = static_cast<std::uint8_t>(writer);
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    Target& target = targets_[i];
    if (!target.written) continue;
    std::byte* at = target.data + static_cast<std::ptrdiff_t>(row) * target.stride;
    const Cell& cell = cells[i];
    switch (target.column.kind) {
      case CellKind::kNumber: {
        const auto* number = std::get_if<double>(&cell);
        store(at, number != nullptr ? *number : std::numeric_limits<double>::quiet_NaN());
        break;
      }
      case CellKind::kInteger: {
        const auto* integer = std::get_if<std::int64_t>(&cell);
        // Only newArrays sets a mask; a record field has none, so there the value itself must mark
        // the empty cell.
        if (target.mask != nullptr) {
          store(at, integer != nullptr ? *integer : std::int64_t{0});
          target.mask[row] = integer == nullptr;
        } else {
          store(at, integer != nullptr ? *integer : kEmptyInteger);
        }
        break;
      }
      case CellKind::kText: {
        // An empty text cell is the empty text, as Python's columns hold it;
        // texts to be joined are joined by "; ".
        if (const auto* texts = std::get_if<result_fields::TextList>(&cell)) {
          target.ids[row] = textId(target.texts[writer], texts->joined());
          break;
        }
        const auto* text = std::get_if<std::string_view>(&cell);
        target.ids[row] =
            textId(target.texts[writer], text != nullptr ? *text : std::string_view());
        break;
      }
    }
  }
}

// Clears the texts and ids at the end, so no row may be written after it.
void ColumnWriter::finishTexts(std::size_t rows) {
  for (Target& target : targets_) {
    if (!target.written || target.column.kind != CellKind::kText) continue;
    // Each writer's texts, one object for each; a text two writers met is two
    // equal objects.
    std::vector<std::vector<py::object>> objects(target.texts.size());
    for (std::size_t writer = 0; writer < target.texts.size(); ++writer) {
      objects[writer].reserve(target.texts[writer].distinct.size());
      for (const std::string& text : target.texts[writer].distinct) {
        objects[writer].push_back(textObject(text));
      }
    }
    for (std::size_t row = 0; row < rows; ++row) {
      std::byte* at = target.data + static_cast<std::ptrdiff_t>(row) * target.stride;
      // Ids count within one writer's list: id 0 of writer 1 may be another text than id 0 of
      // writer 0.
      const std::size_t writer = writerOf_.empty() ? 0 : writerOf_[row];
      PyObject* object = objects[writer][target.ids[row]].ptr();
      // The array slot owns a reference of its own, as those in objects are dropped when the
      // vector goes.
      Py_INCREF(object);
      PyObject* old;
      std::memcpy(&old, at, sizeof old);
      std::memcpy(at, &object, sizeof object);
      // The old object, NULL in a fresh array, is released only after the slot holds the new one,
      // since a release can run Python code that reads the slot.
      Py_XDECREF(old);
    }
    // The ids are spent.
    target.texts.clear();
    target.ids = {};
  }
}

py::list ColumnWriter::columns(std::size_t rows) {
  py::list out;
  for (Target& target : targets_) {
    if (static_cast<std::size_t>(target.values.shape(0)) != rows) {
      // The reference check is off because numpy would refuse to resize an array that others refer
      // to. The memory may move, which leaves data and mask stale, so write must not follow.
      target.values.resize({static_cast<py::ssize_t>(rows)}, false);
      if (!target.maskArray.is_none()) {
        // The cast refers to the same numpy array, so the mask held in maskArray is cut along with
        // the values.
        target.maskArray.cast<py::array>().resize({static_cast<py::ssize_t>(rows)}, false);
      }
    }
    const std::string_view kind = kindName(target.column.kind);
    out.append(py::make_tuple(py::str(target.column.name.data(), target.column.name.size()),
                              py::str(kind.data(), kind.size()), target.values, target.maskArray));
  }
  return out;
}

}  // namespace jkspecies::python
