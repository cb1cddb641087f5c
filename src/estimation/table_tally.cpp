// The table rules over lines of counts in memory: each data set's species by
// class, its n and m, and the first cell that is no count. One of four plans
// reads the lines in the order they lie, as the layout and the data sets
// allow (see Plan); every plan gives the same tallies.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

#include "estimation/count_cells.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {

namespace {

// A class count that no longer changes the class.
constexpr unsigned kBeyond = static_cast<unsigned>(kBeyondClasses);
// Cells a task reads in one step: some milliseconds of work.
constexpr std::size_t kStepCells = std::size_t{1} << 22;
// Cells worth a task of their own.
constexpr std::size_t kCellsPerTask = std::size_t{1} << 20;
// The partial tallies of all tasks together stay below this.
constexpr std::size_t kPartialBudget = std::size_t{64} << 20;
// Data sets enough for each task to take whole ones, where the lines are
// samples (with fewer, each task takes a range of the species).
constexpr std::size_t kManyDataSets = 128;
// The samples of a block, where the data sets' samples stand together.
constexpr std::size_t kBlockSamples = 4096;
// Samples, species and data sets are held as 32-bit indices.
constexpr std::size_t kMostIndex = std::numeric_limits<std::uint32_t>::max();

// A cell's place in the table as its caller holds it: (row, column).
using Key = std::pair<std::size_t, std::size_t>;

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

template <class T>
void addIndividuals(CountTotal& total, T value) {
  if constexpr (std::is_floating_point_v<T>) {
    total.add(static_cast<double>(value));
  } else {
    total.add(static_cast<std::uint64_t>(value));
  }
}

// The tally of a table, whatever its cells.
class Tallier {
 public:
  virtual ~Tallier() = default;
  virtual std::size_t steps() const = 0;
  virtual unsigned tasks() const = 0;
  virtual void run(std::size_t step, unsigned task) = 0;
  virtual std::optional<CellPosition> firstInvalid() const = 0;
  virtual std::vector<DataSetTally> takeDataSets() = 0;
};

// Where the data sets' samples stand together, one data set after the other
// (a data set per site, or groups in order, the samples of none anywhere),
// the first sample of each block of about kBlockSamples, cut between data
// sets, and the end; none otherwise, or for one block.
std::vector<std::size_t> sampleBlocks(std::span<const std::int64_t> dataSetOf) {
  std::vector<std::size_t> starts{0};
  std::int64_t last = -1;
  for (std::size_t sample = 0; sample < dataSetOf.size(); ++sample) {
    const std::int64_t set = dataSetOf[sample];
    if (set < 0) continue;
    if (set < last) return {};
    if (set != last && sample - starts.back() >= kBlockSamples) starts.push_back(sample);
    last = set;
  }
  starts.push_back(dataSetOf.size());
  return starts.size() > 2 ? starts : std::vector<std::size_t>{};
}

// Cuts units 0 .. count - 1 of the given costs into steps of about `budget`:
// the first unit of each, and the end.
template <class Cost>
std::vector<std::size_t> cutSteps(std::size_t count, std::size_t budget, const Cost& cost) {
  std::vector<std::size_t> starts{0};
  std::size_t held = 0;
  for (std::size_t unit = 0; unit < count; ++unit) {
    held += cost(unit);
    if (held >= budget && unit + 1 < count) {
      starts.push_back(unit + 1);
      held = 0;
    }
  }
  if (count > 0) starts.push_back(count);
  return starts;
}

template <class Cells>
class LineTallier final : public Tallier {
 public:
  LineTallier(Cells cells, const CountLines& table, std::span<const std::int64_t> dataSetOf,
              std::size_t dataSets, RichnessData::Kind kind, unsigned workers)
      : cells_(cells),
        samples_(dataSetOf.size()),
        species_(table.linesAreSamples ? table.length : table.lines),
        sets_(dataSets),
        dataSetOf_(dataSetOf),
        incidence_(kind == RichnessData::Kind::kIncidence),
        samplesAreRows_(table.samplesAreRows),
        tallies_(dataSets) {
    if (incidence_) rare_.assign(samples_, 0);
    std::size_t cells_total = 0;
    for (std::size_t line = 0; line < table.lines; ++line) cells_total += cells_.cost(line);
    unsigned tasks = static_cast<unsigned>(
        std::clamp<std::size_t>(cells_total / kCellsPerTask, 1, std::max<unsigned>(workers, 1)));
    if (table.linesAreSamples) {
      plan_ = sets_ >= kManyDataSets ? Plan::kSamplesBySets : Plan::kSamplesBySpecies;
      sortSamples();
      if (plan_ == Plan::kSamplesBySets) {
        // A data set's cost is that of its samples' lines; the samples of
        // none are one more unit, checked only.
        std::vector<std::size_t> costs(sets_ + 1, 0);
        for (std::size_t set = 0; set <= sets_; ++set) {
          for (std::size_t at = starts_[set]; at < starts_[set + 1]; ++at) {
            costs[set] += cells_.cost(bySet_[at]);
          }
        }
        steps_ =
            cutSteps(sets_ + 1, kStepCells * tasks, [&](std::size_t set) { return costs[set]; });
      } else {
        tasks = std::min(tasks, partialTasks(std::max<std::size_t>(species_, 1)));
        steps_ = cutSteps(samples_, kStepCells * tasks,
                          [&](std::size_t at) { return cells_.cost(bySet_[at]); });
      }
    } else {
      blocks_ = sampleBlocks(dataSetOf_);
      plan_ = blocks_.empty() ? Plan::kSpeciesBySpecies : Plan::kSpeciesByBlocks;
      if (plan_ == Plan::kSpeciesByBlocks) {
        const std::size_t count = blocks_.size() - 1;
        steps_ = cutSteps(count, kStepCells * tasks, [&](std::size_t block) {
          const std::size_t width = blocks_[block + 1] - blocks_[block];
          return cells_total / std::max<std::size_t>(samples_, 1) * width + species_;
        });
      } else {
        tasks = std::min(tasks, partialTasks(species_));
        steps_ = cutSteps(species_, kStepCells * tasks,
                          [&](std::size_t line) { return cells_.cost(line); });
      }
    }
    tasks_.resize(tasks);
    const bool bySpecies = plan_ == Plan::kSamplesBySets || plan_ == Plan::kSamplesBySpecies;
    const bool partial = plan_ == Plan::kSamplesBySpecies || plan_ == Plan::kSpeciesBySpecies;
    for (Task& task : tasks_) {
      task.classes.assign(bySpecies ? species_ : sets_, 0);
      if (bySpecies && incidence_) task.slotOf.assign(species_, 0);
      if (partial) {
        task.histograms.assign(sets_, ClassHistogram{});
        if (!incidence_) task.individuals.assign(sets_, CountTotal{});
      }
    }
  }

  std::size_t steps() const override { return steps_.empty() ? 0 : steps_.size() - 1; }
  unsigned tasks() const override { return static_cast<unsigned>(tasks_.size()); }

  void run(std::size_t step, unsigned task) override {
    const std::size_t first = steps_[step];
    const std::size_t end = steps_[step + 1];
    Task& state = tasks_[task];
    switch (plan_) {
      case Plan::kSamplesBySets:
        for (std::size_t set = first + task; set < end; set += tasks_.size()) {
          tallySet(state, set);
        }
        return;
      case Plan::kSamplesBySpecies:
        tallySamples(state, first, end, task);
        return;
      case Plan::kSpeciesByBlocks:
        for (std::size_t block = first + task; block < end; block += tasks_.size()) {
          tallySpecies(state, 0, species_, blocks_[block], blocks_[block + 1], false);
        }
        return;
      case Plan::kSpeciesBySpecies: {
        const std::size_t from = first + (end - first) * task / tasks_.size();
        const std::size_t to = first + (end - first) * (task + 1) / tasks_.size();
        tallySpecies(state, from, to, 0, samples_, true);
        return;
      }
    }
  }

  std::optional<CellPosition> firstInvalid() const override {
    std::optional<Key> first;
    for (const Task& task : tasks_) {
      if (task.invalid && (!first || *task.invalid < *first)) first = task.invalid;
    }
    if (!first) return std::nullopt;
    return CellPosition{first->first, first->second};
  }

  std::vector<DataSetTally> takeDataSets() override {
    // Moved out, not copied: the tallies of a few million data sets take
    // gigabytes.
    if (taken_) return {};
    taken_ = true;
    std::vector<DataSetTally> out = std::move(tallies_);
    for (const Task& task : tasks_) {
      for (std::size_t set = 0; set < task.histograms.size(); ++set) {
        for (std::size_t c = 0; c < kBeyondClasses + 1; ++c) {
          out[set].histogram[c] += task.histograms[set][c];
        }
      }
      for (std::size_t set = 0; set < task.individuals.size(); ++set) {
        out[set].individuals.add(task.individuals[set]);
      }
    }
    for (std::size_t sample = 0; sample < samples_; ++sample) {
      const std::int64_t set = dataSetOf_[sample];
      if (set < 0) continue;
      DataSetTally& tally = out[static_cast<std::size_t>(set)];
      ++tally.samples;
      if (incidence_) tally.rareSamples += rare_[sample];
    }
    return out;
  }

 private:
  // How the lines are shared among the tasks:
  // - lines that are samples of many data sets: each task takes whole data
  //   sets, their samples one after the other, and tallies their species'
  //   classes as the samples come, into the data set's own tally;
  // - lines that are samples of few data sets: each task takes a range of
  //   the species, of every sample in order, into tallies of its own;
  // - lines that are species, the data sets' samples standing together:
  //   each task takes blocks of samples across every species, the blocks
  //   holding whole data sets, into their tallies;
  // - lines that are species otherwise: each task takes a range of the
  //   species, of every sample, into tallies of its own.
  enum class Plan : std::uint8_t {
    kSamplesBySets,
    kSamplesBySpecies,
    kSpeciesByBlocks,
    kSpeciesBySpecies
  };

  // What each task keeps from step to step.
  struct Task {
    // The class so far of each species (lines that are samples), or of the
    // current species in each data set (lines that are species).
    std::vector<std::uint8_t> classes;
    std::vector<std::uint32_t> touched;  // those whose class is not 0
    // Incidence, lines that are samples: the first kRareClasses samples of
    // each touched species, which are the samples it makes rare where it
    // stays a rare species.
    std::vector<std::uint32_t> slotOf;
    std::vector<std::array<std::uint32_t, kRareClasses>> slots;
    // The task's own tallies of the data sets, where tasks share them.
    std::vector<ClassHistogram> histograms;
    std::vector<CountTotal> individuals;
    std::optional<Key> invalid;
  };

  // Tasks whose partial tallies of every data set stay within the budget.
  unsigned partialTasks(std::size_t most) const {
    const std::size_t each =
        std::max<std::size_t>(sets_, 1) * (sizeof(ClassHistogram) + sizeof(CountTotal));
    const std::size_t room = std::max<std::size_t>(kPartialBudget / each, 1);
    return static_cast<unsigned>(std::min({room, most, std::size_t{kMostIndex}}));
  }

  // The samples in order of data set, those of none last, and where each
  // data set's begin.
  void sortSamples() {
    starts_.assign(sets_ + 2, 0);
    for (std::size_t sample = 0; sample < samples_; ++sample) ++starts_[slot(sample) + 1];
    for (std::size_t i = 1; i < starts_.size(); ++i) starts_[i] += starts_[i - 1];
    bySet_.resize(samples_);
    std::vector<std::size_t> next(starts_.begin(), starts_.end() - 1);
    for (std::size_t sample = 0; sample < samples_; ++sample) {
      bySet_[next[slot(sample)]++] = sample;
    }
  }
  // A sample's data set, those of none as data set sets_.
  std::size_t slot(std::size_t sample) const {
    const std::int64_t set = dataSetOf_[sample];
    return set < 0 ? sets_ : static_cast<std::size_t>(set);
  }

  void noteInvalid(Task& task, std::size_t sample, std::size_t species) const {
    const Key key = samplesAreRows_ ? Key{sample, species} : Key{species, sample};
    if (!task.invalid || key < *task.invalid) task.invalid = key;
  }

  void markRare(std::size_t sample) {
    // Tasks that share a data set may mark one sample at once.
    std::atomic_ref<std::uint8_t>(rare_[sample]).store(1, std::memory_order_relaxed);
  }

  // The count `value` of species j in `sample`, into the species' class.
  template <class T>
  void addToSpecies(Task& task, std::size_t j, std::size_t sample, T value,
                    CountTotal& individuals) {
    std::uint8_t& cls = task.classes[j];
    if (cls == 0) {
      task.touched.push_back(static_cast<std::uint32_t>(j));
      if (incidence_) {
        task.slotOf[j] = static_cast<std::uint32_t>(task.slots.size());
        task.slots.emplace_back();
      }
    }
    if (incidence_) {
      if (cls < kRareClasses) task.slots[task.slotOf[j]][cls] = static_cast<std::uint32_t>(sample);
      cls = static_cast<std::uint8_t>(std::min(cls + 1U, kBeyond));
    } else {
      addIndividuals(individuals, value);
      cls = static_cast<std::uint8_t>(std::min(cls + individualsOf(value), kBeyond));
    }
  }

  // The data set's samples have all been read: its species' classes go into
  // `histogram`, and the samples of its rare species are marked.
  void closeSpecies(Task& task, ClassHistogram& histogram) {
    for (const std::uint32_t j : task.touched) {
      const unsigned cls = task.classes[j];
      ++histogram[classOf(cls)];
      if (incidence_ && cls <= unsigned{kRareClasses}) {
        for (unsigned k = 0; k < cls; ++k) markRare(task.slots[task.slotOf[j]][k]);
      }
      task.classes[j] = 0;
    }
    task.touched.clear();
    task.slots.clear();
  }

  // Lines that are samples: data set `set` (sets_: the samples of none).
  void tallySet(Task& task, std::size_t set) {
    const bool counted = set < sets_;
    CountTotal unused;
    CountTotal& individuals = counted ? tallies_[set].individuals : unused;
    for (std::size_t at = starts_[set]; at < starts_[set + 1]; ++at) {
      const std::size_t sample = bySet_[at];
      cells_.visit(sample, 0, species_, [&](std::size_t j, auto value) {
        if (!isCount(value)) {
          noteInvalid(task, sample, j);
        } else if (counted) {
          addToSpecies(task, j, sample, value, individuals);
        }
      });
    }
    if (counted) closeSpecies(task, tallies_[set].histogram);
  }

  // Lines that are samples: the task's range of the species in the samples
  // at positions first .. end - 1 of bySet_.
  void tallySamples(Task& task, std::size_t first, std::size_t end, unsigned index) {
    const std::size_t from = species_ * index / tasks_.size();
    const std::size_t to = species_ * (index + 1) / tasks_.size();
    for (std::size_t at = first; at < end; ++at) {
      const std::size_t sample = bySet_[at];
      const std::size_t set = slot(sample);
      const bool counted = set < sets_;
      CountTotal unused;
      CountTotal& individuals = counted && !incidence_ ? task.individuals[set] : unused;
      cells_.visit(sample, from, to, [&](std::size_t j, auto value) {
        if (!isCount(value)) {
          noteInvalid(task, sample, j);
        } else if (counted) {
          addToSpecies(task, j, sample, value, individuals);
        }
      });
      // The data set's last sample: its species' classes are final.
      if (counted && at + 1 == starts_[set + 1]) closeSpecies(task, task.histograms[set]);
    }
  }

  // Lines that are species: species from .. to - 1 in the samples from
  // `firstSample` to `endSample` - 1, which hold whole data sets, into their
  // tallies or (`partial`) the task's own.
  void tallySpecies(Task& task, std::size_t from, std::size_t to, std::size_t firstSample,
                    std::size_t endSample, bool partial) {
    for (std::size_t j = from; j < to; ++j) {
      cells_.visit(j, firstSample, endSample, [&](std::size_t sample, auto value) {
        if (!isCount(value)) {
          noteInvalid(task, sample, j);
          return;
        }
        const std::int64_t code = dataSetOf_[sample];
        if (code < 0) return;
        const auto set = static_cast<std::size_t>(code);
        std::uint8_t& cls = task.classes[set];
        if (cls == 0) task.touched.push_back(static_cast<std::uint32_t>(set));
        if (incidence_) {
          cls = static_cast<std::uint8_t>(std::min(cls + 1U, kBeyond));
        } else {
          addIndividuals(partial ? task.individuals[set] : tallies_[set].individuals, value);
          cls = static_cast<std::uint8_t>(std::min(cls + individualsOf(value), kBeyond));
        }
      });
      bool anyRare = false;
      for (const std::uint32_t set : task.touched) {
        const unsigned cls = task.classes[set];
        ++(partial ? task.histograms[set] : tallies_[set].histogram)[classOf(cls)];
        anyRare = anyRare || (incidence_ && cls <= unsigned{kRareClasses});
      }
      if (anyRare) {
        // The samples the species is present in, where it is rare in their
        // data set: the line again, from the cache.
        cells_.visit(j, firstSample, endSample, [&](std::size_t sample, auto value) {
          const std::int64_t code = dataSetOf_[sample];
          if (code < 0 || !isCount(value)) return;
          if (task.classes[static_cast<std::size_t>(code)] <= kRareClasses) markRare(sample);
        });
      }
      for (const std::uint32_t set : task.touched) task.classes[set] = 0;
      task.touched.clear();
    }
  }

  Cells cells_;
  std::size_t samples_;
  std::size_t species_;
  std::size_t sets_;
  std::span<const std::int64_t> dataSetOf_;
  bool incidence_;
  bool samplesAreRows_;
  Plan plan_ = Plan::kSamplesBySets;
  std::vector<DataSetTally> tallies_;  // n and the histograms where tasks own data sets
  bool taken_ = false;                 // by takeDataSets
  std::vector<std::uint8_t> rare_;     // incidence: by sample, whether it holds a rare species
  std::vector<Task> tasks_;
  // Lines that are samples: the samples in order of data set, those of none
  // last, and where each data set's begin (sets_ + 2 of them).
  std::vector<std::size_t> bySet_;
  std::vector<std::size_t> starts_;
  // The first unit of each step (a data set, a position in bySet_, a block
  // or a species), and the end.
  std::vector<std::size_t> steps_;
  std::vector<std::size_t> blocks_;  // kSpeciesByBlocks: the first sample of each, and the end
};

// The reason compressed lines cannot be read, or none.
template <class Index>
std::string_view compressedFault(std::span<const Index> pointers, std::span<const Index> indices,
                                 std::size_t values, const CountLines& table) {
  if (pointers.size() != table.lines + 1 || indices.size() != values || pointers[0] != 0 ||
      static_cast<std::size_t>(pointers[table.lines]) != indices.size()) {
    return "compressed lines whose pointers do not fit their cells";
  }
  for (std::size_t line = 0; line < table.lines; ++line) {
    const Index first = pointers[line];
    const Index end = pointers[line + 1];
    if (end < first) return "compressed lines whose pointers do not fit their cells";
    for (Index at = first; at < end; ++at) {
      const Index position = indices[static_cast<std::size_t>(at)];
      if (position < 0 || static_cast<std::size_t>(position) >= table.length ||
          (at > first && position <= indices[static_cast<std::size_t>(at - 1)])) {
        return "compressed lines whose positions are not in increasing order within the line";
      }
    }
  }
  return {};
}

// An empty tally, of a table that cannot be read.
class NoTally final : public Tallier {
 public:
  std::size_t steps() const override { return 0; }
  unsigned tasks() const override { return 1; }
  void run(std::size_t, unsigned) override {}
  std::optional<CellPosition> firstInvalid() const override { return std::nullopt; }
  std::vector<DataSetTally> takeDataSets() override { return {}; }
};

}  // namespace

struct TableTally::State {
  std::string_view fault;
  std::unique_ptr<Tallier> tallier;
};

namespace {

std::string_view tableFault(const CountLines& table, std::span<const std::int64_t> dataSetOf,
                            std::size_t dataSets) {
  const std::size_t samples = table.linesAreSamples ? table.lines : table.length;
  const std::size_t species = table.linesAreSamples ? table.length : table.lines;
  if (samples > kMostIndex || species > kMostIndex || dataSets > kMostIndex) {
    return "a table of more than 4294967295 samples, species or data sets";
  }
  if (dataSetOf.size() != samples) return "not one data set code per sample of the table";
  for (const std::int64_t set : dataSetOf) {
    if (set < -1 || set >= static_cast<std::int64_t>(dataSets))
      return "a data set code out of range";
  }
  if (table.dense.empty() != table.compressed.has_value() && table.lines > 0) {
    return "a table of lines both dense and compressed, or neither";
  }
  if (!table.compressed) {
    if (table.dense.size() != table.lines)
      return "a dense table of more or fewer lines than it has";
    return {};
  }
  const CompressedLines& lines = *table.compressed;
  if (lines.pointers.index() != lines.indices.index()) {
    return "compressed lines whose pointers and indices differ in type";
  }
  const std::size_t values = std::visit([](const auto& span) { return span.size(); }, lines.values);
  return std::visit(
      [&](const auto& pointers) {
        using Span = std::remove_cvref_t<decltype(pointers)>;
        return compressedFault(pointers, std::get<Span>(lines.indices), values, table);
      },
      lines.pointers);
}

std::unique_ptr<Tallier> tallierOf(const CountLines& table, std::span<const std::int64_t> dataSetOf,
                                   std::size_t dataSets, RichnessData::Kind kind,
                                   unsigned workers) {
  return count_cells::withCells(table, [&](const auto& cells) -> std::unique_ptr<Tallier> {
    using Cells = std::remove_cvref_t<decltype(cells)>;
    return std::make_unique<LineTallier<Cells>>(cells, table, dataSetOf, dataSets, kind, workers);
  });
}

}  // namespace

TableTally::TableTally(const CountLines& table, std::span<const std::int64_t> dataSetOf,
                       std::size_t dataSets, RichnessData::Kind kind, unsigned workers)
    : state_(std::make_unique<State>()) {
  state_->fault = tableFault(table, dataSetOf, dataSets);
  state_->tallier = state_->fault.empty() ? tallierOf(table, dataSetOf, dataSets, kind, workers)
                                          : std::make_unique<NoTally>();
}

TableTally::TableTally(TableTally&&) noexcept = default;
TableTally& TableTally::operator=(TableTally&&) noexcept = default;
TableTally::~TableTally() = default;

std::string_view TableTally::fault() const { return state_->fault; }
std::size_t TableTally::steps() const { return state_->tallier->steps(); }
unsigned TableTally::tasks() const { return state_->tallier->tasks(); }
void TableTally::run(std::size_t step, unsigned task) { state_->tallier->run(step, task); }
std::optional<CellPosition> TableTally::firstInvalid() const {
  return state_->tallier->firstInvalid();
}
std::vector<DataSetTally> TableTally::takeDataSets() { return state_->tallier->takeDataSets(); }

}  // namespace jkspecies
