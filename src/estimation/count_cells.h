// The cells of a table's lines in memory (CountLines), visited in their own
// types: the one reading of dense and compressed lines that the table's
// tally and its checks share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <variant>

#include "jkspecies/jkspecies.h"

namespace jkspecies::count_cells {

template <class T>
T load(const std::byte* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The nonzero cells of lines laid out in full.
struct DenseCells {
  std::span<const DenseLine> lines;
  std::size_t length = 0;

  // Calls each(position, value) for the nonzero cells of `line` at positions
  // first .. end - 1, the value in its own type.
  template <class Each>
  void visit(std::size_t line, std::size_t first, std::size_t end, const Each& each) const {
    const DenseLine& cells = lines[line];
    const auto run = [&]<class T>(T*) {
      const auto* at = static_cast<const std::byte*>(cells.data) +
                       static_cast<std::ptrdiff_t>(first) * cells.stride;
      for (std::size_t i = first; i < end; ++i, at += cells.stride) {
        const T value = load<T>(at);
        if (value != T{0}) each(i, value);
      }
    };
    switch (cells.type) {
      case CellType::kBool:
      case CellType::kUInt8:
        return run(static_cast<std::uint8_t*>(nullptr));
      case CellType::kInt8:
        return run(static_cast<std::int8_t*>(nullptr));
      case CellType::kInt16:
        return run(static_cast<std::int16_t*>(nullptr));
      case CellType::kInt32:
        return run(static_cast<std::int32_t*>(nullptr));
      case CellType::kInt64:
        return run(static_cast<std::int64_t*>(nullptr));
      case CellType::kUInt16:
        return run(static_cast<std::uint16_t*>(nullptr));
      case CellType::kUInt32:
        return run(static_cast<std::uint32_t*>(nullptr));
      case CellType::kUInt64:
        return run(static_cast<std::uint64_t*>(nullptr));
      case CellType::kFloat32:
        return run(static_cast<float*>(nullptr));
      case CellType::kFloat64:
        return run(static_cast<double*>(nullptr));
    }
  }

  // The cells a visit of the whole line reads.
  std::size_t cost(std::size_t) const { return length; }
};

// The nonzero cells of compressed lines.
template <class Index, class Value>
struct CompressedCells {
  const Index* pointers;
  const Index* indices;
  const Value* values;
  std::size_t length = 0;

  template <class Each>
  void visit(std::size_t line, std::size_t first, std::size_t end, const Each& each) const {
    const Index* begin = indices + pointers[line];
    const Index* stop = indices + pointers[line + 1];
    if (first > 0) begin = std::lower_bound(begin, stop, static_cast<Index>(first));
    if (end < length) stop = std::lower_bound(begin, stop, static_cast<Index>(end));
    for (const Index* at = begin; at != stop; ++at) {
      const Value value = values[at - indices];
      if (value != Value{0}) each(static_cast<std::size_t>(*at), value);
    }
  }

  std::size_t cost(std::size_t line) const {
    return static_cast<std::size_t>(pointers[line + 1] - pointers[line]) + 1;
  }
};

// Returns use(cells) with the cells of `table` as they lie: DenseCells, or
// the CompressedCells of its index and value types. Requires a table that
// TableTally finds no fault in.
template <class Use>
auto withCells(const CountLines& table, Use&& use)
    -> std::invoke_result_t<Use&, const DenseCells&> {
  if (!table.compressed) return use(DenseCells{table.dense, table.length});
  const CompressedLines& lines = *table.compressed;
  return std::visit(
      [&](const auto& pointers,
          const auto& values) -> std::invoke_result_t<Use&, const DenseCells&> {
        using Index = typename std::remove_cvref_t<decltype(pointers)>::value_type;
        using Value = typename std::remove_cvref_t<decltype(values)>::value_type;
        const auto& indices = std::get<std::span<const Index>>(lines.indices);
        return use(CompressedCells<Index, Value>{pointers.data(), indices.data(), values.data(),
                                                 table.length});
      },
      lines.pointers, lines.values);
}

}  // namespace jkspecies::count_cells
