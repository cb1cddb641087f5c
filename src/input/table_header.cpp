#include "input/table_header.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <unordered_map>
#include <vector>

#include "console_io/fatal_diagnostic.h"

namespace jkspecies {

namespace {

// How many names a hint or warning lists before "and N more".
constexpr std::size_t kListedNames = 10;

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The most edits by which a name that is not there is near a column's.
constexpr std::size_t kMostEdits = 2;

char lowered(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The edits (a byte inserted, deleted, replaced, or two beside each other
// swapped), case aside, that make `a` of `b`; `bound` or more where that is
// as many as `bound` or more.
std::size_t editsBetween(std::string_view a, std::string_view b, std::size_t bound) {
  const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (gap >= bound) return bound;
  // Three rows of the table of distances between prefixes.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    std::size_t least = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = lowered(a[i - 1]) == lowered(b[j - 1]);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && lowered(a[i - 1]) == lowered(b[j - 2]) &&
          lowered(a[i - 2]) == lowered(b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
      least = std::min(least, row[j]);
    }
    if (least >= bound) return bound;
    std::swap(before, last);
    std::swap(last, row);
  }
  return std::min(last[b.size()], bound);
}

std::string listOfNames(const HeaderNames& names) {
  std::string list;
  const std::size_t shown = std::min(names.size(), kListedNames);
  for (std::size_t column = 0; column < shown; ++column) {
    if (column > 0) list += ", ";
    list += quoteForDiagnostic(names[column]);
  }
  if (names.size() > shown) list += " and " + std::to_string(names.size() - shown) + " more";
  return list;
}

}  // namespace

std::string optionWith(std::string_view option, std::string_view name) {
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("_.-+:@%/").find(c) != std::string_view::npos;
  });
  if (plain) return std::string(option) + "=" + std::string(name);
  const bool printable = std::all_of(name.begin(), name.end(),
                                     [](char c) { return c >= 0x20 && c < 0x7F && c != '\''; });
  if (printable) return std::string(option) + "='" + std::string(name) + "'";
  return std::string(option) + "=" + quoteForDiagnostic(name, name.size());
}

namespace {

[[noreturn]] void failNoColumn(const Header& header, std::string_view option, std::string_view name,
                               const Notices& notices) {
  std::string hint = std::string(option) + " names no column of the header, whose columns are " +
                     listOfNames(header.names);
  std::size_t alike = kNoColumn;
  for (std::size_t column = 0; column < header.names.size() && alike == kNoColumn; ++column) {
    if (equalIgnoringCase(header.names[column], name)) alike = column;
  }
  std::size_t edits = 0;
  if (alike == kNoColumn) {
    edits = kMostEdits + 1;
    for (std::size_t column = 0; column < header.names.size(); ++column) {
      const std::size_t distance = editsBetween(header.names[column], name, edits);
      if (distance < edits) {
        edits = distance;
        alike = column;
      }
    }
    // As many edits as the name has letters make any other name.
    if (alike != kNoColumn && edits >= name.size()) alike = kNoColumn;
  }
  if (alike != kNoColumn && edits == 0) {
    hint += "; " + quoteForDiagnostic(header.names[alike]) + " differs from " +
            quoteForDiagnostic(name) + " only in case: " + optionWith(option, header.names[alike]);
  } else if (alike != kNoColumn) {
    hint += "; " + quoteForDiagnostic(header.names[alike]) + " is " +
            (edits == 1 ? "one edit" : "two edits") + " from " + quoteForDiagnostic(name) + ": " +
            optionWith(option, header.names[alike]);
  } else {
    hint += " (names are matched exactly, case included)";
  }
  notices.hint(hint);
  throw FatalDiagnostic("TB-02", "no column " + quoteForDiagnostic(name) + " in the header" +
                                     onInputLine(header.line));
}

}  // namespace

std::size_t findColumn(const Header& header, std::string_view option, std::string_view name,
                       const Notices& notices) {
  for (std::size_t column = 0; column < header.names.size(); ++column) {
    if (header.names[column] == name) return column;
  }
  failNoColumn(header, option, name, notices);
}

namespace {

// The columns a --drop value names: itself when a column is so named, else
// each name between its commas.
std::vector<std::size_t> droppedColumns(const Header& header, std::string_view value,
                                        const Notices& notices) {
  for (std::size_t column = 0; column < header.names.size(); ++column) {
    if (header.names[column] == value) return {column};
  }
  std::vector<std::size_t> columns;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(',', start);
    const std::string_view name = value.substr(start, comma - start);
    columns.push_back(findColumn(header, "--drop", name, notices));
    if (comma == std::string_view::npos) return columns;
    start = comma + 1;
  }
}

}  // namespace

// A column named twice, as the id and as one to drop, is a table of the
// wrong shape for those options.
Columns assignColumns(const Header& header, const TableOptions& options, const Notices& notices) {
  const std::size_t count = header.names.size();
  Columns columns;
  columns.roles = GrowingArray<Role>(count, Role::kData);
  columns.id = options.idColumn ? findColumn(header, "--id", *options.idColumn, notices) : 0;
  // R's write.csv names its row names column "": beside another id it is
  // left out, and the columns after it are read as usual.
  if (columns.id != 0 && header.names[0].empty()) columns.roles[0] = Role::kLeftOut;
  columns.roles[columns.id] = Role::kId;
  if (options.groupColumn && !options.transposed) {
    columns.group = findColumn(header, "--group", *options.groupColumn, notices);
    columns.roles[columns.group] = Role::kGroup;
  }
  // QIIME writes an observation's taxonomy in a last column of its own.
  const std::size_t last = count - 1;
  if (options.qiimeLayout && count > 1 && last != columns.id && header.names[last] == "taxonomy") {
    columns.roles[last] = Role::kLeftOut;
  }
  for (const std::string& value : options.dropColumns) {
    for (const std::size_t column : droppedColumns(header, value, notices)) {
      // Rows without names are numbered; species rows are named by it.
      if (columns.roles[column] == Role::kId && !options.transposed) {
        columns.roles[column] = Role::kLeftOut;
        columns.id = kNoColumn;
        continue;
      }
      if (columns.roles[column] == Role::kId || columns.roles[column] == Role::kGroup) {
        throw FatalDiagnostic("TB-02", "column " + quoteForDiagnostic(header.names[column]) +
                                           " cannot be dropped: it is the " +
                                           (columns.roles[column] == Role::kId ? "id" : "group") +
                                           " column" + onInputLine(header.line));
      }
      columns.roles[column] = Role::kLeftOut;
    }
  }
  for (std::size_t column = 0; column < count; ++column) {
    if (columns.roles[column] == Role::kData) ++columns.data;
  }
  return columns;
}

namespace {

// "columns 3, 7 and 9", "column 4", the first few of `numbers` (from 1).
std::string columnList(const std::vector<std::size_t>& numbers, std::size_t total) {
  std::string text = total == 1 ? "column " : "columns ";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += i + 1 == numbers.size() && total == numbers.size() ? " and " : ", ";
    text += std::to_string(numbers[i] + 1);
  }
  if (total > numbers.size()) text += " and " + std::to_string(total - numbers.size()) + " more";
  return text;
}

}  // namespace

// Each column still counts as a species of its own. Duplicates are found
// among 32-bit hashes first, so that the check costs 4 bytes a column while
// it runs.
void checkSpeciesNames(const Header& header, const Columns& columns, const Notices& notices) {
  const HeaderNames& names = header.names;
  std::vector<std::size_t> unnamed;
  std::size_t unnamedCount = 0;
  GrowingArray<std::uint32_t> hashes;
  hashes.reserve(columns.data);
  const auto hashOf = [](std::string_view name) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(name));
  };
  for (std::size_t column = 0; column < names.size(); ++column) {
    if (columns.roles[column] != Role::kData) continue;
    if (names[column].empty()) {
      if (unnamed.size() < kListedNames) unnamed.push_back(column);
      ++unnamedCount;
      continue;
    }
    hashes.push_back(hashOf(names[column]));
  }
  if (unnamedCount > 0) {
    notices.warn(header.line, "the header names no species in " +
                                  columnList(unnamed, unnamedCount) +
                                  "; each such column counts as a species all the same");
  }
  std::sort(hashes.data(), hashes.data() + hashes.size());
  std::vector<std::uint32_t> repeated;
  for (std::size_t i = 1; i < hashes.size(); ++i) {
    if (hashes[i] == hashes[i - 1] && (repeated.empty() || repeated.back() != hashes[i])) {
      repeated.push_back(hashes[i]);
    }
  }
  if (repeated.empty()) return;
  hashes = GrowingArray<std::uint32_t>();
  // The few columns whose hash repeats, by name, in order.
  std::vector<std::pair<std::string_view, std::vector<std::size_t>>> byName;
  std::unordered_map<std::string_view, std::size_t> indexOfName;
  for (std::size_t column = 0; column < names.size(); ++column) {
    if (columns.roles[column] != Role::kData || names[column].empty()) continue;
    if (!std::binary_search(repeated.begin(), repeated.end(), hashOf(names[column]))) continue;
    const auto [found, added] = indexOfName.emplace(names[column], byName.size());
    if (added) byName.emplace_back(names[column], std::vector<std::size_t>{});
    byName[found->second].second.push_back(column);
  }
  for (const auto& [name, named] : byName) {
    if (named.size() < 2) continue;
    const std::vector<std::size_t> shown(
        named.begin(),
        named.begin() + static_cast<std::ptrdiff_t>(std::min(named.size(), kListedNames)));
    notices.warn(header.line, "species " + quoteForDiagnostic(name) + " names " +
                                  columnList(shown, named.size()) +
                                  "; each counts as a species of its own");
  }
}

}  // namespace jkspecies
