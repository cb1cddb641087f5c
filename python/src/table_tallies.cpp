#include "table_tallies.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <type_traits>
#include <utility>

#include "work_threads.h"

namespace jkspecies::python {

namespace py = pybind11;

namespace {

// Cells read between two looks at the signals: some milliseconds of work.
constexpr std::size_t kPieceCells = std::size_t{1} << 22;
// Cells worth a thread of their own.
constexpr std::size_t kCellsPerThread = std::size_t{1} << 20;
// The partial histograms of all threads together stay below this.
constexpr std::size_t kHistogramBudget = std::size_t{64} << 20;
// A class count that no longer changes the class.
constexpr unsigned kBeyond = static_cast<unsigned>(kBeyondClasses);

template <class T>
T load(const std::byte* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Whether a nonzero cell is a count, a whole number of at least 0.
template <class T>
bool isCount(T value) {
  if constexpr (std::is_floating_point_v<T>) {
    // NaN fails the first test, infinity the last.
    return value >= T{0} && value == std::floor(value) && !std::isinf(value);
  } else if constexpr (std::is_signed_v<T>) {
    return value >= T{0};
  } else {
    return true;
  }
}

// A count above 0 as the individuals it adds to a class, at most kBeyond:
// past kMaxClasses the class is the same whatever the sum.
template <class T>
unsigned individualsOf(T value) {
  if (value >= static_cast<T>(kBeyond)) return kBeyond;
  return static_cast<unsigned>(value);
}

// Calls visit(position, value) for each nonzero cell of a dense line between
// `first` and `end`, with the value in its own type.
template <class Visit>
void visitDense(const Line& line, std::size_t first, std::size_t end, const Visit& visit) {
  const auto run = [&]<class T>(T*) {
    const std::byte* at = line.data + static_cast<std::ptrdiff_t>(first) * line.stride;
    for (std::size_t i = first; i < end; ++i, at += line.stride) {
      const T value = load<T>(at);
      if (value != T{0}) visit(i, value);
    }
  };
  switch (line.type) {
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

// The cells of compressed sparse lines with their index and value types.
template <class Index, class Value>
struct Compressed {
  const Index* indptr;
  const Index* indices;
  const Value* data;

  // visit(position, value) for the nonzero cells of line `line` between
  // `first` and `end` (the whole line: 0 and its length).
  template <class Visit>
  void visit(std::size_t line, std::size_t first, std::size_t end, std::size_t length,
             const Visit& each) const {
    const Index* begin = indices + indptr[line];
    const Index* stop = indices + indptr[line + 1];
    if (first > 0) begin = std::lower_bound(begin, stop, static_cast<Index>(first));
    if (end < length) stop = std::lower_bound(begin, stop, static_cast<Index>(end));
    for (const Index* at = begin; at != stop; ++at) {
      const Value value = data[at - indices];
      if (value != Value{0}) each(static_cast<std::size_t>(*at), value);
    }
  }
};

using Key = std::pair<std::size_t, std::size_t>;

// What each task keeps from piece to piece: its classes so far, the data
// sets' histograms of its species, and the first cell it found that is no
// count.
struct TaskState {
  std::vector<std::uint8_t> classes;
  std::vector<std::uint32_t> touched;
  std::vector<ClassHistogram> histograms;
  std::optional<Key> invalid;  // in the table's own order: (row, column)
};

// A class so far and a count above 0 that it takes in.
inline std::uint8_t added(std::uint8_t soFar, unsigned individuals, Counting counting) {
  const unsigned sum = soFar + (counting == Counting::kIncidence ? 1U : individuals);
  return static_cast<std::uint8_t>(std::min(sum, kBeyond));
}

void noteInvalid(TaskState& state, Key key) {
  if (!state.invalid || key < *state.invalid) state.invalid = key;
}

// The samples of each data set, one after the other (those left out last),
// and where each data set's begin.
struct SamplesByDataSet {
  std::vector<std::size_t> samples;
  std::vector<std::size_t> starts;  // dataSets + 2: the left-out samples last
};

SamplesByDataSet samplesByDataSet(const Grouping& grouping) {
  const std::size_t sets = grouping.dataSets;
  SamplesByDataSet by;
  by.starts.assign(sets + 2, 0);
  const auto slot = [&](std::int64_t set) {
    return set < 0 ? sets : static_cast<std::size_t>(set);
  };
  for (const std::int64_t set : grouping.dataSetOf) ++by.starts[slot(set) + 1];
  for (std::size_t i = 1; i < by.starts.size(); ++i) by.starts[i] += by.starts[i - 1];
  by.samples.resize(grouping.dataSetOf.size());
  std::vector<std::size_t> next(by.starts.begin(), by.starts.end() - 1);
  for (std::size_t sample = 0; sample < grouping.dataSetOf.size(); ++sample) {
    by.samples[next[slot(grouping.dataSetOf[sample])]++] = sample;
  }
  return by;
}

// The threads a tally takes: as its cells ask, while the threads' partial
// histograms stay within the budget.
unsigned tallyThreads(std::size_t cells, std::size_t dataSets) {
  const std::size_t perThread = std::max<std::size_t>(dataSets, 1) * sizeof(ClassHistogram);
  const std::size_t room = std::max<std::size_t>(kHistogramBudget / perThread, 1);
  return static_cast<unsigned>(std::min<std::size_t>(threadsFor(cells, kCellsPerThread), room));
}

TableTally finish(std::vector<TaskState>& states, const Grouping& grouping) {
  TableTally tally;
  for (TaskState& state : states) {
    if (state.invalid && (!tally.invalid || *state.invalid < *tally.invalid)) {
      tally.invalid = state.invalid;
    }
  }
  tally.histograms.assign(grouping.dataSets, ClassHistogram{});
  for (const TaskState& state : states) {
    for (std::size_t set = 0; set < grouping.dataSets; ++set) {
      for (std::size_t c = 0; c < kBeyondClasses + 1; ++c) {
        tally.histograms[set][c] += state.histograms[set][c];
      }
    }
  }
  tally.samples.assign(grouping.dataSets, 0);
  for (const std::int64_t set : grouping.dataSetOf) {
    if (set >= 0) ++tally.samples[static_cast<std::size_t>(set)];
  }
  // The data sets hold every species: those absent count in class 0, which
  // no frequency reads.
  return tally;
}

// Lines that are samples, of many data sets: each task takes whole data
// sets, and walks their samples, the classes of the species growing until
// the data set ends, when they are added to its histogram, which no other
// task writes. `visit(sample, first, end, f)` calls f(species, value) for
// the nonzero cells of the sample between species first and end.
template <class Visit>
TableTally tallySamplesBySets(std::size_t species, std::size_t cellsPerSample,
                              const SamplesByDataSet& by, const Grouping& grouping,
                              Counting counting, bool samplesAreRows, const Visit& visit) {
  const std::size_t sets = grouping.dataSets;
  const std::size_t total = by.samples.size();
  const unsigned threads =
      threadsFor(total * std::max<std::size_t>(cellsPerSample, 1), kCellsPerThread);
  std::vector<TaskState> states(threads);
  for (TaskState& state : states) state.classes.assign(species, 0);
  TableTally tally;
  tally.histograms.assign(sets, ClassHistogram{});
  // The left-out samples are one more data set, checked only.
  const std::size_t perSet = std::max<std::size_t>(total / std::max<std::size_t>(sets, 1), 1);
  const std::size_t piece = std::max<std::size_t>(
      kPieceCells * threads / (perSet * std::max<std::size_t>(cellsPerSample, 1)), 1);
  inPieces(sets + 1, piece, [&](std::size_t first, std::size_t end) {
    forEachTask(end - first, threads, [&](std::size_t i, unsigned thread) {
      TaskState& state = states[thread];
      const std::size_t set = first + i;
      for (std::size_t at = by.starts[set]; at < by.starts[set + 1]; ++at) {
        const std::size_t sample = by.samples[at];
        visit(sample, 0, species, [&](std::size_t j, auto value) {
          if (!isCount(value)) {
            noteInvalid(state, samplesAreRows ? Key{sample, j} : Key{j, sample});
            return;
          }
          if (set == sets) return;  // left out: checked only
          std::uint8_t& cls = state.classes[j];
          if (cls == 0) state.touched.push_back(static_cast<std::uint32_t>(j));
          cls = added(cls, individualsOf(value), counting);
        });
      }
      if (set < sets) {
        ClassHistogram& histogram = tally.histograms[set];
        for (const std::uint32_t j : state.touched) {
          ++histogram[classOf(state.classes[j])];
          state.classes[j] = 0;
        }
      }
      state.touched.clear();
    });
  });
  for (const TaskState& state : states) {
    if (state.invalid && (!tally.invalid || *state.invalid < *tally.invalid)) {
      tally.invalid = state.invalid;
    }
  }
  tally.samples.assign(sets, 0);
  for (std::size_t set = 0; set < sets; ++set)
    tally.samples[set] = by.starts[set + 1] - by.starts[set];
  return tally;
}

// Lines that are samples: each task takes a range of the species, and walks
// the samples of each data set, its classes of those species growing until
// the data set ends (of many data sets, tallySamplesBySets).
template <class Visit>
TableTally tallySamples(std::size_t species, std::size_t cellsPerSample, const Grouping& grouping,
                        Counting counting, bool samplesAreRows, const Visit& visit) {
  const SamplesByDataSet by = samplesByDataSet(grouping);
  const std::size_t sets = grouping.dataSets;
  if (sets >= 16 * kMostThreads) {
    return tallySamplesBySets(species, cellsPerSample, by, grouping, counting, samplesAreRows,
                              visit);
  }
  const std::size_t total = by.samples.size();
  const unsigned threads = tallyThreads(total * std::max<std::size_t>(cellsPerSample, 1), sets);
  const std::size_t tasks = std::min<std::size_t>(threads, std::max<std::size_t>(species, 1));
  std::vector<TaskState> states(tasks);
  for (TaskState& state : states) {
    state.classes.assign(species, 0);
    state.histograms.assign(sets, ClassHistogram{});
  }
  // The data set of each position in by.samples, walked in order.
  std::vector<std::size_t> setAt(total);
  for (std::size_t set = 0; set <= sets; ++set) {
    for (std::size_t at = by.starts[set]; at < by.starts[set + 1]; ++at) setAt[at] = set;
  }
  const std::size_t piece =
      std::max<std::size_t>(kPieceCells / std::max<std::size_t>(cellsPerSample, 1), 1);
  inPieces(total, piece, [&](std::size_t first, std::size_t end) {
    forEachTask(tasks, threads, [&](std::size_t task, unsigned) {
      TaskState& state = states[task];
      const std::size_t from = species * task / tasks;
      const std::size_t to = species * (task + 1) / tasks;
      for (std::size_t at = first; at < end; ++at) {
        const std::size_t sample = by.samples[at];
        const std::size_t set = setAt[at];
        visit(sample, from, to, [&](std::size_t j, auto value) {
          if (!isCount(value)) {
            noteInvalid(state, samplesAreRows ? Key{sample, j} : Key{j, sample});
            return;
          }
          if (set == sets) return;  // left out: checked only
          std::uint8_t& cls = state.classes[j];
          if (cls == 0) state.touched.push_back(static_cast<std::uint32_t>(j));
          cls = added(cls, individualsOf(value), counting);
        });
        // The data set's last sample: its species' classes are final.
        if (set < sets && at + 1 == by.starts[set + 1]) {
          ClassHistogram& histogram = state.histograms[set];
          for (const std::uint32_t j : state.touched) {
            ++histogram[classOf(state.classes[j])];
            state.classes[j] = 0;
          }
          state.touched.clear();
        }
      }
    });
  });
  return finish(states, grouping);
}

// Where each data set's samples stand together, one data set after the
// other (a data set per site, or groups in order), the ranges of samples of
// about kBlockSamples, cut between data sets; none otherwise.
constexpr std::size_t kBlockSamples = 4096;

std::vector<std::size_t> sampleBlocks(const Grouping& grouping) {
  std::vector<std::size_t> starts{0};
  std::int64_t last = -1;
  const std::size_t samples = grouping.dataSetOf.size();
  for (std::size_t sample = 0; sample < samples; ++sample) {
    const std::int64_t set = grouping.dataSetOf[sample];
    if (set < 0) continue;
    if (set < last) return {};
    if (set != last && sample - starts.back() >= kBlockSamples) starts.push_back(sample);
    last = set;
  }
  starts.push_back(samples);
  return starts.size() > 2 ? starts : std::vector<std::size_t>{};
}

// Lines that are species, where the data sets' samples stand together: each
// task takes a block of samples across every species, and adds each species
// to the histograms of the block's data sets, which no other block has: the
// histograms are written where they stay, a few at a time. `visit(line,
// first, end, f)` calls f(sample, value) for the nonzero cells of the
// species between samples first and end.
template <class Visit>
TableTally tallySpeciesByBlocks(std::size_t species, std::size_t cellsPerSpecies,
                                const std::vector<std::size_t>& blocks, const Grouping& grouping,
                                Counting counting, bool samplesAreRows, const Visit& visit) {
  const std::size_t sets = grouping.dataSets;
  const std::size_t count = blocks.size() - 1;
  const unsigned threads =
      threadsFor(species * std::max<std::size_t>(cellsPerSpecies, 1), kCellsPerThread);
  std::vector<TaskState> states(threads);
  for (TaskState& state : states) state.classes.assign(sets, 0);
  TableTally tally;
  tally.histograms.assign(sets, ClassHistogram{});
  const std::size_t blockCells = std::max<std::size_t>(kBlockSamples * species, 1);
  const std::size_t piece = std::max<std::size_t>(kPieceCells * threads / blockCells, 1);
  inPieces(count, piece, [&](std::size_t first, std::size_t end) {
    forEachTask(end - first, threads, [&](std::size_t i, unsigned thread) {
      TaskState& state = states[thread];
      const std::size_t from = blocks[first + i];
      const std::size_t to = blocks[first + i + 1];
      for (std::size_t j = 0; j < species; ++j) {
        visit(j, from, to, [&](std::size_t sample, auto value) {
          if (!isCount(value)) {
            noteInvalid(state, samplesAreRows ? Key{sample, j} : Key{j, sample});
            return;
          }
          const std::int64_t set = grouping.dataSetOf[sample];
          if (set < 0) return;
          std::uint8_t& cls = state.classes[static_cast<std::size_t>(set)];
          if (cls == 0) state.touched.push_back(static_cast<std::uint32_t>(set));
          cls = added(cls, individualsOf(value), counting);
        });
        for (const std::uint32_t set : state.touched) {
          ++tally.histograms[set][classOf(state.classes[set])];
          state.classes[set] = 0;
        }
        state.touched.clear();
      }
    });
  });
  for (const TaskState& state : states) {
    if (state.invalid && (!tally.invalid || *state.invalid < *tally.invalid)) {
      tally.invalid = state.invalid;
    }
  }
  tally.samples.assign(sets, 0);
  for (const std::int64_t set : grouping.dataSetOf) {
    if (set >= 0) ++tally.samples[static_cast<std::size_t>(set)];
  }
  return tally;
}

// Lines that are species: each task takes a range of each piece's species,
// and adds each species to its own histograms of the data sets it is present
// in (where the data sets' samples stand together, tallySpeciesByBlocks).
template <class Visit>
TableTally tallySpecies(std::size_t species, std::size_t cellsPerSpecies, const Grouping& grouping,
                        Counting counting, bool samplesAreRows, const Visit& visit) {
  const std::vector<std::size_t> blocks = sampleBlocks(grouping);
  if (!blocks.empty()) {
    return tallySpeciesByBlocks(species, cellsPerSpecies, blocks, grouping, counting,
                                samplesAreRows, visit);
  }
  const std::size_t sets = grouping.dataSets;
  const std::size_t samples = grouping.dataSetOf.size();
  const unsigned threads = tallyThreads(species * std::max<std::size_t>(cellsPerSpecies, 1), sets);
  std::vector<TaskState> states(threads);
  for (TaskState& state : states) {
    state.classes.assign(sets, 0);
    state.histograms.assign(sets, ClassHistogram{});
  }
  const std::size_t piece =
      std::max<std::size_t>(kPieceCells / std::max<std::size_t>(cellsPerSpecies, 1), 1);
  inPieces(species, piece, [&](std::size_t first, std::size_t end) {
    forEachTask(threads, threads, [&](std::size_t task, unsigned) {
      TaskState& state = states[task];
      const std::size_t from = first + (end - first) * task / threads;
      const std::size_t to = first + (end - first) * (task + 1) / threads;
      for (std::size_t j = from; j < to; ++j) {
        visit(j, 0, samples, [&](std::size_t sample, auto value) {
          if (!isCount(value)) {
            noteInvalid(state, samplesAreRows ? Key{sample, j} : Key{j, sample});
            return;
          }
          const std::int64_t set = grouping.dataSetOf[sample];
          if (set < 0) return;
          std::uint8_t& cls = state.classes[static_cast<std::size_t>(set)];
          if (cls == 0) state.touched.push_back(static_cast<std::uint32_t>(set));
          cls = added(cls, individualsOf(value), counting);
        });
        for (const std::uint32_t set : state.touched) {
          ++state.histograms[set][classOf(state.classes[set])];
          state.classes[set] = 0;
        }
        state.touched.clear();
      }
    });
  });
  return finish(states, grouping);
}

void requireSamples(const Grouping& grouping, std::size_t samples) {
  if (grouping.dataSetOf.size() != samples) {
    throw py::value_error("one data set code per sample of the table");
  }
  for (const std::int64_t set : grouping.dataSetOf) {
    if (set < -1 || set >= static_cast<std::int64_t>(grouping.dataSets)) {
      throw py::value_error("a data set code out of range");
    }
  }
}

template <class Index, class Value>
TableTally tallyCompressed(const SparseLines& table, const Grouping& grouping, Counting counting,
                           bool samplesAreRows) {
  const Compressed<Index, Value> cells{static_cast<const Index*>(table.indptr.data()),
                                       static_cast<const Index*>(table.indices.data()),
                                       static_cast<const Value*>(table.data.data())};
  // The lines must be scipy's canonical ones: positions within the line, in
  // increasing order, each once.
  const std::size_t entries = static_cast<std::size_t>(table.indices.shape(0));
  if (static_cast<std::size_t>(table.indptr.shape(0)) != table.lines + 1 ||
      static_cast<std::size_t>(table.data.shape(0)) != entries || cells.indptr[0] != 0 ||
      static_cast<std::size_t>(cells.indptr[table.lines]) != entries) {
    throw py::value_error("sparse lines whose pointers do not fit their entries");
  }
  bool canonical = true;
  {
    const py::gil_scoped_release released;
    for (std::size_t line = 0; line < table.lines && canonical; ++line) {
      canonical = cells.indptr[line] <= cells.indptr[line + 1];
      for (Index at = cells.indptr[line]; canonical && at < cells.indptr[line + 1]; ++at) {
        const Index position = cells.indices[at];
        canonical = position >= 0 && static_cast<std::size_t>(position) < table.length &&
                    (at == cells.indptr[line] || position > cells.indices[at - 1]);
      }
    }
  }
  if (!canonical) throw py::value_error("sparse lines not in canonical form");
  const std::size_t perLine = table.lines == 0 ? 0 : entries / table.lines + 1;
  if (table.linesAreSamples) {
    requireSamples(grouping, table.lines);
    return tallySamples(table.length, perLine, grouping, counting, samplesAreRows,
                        [&](std::size_t sample, std::size_t first, std::size_t end, auto each) {
                          cells.visit(sample, first, end, table.length, each);
                        });
  }
  requireSamples(grouping, table.length);
  return tallySpecies(table.lines, perLine, grouping, counting, samplesAreRows,
                      [&](std::size_t line, std::size_t first, std::size_t end, auto each) {
                        cells.visit(line, first, end, table.length, each);
                      });
}

template <class Index>
TableTally tallyCompressedValues(const SparseLines& table, const Grouping& grouping,
                                 Counting counting, bool samplesAreRows) {
  if (cellTypeOf(table.data.dtype()) == CellType::kFloat64) {
    return tallyCompressed<Index, double>(table, grouping, counting, samplesAreRows);
  }
  if (cellTypeOf(table.data.dtype()) == CellType::kInt64) {
    return tallyCompressed<Index, std::int64_t>(table, grouping, counting, samplesAreRows);
  }
  throw py::type_error("sparse counts are float64 or int64");
}

void requireContiguous(const py::array& array, const char* what) {
  if (array.ndim() != 1 || array.strides(0) != array.itemsize() ||
      reinterpret_cast<std::uintptr_t>(array.data()) %
              static_cast<std::uintptr_t>(array.itemsize()) !=
          0) {
    throw py::value_error(std::string("the sparse table's ") + what +
                          " are not one contiguous, aligned array");
  }
}

}  // namespace

CellType cellTypeOf(const py::dtype& dtype) {
  const char kind = dtype.kind();
  const auto size = static_cast<std::size_t>(dtype.itemsize());
  const char order = dtype.attr("byteorder").cast<std::string>()[0];
  if (order == '>' || order == '<') {
    // '<' or '>' only where the dtype names an order: not the machine's.
    const bool little = std::endian::native == std::endian::little;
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
  if (kind == 'f' && size == 4) return CellType::kFloat32;
  if (kind == 'f' && size == 8) return CellType::kFloat64;
  throw py::type_error("counts of dtype " +
                       py::str(static_cast<const py::handle&>(dtype)).cast<std::string>() +
                       ": a table holds numbers");
}

DenseLines arrayLines(const py::array& array, int samplesAxis) {
  if (array.ndim() != 2) throw py::value_error("a table of counts has two dimensions");
  if (samplesAxis != 0 && samplesAxis != 1) throw py::value_error("samples on axis 0 or 1");
  const CellType type = cellTypeOf(array.dtype());
  // Lines along the axis of the smaller stride: each is read in memory order.
  const int along = std::abs(array.strides(0)) < std::abs(array.strides(1)) ? 0 : 1;
  const int across = 1 - along;
  DenseLines out;
  out.length = static_cast<std::size_t>(array.shape(along));
  out.linesAreSamples = across == samplesAxis;
  const auto count = static_cast<std::size_t>(array.shape(across));
  out.lines.reserve(count);
  const auto* base = static_cast<const std::byte*>(array.data());
  for (std::size_t i = 0; i < count; ++i) {
    out.lines.push_back({base + static_cast<std::ptrdiff_t>(i) * array.strides(across),
                         array.strides(along), type});
  }
  out.owners.push_back(array);
  return out;
}

DenseLines columnLines(const py::list& arrays, std::size_t length, bool linesAreSamples) {
  DenseLines out;
  out.length = length;
  out.linesAreSamples = linesAreSamples;
  for (const py::handle item : arrays) {
    const py::array array = py::reinterpret_borrow<py::array>(item);
    if (!py::isinstance<py::array>(item) || array.ndim() != 1 ||
        static_cast<std::size_t>(array.shape(0)) != length) {
      throw py::value_error("the columns of a table are 1-D arrays of one length");
    }
    out.lines.push_back(
        {static_cast<const std::byte*>(array.data()), array.strides(0), cellTypeOf(array.dtype())});
    out.owners.push_back(array);
  }
  return out;
}

TableTally tallyDense(const DenseLines& table, const Grouping& grouping, Counting counting,
                      bool samplesAreRows) {
  if (table.linesAreSamples) {
    requireSamples(grouping, table.lines.size());
    return tallySamples(table.length, table.length, grouping, counting, samplesAreRows,
                        [&](std::size_t sample, std::size_t first, std::size_t end, auto each) {
                          visitDense(table.lines[sample], first, end, each);
                        });
  }
  requireSamples(grouping, table.length);
  return tallySpecies(table.lines.size(), table.length, grouping, counting, samplesAreRows,
                      [&](std::size_t line, std::size_t first, std::size_t end, auto each) {
                        visitDense(table.lines[line], first, end, each);
                      });
}

TableTally tallySparse(const SparseLines& table, const Grouping& grouping, Counting counting,
                       bool samplesAreRows) {
  requireContiguous(table.indptr, "pointers");
  requireContiguous(table.indices, "indices");
  requireContiguous(table.data, "values");
  const CellType index = cellTypeOf(table.indices.dtype());
  if (cellTypeOf(table.indptr.dtype()) != index) {
    throw py::type_error("the sparse table's pointers and indices differ in type");
  }
  if (index == CellType::kInt32) {
    return tallyCompressedValues<std::int32_t>(table, grouping, counting, samplesAreRows);
  }
  if (index == CellType::kInt64) {
    return tallyCompressedValues<std::int64_t>(table, grouping, counting, samplesAreRows);
  }
  throw py::type_error("the sparse table's indices are int32 or int64");
}

}  // namespace jkspecies::python
