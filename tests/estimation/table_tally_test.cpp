// The tallies of tables held as lines in memory, against a direct count of
// each data set's classes, n and m: dense lines of every cell type and
// compressed ones, samples as lines and species as lines, every plan the
// tally takes (many data sets or few, data sets standing together or
// scattered, samples of none), any number of tasks, and the first cell that
// is no count. Also the exact total of counts and the CountTable tally.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "jkspecies/jkspecies.h"

namespace jkspecies {
namespace {

using Kind = RichnessData::Kind;

// A table of counts, samples by species, row-major.
struct Grid {
  std::size_t samples = 0;
  std::size_t species = 0;
  std::vector<std::uint16_t> counts;

  // The cell at sample * species + j: in a grid of 4 species, sample 2's species 1 is counts[9].
  // Nothing checks the range, so callers keep sample below samples and j below species.
  std::uint64_t at(std::size_t sample, std::size_t j) const { return counts[sample * species + j]; }
};

// Draws counts from the caller's generator, so the number and order of draws here decide what
// every later draw in the same test gives.
Grid randomGrid(std::mt19937_64& random, std::size_t samples, std::size_t species) {
  Grid grid{samples, species, std::vector<std::uint16_t>(samples * species, 0)};
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (std::size_t j = 0; j < species; ++j) {
    // The product of two uniform draws leans towards 0, with a mean of 1/4, so many species are in
    // few samples and the low classes are well filled.
    const double presence = unit(random) * unit(random);
    const double top = unit(random) < 0.2 ? 200.0 : 6.0;
    for (std::size_t s = 0; s < samples; ++s) {
      if (unit(random) < presence) {
        // The cast cuts off the fraction. With top 6 a present cell is 1 to 6, with top 200 it is
        // 1 to 200, and it is not 0, so presence and a count above 0 mean the same.
        grid.counts[s * species + j] = static_cast<std::uint16_t>(1.0 + unit(random) * top);
      }
    }
  }
  return grid;
}

// The direct count: per data set, each species' samples or individuals,
// the histogram, n, and the samples that hold a species in at most 10 of
// the data set's samples.
std::vector<DataSetTally> directCount(const Grid& grid, const std::vector<std::int64_t>& dataSetOf,
                                      std::size_t dataSets, Kind kind) {
  std::vector<DataSetTally> out(dataSets);
  std::vector<std::vector<std::size_t>> membersOf(dataSets);
  for (std::size_t s = 0; s < grid.samples; ++s) {
    // A negative code leaves the sample out of every data set. The cast to an unsigned index is
    // sound only behind this test.
    if (dataSetOf[s] >= 0) membersOf[static_cast<std::size_t>(dataSetOf[s])].push_back(s);
  }
  for (std::size_t set = 0; set < dataSets; ++set) {
    const std::vector<std::size_t>& members = membersOf[set];
    DataSetTally& tally = out[set];
    tally.samples = members.size();
    std::vector<std::uint64_t> incidence(grid.species, 0);
    for (std::size_t j = 0; j < grid.species; ++j) {
      std::uint64_t individuals = 0;
      for (const std::size_t s : members) {
        individuals += grid.at(s, j);
        incidence[j] += grid.at(s, j) > 0 ? 1U : 0U;
      }
      // The class of a species is the number of the data set's samples that hold it for incidence,
      // and its individuals summed over them for abundance. Counts 2, 0 and 5 make class 2 in the
      // one and class 7 in the other.
      const std::uint64_t cls = kind == Kind::kIncidence ? incidence[j] : individuals;
      // A species absent from the whole data set enters no class, not even class 0.
      if (cls > 0) ++tally.histogram[classOf(cls)];
      if (kind == Kind::kAbundance) tally.individuals.add(individuals);
    }
    // A second pass over the cells, because a sample can be judged only once incidence is complete
    // for every species: whether a species is rare depends on all the members, not on those read
    // so far.
    if (kind == Kind::kIncidence) {
      for (const std::size_t s : members) {
        bool rare = false;
        for (std::size_t j = 0; j < grid.species; ++j) {
          rare = rare || (grid.at(s, j) > 0 && incidence[j] <= kRareClasses);
        }
        tally.rareSamples += rare ? 1 : 0;
      }
    }
  }
  return out;
}

// Converts each value to T and lays the results end to end as raw bytes. memcpy writes the
// object's bytes without treating the buffer as an array of T. The values must be ones that T can
// hold, since a conversion out of range is undefined for integers.
template <class T>
std::vector<std::byte> cellsOf(const std::vector<double>& values) {
  std::vector<std::byte> bytes(values.size() * sizeof(T));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto value = static_cast<T>(values[i]);
    std::memcpy(bytes.data() + i * sizeof(T), &value, sizeof(T));
  }
  return bytes;
}

// Bytes per cell, from which hold() works out its offsets and steps. It must agree with the type
// that typedCells() writes for the same CellType. The default takes the three types of 8 bytes:
// the two 64-bit integers and the double.
std::size_t sizeOf(CellType type) {
  switch (type) {
    case CellType::kBool:
    case CellType::kInt8:
    case CellType::kUInt8:
      return 1;
    case CellType::kInt16:
    case CellType::kUInt16:
      return 2;
    case CellType::kInt32:
    case CellType::kUInt32:
    case CellType::kFloat32:
      return 4;
    default:
      return 8;
  }
}

// Maps the run-time cell type to the C++ type that cellsOf() writes. Booleans are written as
// bytes, like kUInt8. kFloat64 leaves the switch for the return at the end, which also gives the
// function a value on every path.
std::vector<std::byte> typedCells(CellType type, const std::vector<double>& values) {
  switch (type) {
    case CellType::kBool:
    case CellType::kUInt8:
      return cellsOf<std::uint8_t>(values);
    case CellType::kInt8:
      return cellsOf<std::int8_t>(values);
    case CellType::kInt16:
      return cellsOf<std::int16_t>(values);
    case CellType::kInt32:
      return cellsOf<std::int32_t>(values);
    case CellType::kInt64:
      return cellsOf<std::int64_t>(values);
    case CellType::kUInt16:
      return cellsOf<std::uint16_t>(values);
    case CellType::kUInt32:
      return cellsOf<std::uint32_t>(values);
    case CellType::kUInt64:
      return cellsOf<std::uint64_t>(values);
    case CellType::kFloat32:
      return cellsOf<float>(values);
    case CellType::kFloat64:
      break;
  }
  return cellsOf<double>(values);
}

enum class Layout { kDense, kCompressed32, kCompressed64, kCompressedInt64Values };

// A grid held as lines of one layout: its cells, and the lines over them.
struct HeldTable {
  std::vector<std::byte> cells;
  std::vector<DenseLine> dense;
  std::vector<std::int32_t> pointers32, indices32;
  std::vector<std::int64_t> pointers64, indices64, values64;
  std::vector<double> values;
  // Holds views into the vectors above, not copies of them. Moving a HeldTable keeps the views
  // good, as a moved vector hands over its buffer, but in a copy they would still point into the
  // source. The table must therefore outlive a tally that reads its lines.
  CountLines lines;
};

// `grid` as lines: samples as lines or species as lines; `cellValue` gives
// each cell's value (a count, or a value that is no count).
HeldTable hold(const Grid& grid, const std::vector<double>& cellValues, bool linesAreSamples,
               Layout layout, CellType type) {
  HeldTable held;
  const std::size_t lines = linesAreSamples ? grid.samples : grid.species;
  const std::size_t length = linesAreSamples ? grid.species : grid.samples;
  // cellValues is row-major by sample whichever way the lines run, so the two indices change
  // places when the lines are species.
  const auto value = [&](std::size_t line, std::size_t position) {
    return linesAreSamples ? cellValues[line * grid.species + position]
                           : cellValues[position * grid.species + line];
  };
  held.lines.lines = lines;
  held.lines.length = length;
  held.lines.linesAreSamples = linesAreSamples;
  if (layout == Layout::kDense) {
    // Row-major samples by species: samples' lines run along a row,
    // species' lines down a column.
    held.cells = typedCells(type, cellValues);
    const auto size = static_cast<std::ptrdiff_t>(sizeOf(type));
    const auto rowBytes = static_cast<std::ptrdiff_t>(grid.species) * size;
    for (std::size_t line = 0; line < lines; ++line) {
      const std::ptrdiff_t offset = linesAreSamples ? static_cast<std::ptrdiff_t>(line) * rowBytes
                                                    : static_cast<std::ptrdiff_t>(line) * size;
      held.dense.push_back({held.cells.data() + offset, linesAreSamples ? size : rowBytes, type});
    }
    // The view is taken only after the last push_back, since a vector that grows may move its
    // elements and leave an earlier view dangling.
    held.lines.dense = held.dense;
    return held;
  }
  // The pointers begin with 0 and gain one entry per line, so line i owns the entries from
  // pointers[i] up to pointers[i + 1]. Lines with 2 and 1 stored cells give 0, 2, 3, and a line
  // with none repeats the pointer before it.
  held.pointers64.push_back(0);
  for (std::size_t line = 0; line < lines; ++line) {
    for (std::size_t position = 0; position < length; ++position) {
      const double v = value(line, position);
      // Only cells that differ from zero are stored. A NaN compares unequal to 0.0, so it is kept,
      // as are negative values and fractions; the test of invalid cells relies on that.
      if (v == 0.0) continue;
      held.indices64.push_back(static_cast<std::int64_t>(position));
      held.values.push_back(v);
      held.values64.push_back(static_cast<std::int64_t>(v));
    }
    held.pointers64.push_back(static_cast<std::int64_t>(held.indices64.size()));
  }
  // The 32-bit copies are made for every compressed layout, and the layout then only picks which
  // arrays the views show. Pointers and indices are picked together, because a table that mixes
  // the two widths is a fault.
  held.pointers32.assign(held.pointers64.begin(), held.pointers64.end());
  held.indices32.assign(held.indices64.begin(), held.indices64.end());
  CompressedLines compressed;
  if (layout == Layout::kCompressed32) {
    compressed.pointers = std::span<const std::int32_t>(held.pointers32);
    compressed.indices = std::span<const std::int32_t>(held.indices32);
  } else {
    compressed.pointers = std::span<const std::int64_t>(held.pointers64);
    compressed.indices = std::span<const std::int64_t>(held.indices64);
  }
  // This layout shares the 64-bit pointers and indices with kCompressed64 and differs from it only
  // in the type of its values.
  if (layout == Layout::kCompressedInt64Values) {
    compressed.values = std::span<const std::int64_t>(held.values64);
  } else {
    compressed.values = std::span<const double>(held.values);
  }
  held.lines.compressed = compressed;
  return held;
}

// Runs every step, its tasks on threads of their own where there are
// several, in reverse order where asked.
void runAll(TableTally& tally, bool onThreads) {
  // Steps run strictly one after the other: all tasks of a step have ended before the next step
  // begins, so a step may build on what the one before it left.
  for (std::size_t step = 0; step < tally.steps(); ++step) {
    if (!onThreads || tally.tasks() == 1) {
      // Counting down runs the last task first, so a result that hung on the tasks of a step
      // running in ascending order would show. The test comes before the decrement, which lets an
      // unsigned counter stop at 0.
      for (unsigned task = tally.tasks(); task-- > 0;) tally.run(step, task);
      continue;
    }
    std::vector<std::thread> threads;
    for (unsigned task = 0; task < tally.tasks(); ++task) {
      // step and task are captured by value: the loop goes on changing task while the threads
      // already started still read theirs.
      threads.emplace_back([&tally, step, task] { tally.run(step, task); });
    }
    // The join is what ends a step, and it must come before the vector goes, since destroying a
    // thread that is still joinable ends the program.
    for (std::thread& thread : threads) thread.join();
  }
}

// Puts a tally into one line of text, so that a failed comparison shows both tallies whole. Three
// species in class 1 and one in class 2 end the line with "classes 1:3 2:1"; empty classes are
// passed over.
std::string describe(const DataSetTally& tally) {
  // Appended piece by piece: GCC 12 warns of "K " + std::to_string(...)
  // (-Wrestrict) where there is nothing to warn of.
  std::string out = "K ";
  out += std::to_string(tally.samples);
  out += ", n ";
  out += std::to_string(tally.individuals.value());
  out += ", m ";
  out += std::to_string(tally.rareSamples);
  out += ", classes";
  for (std::size_t c = 1; c < tally.histogram.size(); ++c) {
    if (tally.histogram[c] == 0) continue;
    out += ' ';
    out += std::to_string(c);
    out += ':';
    out += std::to_string(tally.histogram[c]);
  }
  return out;
}

// How the samples are put in data sets.
enum class Grouping { kOnePerSample, kContiguous, kScattered, kOneWithSomeLeftOut };

std::vector<std::int64_t> groupingOf(std::mt19937_64& random, Grouping grouping,
                                     std::size_t samples, std::size_t& dataSets) {
  // Returns a data set code for each sample and sets dataSets to the number of sets. Codes run
  // from 0 to dataSets - 1, and -1 marks a sample that belongs to none.
  std::vector<std::int64_t> codes(samples, 0);
  switch (grouping) {
    case Grouping::kOnePerSample:
      dataSets = samples;
      for (std::size_t s = 0; s < samples; ++s) codes[s] = static_cast<std::int64_t>(s);
      break;
    case Grouping::kContiguous: {
      // Groups of 1 to 40 samples, one after the other.
      std::int64_t set = -1;
      std::size_t left = 0;
      for (std::size_t s = 0; s < samples; ++s) {
        // left counts the samples still to come in the current group. Group sizes drawn as 3 and 2
        // give the codes 0 0 0 1 1. The last group may be cut short by the end of the samples.
        if (left == 0) {
          ++set;
          left = 1 + random() % 40;
        }
        codes[s] = set;
        --left;
      }
      dataSets = static_cast<std::size_t>(set + 1);
      break;
    }
    case Grouping::kScattered:
      dataSets = 1 + random() % 5;
      // Each sample draws its set on its own, so neighbours usually differ in set, and with few
      // samples a set may get none at all; its tally must then be empty.
      for (std::int64_t& code : codes) code = static_cast<std::int64_t>(random() % dataSets);
      break;
    case Grouping::kOneWithSomeLeftOut:
      dataSets = 1;
      for (std::int64_t& code : codes) code = random() % 4 == 0 ? -1 : 0;
      break;
  }
  return codes;
}

struct Shape {
  const char* name;
  std::size_t samples;
  std::size_t species;
  Grouping grouping;
};

// Sizes that reach each plan: with samples as lines, many data sets (one per
// sample, or groups) and few; with species as lines, data sets standing
// together (blocks of 4096 samples) and not.
const Shape kShapes[] = {
    {"a data set per sample, many", 300, 17, Grouping::kOnePerSample},
    {"a data set per sample, in several blocks", 9000, 3, Grouping::kOnePerSample},
    {"groups one after the other, in blocks", 9000, 4, Grouping::kContiguous},
    {"groups one after the other, few", 120, 30, Grouping::kContiguous},
    {"groups scattered", 200, 25, Grouping::kScattered},
    {"one data set, samples left out", 150, 40, Grouping::kOneWithSomeLeftOut},
    {"one sample", 1, 5, Grouping::kOnePerSample},
    {"no species", 6, 0, Grouping::kScattered},
};

// Compares describe() of each data set with that of directCount() for every mix of shape, kind,
// line direction, layout and number of workers. The fixed seed makes a failure repeatable, and the
// message names the whole combination.
TEST(TableTallyTest, EveryLayoutAndPlanGivesTheDirectCount) {
  std::mt19937_64 random(2027);
  const CellType types[] = {CellType::kFloat64, CellType::kInt32, CellType::kUInt8,
                            CellType::kFloat32, CellType::kInt64, CellType::kUInt16};
  for (const Shape& shape : kShapes) {
    const Grid grid = randomGrid(random, shape.samples, shape.species);
    const std::vector<double> values(grid.counts.begin(), grid.counts.end());
    std::size_t dataSets = 0;
    const std::vector<std::int64_t> codes =
        groupingOf(random, shape.grouping, shape.samples, dataSets);
    for (const Kind kind : {Kind::kIncidence, Kind::kAbundance}) {
      const std::vector<DataSetTally> expected = directCount(grid, codes, dataSets, kind);
      for (const bool linesAreSamples : {true, false}) {
        for (const Layout layout : {Layout::kDense, Layout::kCompressed32, Layout::kCompressed64,
                                    Layout::kCompressedInt64Values}) {
          // Counts up to 200 fit every one of these types.
          const CellType type = types[random() % std::size(types)];
          // The cell type matters only to dense lines; the compressed layouts carry their values
          // as doubles or 64-bit integers whatever is passed.
          const CellType used = layout == Layout::kDense ? type : CellType::kFloat64;
          const HeldTable held = hold(grid, values, linesAreSamples, layout, used);
          for (const unsigned workers : {1U, 3U, 8U}) {
            TableTally tally(held.lines, codes, dataSets, kind, workers);
            // Asserted before any step runs, since a table with a fault has no steps and the
            // comparisons below would then fail without saying why.
            ASSERT_EQ(tally.fault(), "") << shape.name;
            runAll(tally, workers == 8);
            const std::vector<DataSetTally> got = tally.takeDataSets();
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t set = 0; set < got.size(); ++set) {
              const std::string where =
                  std::string(shape.name) +
                  (kind == Kind::kIncidence ? ", incidence" : ", abundance") +
                  (linesAreSamples ? ", samples as lines" : ", species as lines") + ", layout " +
                  std::to_string(static_cast<int>(layout)) + ", " + std::to_string(workers) +
                  " workers, data set " + std::to_string(set);
              EXPECT_EQ(describe(got[set]), describe(expected[set])) << where;
              // The text shows only value(); this compares the totals themselves, which hold
              // counts exactly.
              EXPECT_TRUE(got[set].individuals == expected[set].individuals) << where;
            }
            EXPECT_FALSE(tally.firstInvalid().has_value()) << shape.name;
          }
        }
      }
    }
  }
}

TEST(TableTallyTest, LargeTablesShareTheirStepsAmongTasks) {
  // 10,000,000 cells of a byte each: two tasks of several steps in every
  // plan.
  std::mt19937_64 random(7);
  const Grid grid = randomGrid(random, 40000, 250);
  const std::vector<double> values(grid.counts.begin(), grid.counts.end());
  for (const Grouping grouping : {Grouping::kContiguous, Grouping::kScattered}) {
    std::size_t dataSets = 0;
    const std::vector<std::int64_t> codes = groupingOf(random, grouping, grid.samples, dataSets);
    for (const Kind kind : {Kind::kIncidence, Kind::kAbundance}) {
      const std::vector<DataSetTally> expected = directCount(grid, codes, dataSets, kind);
      for (const bool linesAreSamples : {true, false}) {
        const HeldTable held =
            hold(grid, values, linesAreSamples, Layout::kDense, CellType::kUInt8);
        TableTally tally(held.lines, codes, dataSets, kind, 2);
        // Without this check, and the next one on the steps, the test could pass with all the work
        // in one task or one step and would then say nothing about sharing.
        EXPECT_EQ(tally.tasks(), 2U);
        EXPECT_GT(tally.steps(), 1U);
        runAll(tally, true);
        const std::vector<DataSetTally> got = tally.takeDataSets();
        for (std::size_t set = 0; set < got.size(); ++set) {
          // Asserts rather than expects: contiguous groups average about 20 samples, so there are
          // near 2000 data sets, and one broken plan would otherwise print a failure for many of
          // them.
          ASSERT_EQ(describe(got[set]), describe(expected[set]))
              << static_cast<int>(grouping) << " " << linesAreSamples << " data set " << set;
        }
      }
    }
  }
}

TEST(TableTallyTest, TheFirstCellThatIsNoCountIsFoundRowByRow) {
  std::mt19937_64 random(11);
  const double bad[] = {-1.0, 0.5, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()};
  for (int round = 0; round < 60; ++round) {
    const Grid grid = randomGrid(random, 1 + random() % 300, 1 + random() % 20);
    std::vector<double> values(grid.counts.begin(), grid.counts.end());
    // One to three cells that are no counts.
    const std::size_t count = 1 + random() % 3;
    // Two draws may hit the same cell, so a table can have fewer bad cells than count, but it has
    // at least one.
    for (std::size_t i = 0; i < count; ++i) values[random() % values.size()] = bad[random() % 4];
    std::size_t dataSets = 0;
    const std::vector<std::int64_t> codes =
        groupingOf(random, static_cast<Grouping>(random() % 4), grid.samples, dataSets);
    const bool samplesAreRows = random() % 2 == 0;
    // The first in the order of the rows as the caller holds the table.
    std::optional<CellPosition> expected;
    const std::size_t rows = samplesAreRows ? grid.samples : grid.species;
    const std::size_t columns = samplesAreRows ? grid.species : grid.samples;
    for (std::size_t row = 0; row < rows && !expected; ++row) {
      for (std::size_t column = 0; column < columns && !expected; ++column) {
        const double v = samplesAreRows ? values[row * grid.species + column]
                                        : values[column * grid.species + row];
        // The negated comparison catches -1 and NaN, the floor catches 0.5, and infinity needs a
        // test of its own because it equals its own floor.
        if (!(v >= 0.0) || v != std::floor(v) || std::isinf(v))
          expected = CellPosition{row, column};
      }
    }
    for (const bool linesAreSamples : {true, false}) {
      for (const Layout layout : {Layout::kDense, Layout::kCompressed64}) {
        HeldTable held = hold(grid, values, linesAreSamples, layout, CellType::kFloat64);
        // The rows of the caller's table are set apart from the direction of the lines. With
        // species as rows, bad cells at sample 0, species 3 and at sample 5, species 1 must give
        // row 1, column 5, even where the lines are samples and sample 0 is read first.
        held.lines.samplesAreRows = samplesAreRows;
        TableTally tally(held.lines, codes, dataSets, Kind::kAbundance,
                         1U + static_cast<unsigned>(round % 4));
        runAll(tally, false);
        const std::optional<CellPosition> found = tally.firstInvalid();
        ASSERT_TRUE(found.has_value()) << round;
        EXPECT_EQ(found->row, expected->row) << round;
        EXPECT_EQ(found->column, expected->column) << round;
      }
    }
  }
}

TEST(TableTallyTest, NegativeIntegersAreNoCountsAndZerosOfAnyKindAreAbsent) {
  // A sample per line: -0.0 is 0, -3 of an int32 (R's NA is INT_MIN) is none.
  const std::int32_t ints[] = {0, 2, -3, 1};
  const double doubles[] = {-0.0, 2.0, 0.0, 1.0};
  const DenseLine intLines[] = {{ints, 4, CellType::kInt32}, {ints + 2, 4, CellType::kInt32}};
  const DenseLine doubleLines[] = {{doubles, 8, CellType::kFloat64},
                                   {doubles + 2, 8, CellType::kFloat64}};
  const std::vector<std::int64_t> codes = {0, 0};
  TableTally intTally(CountLines{2, 2, true, true, intLines, std::nullopt}, codes, 1,
                      Kind::kAbundance, 1);
  runAll(intTally, false);
  ASSERT_TRUE(intTally.firstInvalid().has_value());
  // The -3 is the first cell of the second line, so with samples as rows it stands at row 1,
  // column 0.
  EXPECT_EQ(intTally.firstInvalid()->row, 1U);
  EXPECT_EQ(intTally.firstInvalid()->column, 0U);
  TableTally doubleTally(CountLines{2, 2, true, true, doubleLines, std::nullopt}, codes, 1,
                         Kind::kAbundance, 1);
  runAll(doubleTally, false);
  EXPECT_FALSE(doubleTally.firstInvalid().has_value());
  // The first species is absent (-0.0 and 0), the second of 2 + 1.
  const DataSetTally tally = doubleTally.takeDataSets().front();
  EXPECT_EQ(tally.histogram[3], 1U);
  EXPECT_EQ(tally.histogram[0] + tally.histogram[1] + tally.histogram[2], 0U);
  EXPECT_EQ(tally.individuals.value(), 3.0);
}

TEST(TableTallyTest, TablesThatDoNotFitAreFaults) {
  const std::vector<std::int64_t> pointers = {0, 2, 3};
  const std::vector<std::int64_t> outOfOrder = {1, 0, 1};
  const std::vector<std::int64_t> inOrder = {0, 1, 1};
  const std::vector<std::int32_t> pointers32 = {0, 2, 3};
  const std::vector<double> values = {1, 1, 1};
  const std::vector<std::int64_t> beyond = {0, 3, 1};
  const std::vector<std::int64_t> two = {0, 0};
  struct Case {
    const char* name;
    CompressedLines lines;
    std::vector<std::int64_t> codes;
    std::size_t dataSets;
  };
  const Case cases[] = {
      {"positions out of order", {pointers, outOfOrder, values}, two, 1},
      {"pointers and indices of two types", {pointers32, inOrder, values}, two, 1},
      {"a position beyond the line", {pointers, beyond, values}, two, 1},
      {"a code per sample short", {pointers, inOrder, values}, {0}, 1},
      {"a code out of range", {pointers, inOrder, values}, {0, 1}, 1},
      {"a code below -1", {pointers, inOrder, values}, {0, -2}, 1},
  };
  for (const Case& c : cases) {
    // Two lines (samples) of two species.
    const CountLines table{2, 2, true, true, {}, c.lines};
    TableTally tally(table, c.codes, c.dataSets, Kind::kIncidence, 1);
    EXPECT_NE(tally.fault(), "") << c.name;
    // With no steps, a loop over the steps such as runAll() never reads the faulty table.
    EXPECT_EQ(tally.steps(), 0U) << c.name;
  }
  // The same pointers and values with positions in order and a code per sample give no fault, so
  // each case above fails for the one thing it changes.
  const CountLines fits{2, 2, true, true, {}, CompressedLines{pointers, inOrder, values}};
  TableTally tally(fits, two, 1, Kind::kIncidence, 1);
  EXPECT_EQ(tally.fault(), "");
}

TEST(CountTotalTest, CountsAddExactlyInAnyOrder) {
  // 2^53 + 1 + 1: a sum of doubles from the left loses both ones.
  CountTotal left;
  for (const double count : {9007199254740992.0, 1.0, 1.0}) left.add(count);
  CountTotal right;
  for (const double count : {1.0, 1.0, 9007199254740992.0}) right.add(count);
  EXPECT_TRUE(left == right);
  EXPECT_EQ(left.value(), 9007199254740994.0);
  // Beyond 2^64, and partial totals added.
  CountTotal big;
  // 2^64 is one more than a 64-bit integer can hold, so it goes in as a double, while the 5 goes
  // in as an integer.
  big.add(18446744073709551616.0);
  big.add(std::uint64_t{5});
  CountTotal both;
  both.add(big);
  both.add(big);
  // Twice 2^64 + 5 is 2^65 + 10. Doubles near 2^65 are 8192 apart, so the expected sum rounds to
  // 2^65 itself.
  EXPECT_EQ(both.value(), 36893488147419103232.0 + 10.0);
  // 2^128 and beyond stay there.
  CountTotal most;
  most.add(1e300);
  // Adding to a total that has reached its ceiling must neither wrap round nor move it.
  most.add(std::uint64_t{1});
  EXPECT_EQ(most.value(), 340282366920938463463374607431768211456.0);
}

TEST(TableDataSetTest, AbundanceAndIncidenceAsTheEstimatorsTakeThem) {
  DataSetTally tally;
  tally.histogram[1] = 3;
  tally.histogram[2] = 1;
  tally.histogram[classOf(80)] = 2;
  tally.samples = 6;
  tally.individuals.add(std::uint64_t{200});
  tally.rareSamples = 4;
  const TableDataSet abundance = tableDataSet(tally, Kind::kAbundance, CoefficientForm::kFinite);
  // S is the species of all classes: 3 + 1 + 2 = 6, the two in the class of 80 included.
  EXPECT_EQ(abundance.frequencies.S, 6.0);
  EXPECT_EQ(abundance.frequencies.t, 50);
  EXPECT_FALSE(abundance.samples.has_value());
  // Abundance data gets the limit form even though the finite one was asked for; incidence below
  // keeps the form it is given.
  EXPECT_EQ(abundance.form, CoefficientForm::kLimit);
  EXPECT_EQ(abundance.richness.kind, Kind::kAbundance);
  EXPECT_EQ(abundance.richness.individuals, 200.0);
  EXPECT_TRUE(abundance.richness.beyondAbundant);
  const TableDataSet incidence = tableDataSet(tally, Kind::kIncidence, CoefficientForm::kFinite);
  EXPECT_EQ(incidence.frequencies.t, 5);  // K - 1
  EXPECT_EQ(incidence.samples, 6u);
  EXPECT_EQ(incidence.form, CoefficientForm::kFinite);
  EXPECT_EQ(incidence.richness.kind, Kind::kIncidence);
  EXPECT_EQ(incidence.richness.samples, 6u);
  EXPECT_EQ(incidence.richness.rareSamples, 4u);
  EXPECT_FALSE(incidence.richness.individuals.has_value());
  EXPECT_TRUE(incidence.richness.beyondAbundant);
  // In the limit form t reaches K = 6 itself, one more than the finite form's 5.
  EXPECT_EQ(tableDataSet(tally, Kind::kIncidence, CoefficientForm::kLimit).frequencies.t, 6);
}

TEST(TallyRowsTest, ACountTableGivesNAndMOfItsRows) {
  std::mt19937_64 random(5);
  for (int round = 0; round < 30; ++round) {
    const Grid grid = randomGrid(random, 1 + random() % 40, 1 + random() % 30);
    const std::vector<double> values(grid.counts.begin(), grid.counts.end());
    // A random subset of the rows, in a random order.
    std::vector<std::size_t> rows;
    std::vector<std::int64_t> codes(grid.samples, -1);
    for (std::size_t s = 0; s < grid.samples; ++s) {
      if (random() % 3 != 0) {
        rows.push_back(s);
        codes[s] = 0;
      }
    }
    // The codes were set before the shuffle and do not depend on the order of rows, so the
    // expected tally stays the same and tallyRows() must not depend on that order either.
    std::shuffle(rows.begin(), rows.end(), random);
    for (const Kind kind : {Kind::kIncidence, Kind::kAbundance}) {
      const DataSetTally expected = directCount(grid, codes, 1, kind).front();
      // The last two fields are the steps, in cells, from one sample to the next and from one
      // species to the next. For 3 samples of 4 species, sample 2's species 1 is at 2 * 4 + 1 = 9
      // here and at 1 * 3 + 2 = 5 in the table by columns.
      const CountTable byRows{values.data(), grid.samples, grid.species,
                              static_cast<std::ptrdiff_t>(grid.species), 1};
      EXPECT_EQ(describe(tallyRows(byRows, rows, kind)), describe(expected)) << round;
      // The same table laid out by columns.
      std::vector<double> transposed(values.size());
      for (std::size_t s = 0; s < grid.samples; ++s) {
        for (std::size_t j = 0; j < grid.species; ++j) {
          transposed[j * grid.samples + s] = values[s * grid.species + j];
        }
      }
      const CountTable byColumns{transposed.data(), grid.samples, grid.species, 1,
                                 static_cast<std::ptrdiff_t>(grid.samples)};
      EXPECT_EQ(describe(tallyRows(byColumns, rows, kind)), describe(expected)) << round;
    }
  }
}

}  // namespace
}  // namespace jkspecies
