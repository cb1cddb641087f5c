#include "jkspecies/table_advice.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "estimation/count_cells.h"
#include "jkspecies/table_checks.h"

namespace jkspecies {

namespace {

// The most columns named of each kind; a table of more is likely no table of
// species, and the warning stays readable.
constexpr std::size_t kMostNamed = 5;

// A cell as the count the checks hold: anything that is no count as 0, and
// every count past the checks' cap held as one past it.
template <class T>
std::uint64_t countOf(T value) {
  constexpr std::uint64_t kPastCap = 65536;
  if constexpr (std::is_floating_point_v<T>) {
    if (!(value > T{0})) return 0;  // NaN too
    if (value >= static_cast<T>(kPastCap)) return kPastCap;
    return value == std::floor(value) ? static_cast<std::uint64_t>(value) : 0;
  } else if constexpr (std::is_signed_v<T>) {
    return value > 0 ? std::min(static_cast<std::uint64_t>(value), kPastCap) : 0;
  } else {
    return std::min(static_cast<std::uint64_t>(value), kPastCap);
  }
}

std::string quoted(std::string_view name) {
  std::string out = "\"";
  out += name;
  out += '"';
  return out;
}

}  // namespace

CountChecks checkCounts(const CountLines& table, bool incidence) {
  CountChecks out;
  out.samples = table.linesAreSamples ? table.lines : table.length;
  out.species = table.linesAreSamples ? table.length : table.lines;
  out.incidence = incidence;
  out.samplesAreRows = table.samplesAreRows;
  if (out.samples == 0 || out.species == 0) return out;
  out.watched = static_cast<std::size_t>(std::min<std::uint64_t>(
      out.samples, std::max<std::uint64_t>(1, CountChecks::kWatchedCells / out.species)));
  const bool whole = out.watched == out.samples;
  // A constant takes five samples and a sum row all of them; counts among
  // presences take five too, as a species absent from fewer looks like one
  // of presences.
  if (out.watched < 5 && !(whole && out.watched >= 3)) return out;

  // The first samples' counts, sample by sample as the checks take them:
  // lines of species laid out so first.
  const std::size_t species = out.species;
  ColumnChecks checks(species);
  count_cells::withCells(table, [&](const auto& lines) {
    if (table.linesAreSamples) {
      for (std::size_t sample = 0; sample < out.watched; ++sample) {
        lines.visit(sample, 0, species,
                    [&](std::size_t j, auto value) { checks.addCell(j, countOf(value)); });
        checks.endRow();
      }
      return;
    }
    std::vector<std::uint64_t> cells(out.watched * species, 0);
    for (std::size_t j = 0; j < species; ++j) {
      lines.visit(j, 0, out.watched, [&](std::size_t sample, auto value) {
        cells[sample * species + j] = countOf(value);
      });
    }
    for (std::size_t sample = 0; sample < out.watched; ++sample) {
      checks.addRow(std::span<const std::uint64_t>(cells).subspan(sample * species, species));
    }
  });
  out.constant = checks.constantColumns();
  if (incidence) out.aboveOne = checks.columnsAboveOne();
  out.lastIsSum = whole && checks.lastRowIsSum();
  return out;
}

std::string tableAdvice(const CountChecks& counts, const TableNaming& naming) {
  const bool rows = counts.samplesAreRows;
  const std::string_view speciesLine = rows ? "column" : "row";
  const std::string_view sampleLine = rows ? "row" : "column";
  const auto named = [&](std::size_t j) {
    std::string out(speciesLine);
    out += ' ';
    if (j < naming.species.size() && !naming.species[j].empty()) {
      out += quoted(naming.species[j]);
    } else {
      out += std::to_string(naming.firstNumber +
                            (j < naming.speciesAt.size() ? naming.speciesAt[j] : j));
    }
    return out;
  };
  const std::string dropIt =
      std::string(": if it is not a species, drop it from ") + std::string(naming.table) + '\n';
  std::string out;
  for (std::size_t j = 0; j < naming.species.size() && j < counts.species; ++j) {
    if (!isMetadataName(naming.species[j])) continue;
    out += named(j);
    out += " is named as metadata, not as a species: if it is not one, drop it from ";
    out += naming.table;
    out += '\n';
  }
  const std::string inEach = counts.watched == counts.samples
                                 ? "in every " + std::string(sampleLine)
                                 : "in each of the first " + std::to_string(counts.watched) + ' ' +
                                       std::string(sampleLine) + 's';
  // Each column named up to kMostNamed, the rest counted in one text.
  const auto each = [&](const std::vector<std::size_t>& found, const std::string& what) {
    for (std::size_t at = 0; at < found.size() && at < kMostNamed; ++at) {
      out += named(found[at]) + " holds " + what + dropIt;
    }
    if (found.size() > kMostNamed) {
      out += std::to_string(found.size() - kMostNamed) + " more " + std::string(speciesLine) +
             "s hold " + what + '\n';
    }
  };
  each(counts.constant, "the same count above 1 " + inEach);
  each(counts.aboveOne, "counts above 1 where the other species " + std::string(speciesLine) +
                            "s hold 0 and 1 alone");
  const std::string deleteIt =
      ": delete " + std::string(naming.lastSample) + ", which is no sample or site\n";
  if (naming.lastSampleName && isTotalName(*naming.lastSampleName)) {
    out += "the last " + std::string(sampleLine) + " is named as a total" + deleteIt;
  } else if (counts.lastIsSum) {
    out += "the last " + std::string(sampleLine) + " is the sum of the " + std::string(sampleLine) +
           "s " + (rows ? "above" : "before") + " it" + deleteIt;
  }
  if (counts.incidence && !naming.otherWay.empty() && counts.samples > counts.species) {
    const bool alike = namesLookLikeSamples(naming.species);
    if (likelySpeciesAsSamples(counts.samples, counts.species, alike, naming.grouped)) {
      out += std::string(naming.table) + " has " + std::to_string(counts.samples) + " samples (" +
             std::string(sampleLine) + "s) and only " + std::to_string(counts.species) +
             " species (" + std::string(speciesLine) + "s)" +
             (alike ? ", whose names look like samples' names" : "") + ": if its " +
             std::string(sampleLine) + "s are species, give " + std::string(naming.otherWay) + '\n';
    }
  }
  return out;
}

}  // namespace jkspecies
