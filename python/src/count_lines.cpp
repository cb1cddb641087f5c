/*
 * Describes Python's count tables to the core as lines of addresses, strides and cell types, and
 * runs the core's tally over them; the cells themselves are not copied. arrayLines, columnLines
 * and sparseLines each check one kind of input and fill a HeldLines, whose owners keep the arrays'
 * memory alive while it is read. tallyLines takes that HeldLines, joins its dense lines to it,
 * runs the tally's steps in order without the GIL, and adds the checks of the counts when no cell
 * is invalid.
 */
#include "count_lines.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <string>
#include <utility>

#include "work_threads.h"

namespace jkspecies::python {

namespace py = pybind11;

namespace {

// Needed before spanOf, which drops the stride: an int32 array viewed with step 2 has stride 8
// against an item size of 4 and is refused. With at most one element the stride has no meaning and
// is not looked at.
void requireContiguous(const py::array& array, const char* what) {
  if (array.ndim() != 1 || (array.shape(0) > 1 && array.strides(0) != array.itemsize()) ||
      reinterpret_cast<std::uintptr_t>(array.data()) %
              static_cast<std::uintptr_t>(array.itemsize()) !=
          0) {
    throw py::value_error(std::string("the sparse table's ") + what +
                          " are not one contiguous, aligned array");
  }
}

// Casts without a check: T must match the dtype, and requireContiguous must have passed. The span
// owns nothing, so the array has to outlive it.
template <class T>
std::span<const T> spanOf(const py::array& array) {
  return {static_cast<const T*>(array.data()), static_cast<std::size_t>(array.shape(0))};
}

}  // namespace

CellType cellTypeOf(const py::dtype& dtype) {
  const char kind = dtype.kind();
  const auto size = static_cast<std::size_t>(dtype.itemsize());
  const char order = dtype.attr("byteorder").cast<std::string>()[0];
  if (order == '>' || order == '<') {
    // '<' or '>' only where the dtype names an order: not the machine's.
    const bool little = std::endian::native == std::endian::little;
    // numpy marks the native order '=' and one-byte types '|', so both skip this test. On a
    // little-endian machine '<' passes and '>' is refused.
    if ((order == '<') != little) throw py::type_error("counts in a foreign byte order");
  }
  if (kind == 'b' && size == 1) return CellType::kBool;
  if (kind == 'i') {
    switch (size) {
      case 1:
        return CellType::kInt8;
      case 2:
        return CellType::kInt16;
      case 4:
        return CellType::kInt32;
      case 8:
        return CellType::kInt64;
      default:
        break;
    }
  }
  if (kind == 'u') {
    switch (size) {
      case 1:
        return CellType::kUInt8;
      case 2:
        return CellType::kUInt16;
      case 4:
        return CellType::kUInt32;
      case 8:
        return CellType::kUInt64;
      default:
        break;
    }
  }
  // Half and extended precision floats match neither width and fall through to the type error.
  if (kind == 'f' && size == 4) return CellType::kFloat32;
  if (kind == 'f' && size == 8) return CellType::kFloat64;
  throw py::type_error("counts of dtype " +
                       py::str(static_cast<const py::handle&>(dtype)).cast<std::string>() +
                       ": a table holds numbers");
}

HeldLines arrayLines(const py::array& array, int samplesAxis) {
  if (array.ndim() != 2) throw py::value_error("a table of counts has two dimensions");
  if (samplesAxis != 0 && samplesAxis != 1) throw py::value_error("samples on axis 0 or 1");
  const CellType type = cellTypeOf(array.dtype());
  // Lines along the axis of the smaller stride: each is read in memory order.
  const int along = std::abs(array.strides(0)) < std::abs(array.strides(1)) ? 0 : 1;
  // A C-ordered int64 array of 3 by 4 has strides 32 and 8, so along is 1, across is 0, and there
  // are 3 lines of 4 cells. Equal strides choose axis 1.
  const int across = 1 - along;
  HeldLines out;
  const auto count = static_cast<std::size_t>(array.shape(across));
  out.lines.lines = count;
  out.lines.length = static_cast<std::size_t>(array.shape(along));
  out.lines.linesAreSamples = across == samplesAxis;
  out.lines.samplesAreRows = samplesAxis == 0;
  out.dense.reserve(count);
  const auto* base = static_cast<const std::byte*>(array.data());
  for (std::size_t i = 0; i < count; ++i) {
    // A reversed view has a negative stride and data() at its first element, so the offset is
    // computed signed and walks backwards from there.
    out.dense.push_back({base + static_cast<std::ptrdiff_t>(i) * array.strides(across),
                         array.strides(along), type});
  }
  out.owners.push_back(array);
  return out;
}

// Each column keeps its own dtype and stride. The length comes as an argument because an empty
// list could not tell it.
HeldLines columnLines(const py::list& arrays, std::size_t length, bool linesAreSamples,
                      bool samplesAreRows) {
  HeldLines out;
  out.lines.length = length;
  out.lines.linesAreSamples = linesAreSamples;
  out.lines.samplesAreRows = samplesAreRows;
  for (const py::handle item : arrays) {
    const py::array array = py::reinterpret_borrow<py::array>(item);
    // The borrow above converts and checks nothing, so isinstance must come first: ndim() and
    // shape() may be read only once the item is known to be an array.
    if (!py::isinstance<py::array>(item) || array.ndim() != 1 ||
        static_cast<std::size_t>(array.shape(0)) != length) {
      throw py::value_error("the columns of a table are 1-D arrays of one length");
    }
    out.dense.push_back({array.data(), array.strides(0), cellTypeOf(array.dtype())});
    out.owners.push_back(array);
  }
  out.lines.lines = out.dense.size();
  return out;
}

HeldLines sparseLines(py::array indptr, py::array indices, py::array data, std::size_t lines,
                      std::size_t length, bool linesAreSamples, bool samplesAreRows) {
  requireContiguous(indptr, "pointers");
  requireContiguous(indices, "indices");
  requireContiguous(data, "values");
  const CellType index = cellTypeOf(indices.dtype());
  // One index type for both arrays lets the branches below look at `index` alone before they cast
  // the two of them.
  if (cellTypeOf(indptr.dtype()) != index) {
    throw py::type_error("the sparse table's pointers and indices differ in type");
  }
  CompressedLines compressed;
  if (index == CellType::kInt32) {
    compressed.pointers = spanOf<std::int32_t>(indptr);
    compressed.indices = spanOf<std::int32_t>(indices);
  } else if (index == CellType::kInt64) {
    compressed.pointers = spanOf<std::int64_t>(indptr);
    compressed.indices = spanOf<std::int64_t>(indices);
  } else {
    throw py::type_error("the sparse table's indices are int32 or int64");
  }
  const CellType values = cellTypeOf(data.dtype());
  if (values == CellType::kFloat64) {
    compressed.values = spanOf<double>(data);
  } else if (values == CellType::kInt64) {
    compressed.values = spanOf<std::int64_t>(data);
  } else {
    throw py::type_error("sparse counts are float64 or int64");
  }
  HeldLines out;
  out.lines = {lines, length, linesAreSamples, samplesAreRows, {}, compressed};
  // The spans point into numpy's buffers, not into these handles, so moving the handles here
  // leaves the spans valid.
  out.owners = {std::move(indptr), std::move(indices), std::move(data)};
  return out;
}

TableTallies tallyLines(HeldLines& table, std::vector<std::int64_t> dataSetOf, std::size_t dataSets,
                        RichnessData::Kind kind) {
  // Joined only now, when table.dense has its final content. A compressed table keeps what
  // sparseLines set.
  if (!table.lines.compressed) table.lines.dense = table.dense;
  const auto workers = static_cast<unsigned>(std::min(kMostThreads, availableCpus()));
  TableTally tally(table.lines, dataSetOf, dataSets, kind, workers);
  // Has to come before the steps and before checkCounts, which requires a table without a fault.
  if (!tally.fault().empty()) throw py::value_error(std::string(tally.fault()));
  // A step at a time without the GIL, its tasks on threads of their own.
  inPieces(tally.steps(), 1, [&](std::size_t first, std::size_t end) {
    for (std::size_t step = first; step < end; ++step) {
      forEachTask(tally.tasks(), tally.tasks(), [&](std::size_t task, unsigned) {
        tally.run(step, static_cast<unsigned>(task));
      });
    }
  });
  TableTallies out{tally.takeDataSets(), tally.firstInvalid(), kind, {}};
  // With an invalid cell the counts stay at their defaults, since checkCounts would read that cell
  // as 0.
  if (!out.invalid) out.counts = checkCounts(table.lines, kind == RichnessData::Kind::kIncidence);
  return out;
}

}  // namespace jkspecies::python
