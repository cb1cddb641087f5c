// The header of a table and what each of its columns holds by the options
// (the id, the group, the columns dropped, R's row names, the species), with
// the warnings of species names (none, or repeated) and the hints of a named
// column that is not there. The header costs its text and 9 bytes a column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "input/growing_array.h"
#include "input/table_source.h"
#include "input/warnings.h"

namespace jkspecies {

inline constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

// The warnings and hints of one table, naming its input.
class Notices {
 public:
  Notices(Warnings* warnings, std::string input) : warnings_(warnings), input_(std::move(input)) {}

  void warn(std::optional<std::int64_t> line, const std::string& text) const {
    if (warnings_ != nullptr) warnings_->warnOfInput(input_, line, text);
  }
  void hint(const std::string& text) const {
    if (warnings_ != nullptr) warnings_->hint(text);
  }

 private:
  Warnings* warnings_;
  std::string input_;
};

// The header's cells: their text in one block and where each ends, 8 bytes a
// column beyond the text.
class HeaderNames {
 public:
  void add(std::string_view name) {
    text_.append(name.data(), name.size());
    ends_.push_back(text_.size());
  }
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t column) const {
    const std::uint64_t start = column == 0 ? 0 : ends_[column - 1];
    return {text_.data() + start, static_cast<std::size_t>(ends_[column] - start)};
  }
  void shrinkToFit() {
    text_.shrinkToFit();
    ends_.shrinkToFit();
  }

 private:
  GrowingArray<char> text_;
  GrowingArray<std::uint64_t> ends_;
};

struct Header {
  HeaderNames names;
  std::int64_t line = 0;  // where the header row ends
};

// What a column of the header holds.
enum class Role : std::uint8_t {
  kData,     // a species; with --transpose a sample or site
  kId,       // the rows' names
  kGroup,    // the rows' data sets
  kLeftOut,  // dropped, or R's row names beside another id column
};

struct Columns {
  GrowingArray<Role> roles;  // by column
  std::size_t id = 0;        // kNoColumn where --drop names it: the rows are numbered
  std::size_t group = kNoColumn;
  std::size_t data = 0;  // how many columns hold data
};

// What each column holds, by `options`. A column named that is not there,
// and a dropped group column (or, transposed, id column), throw
// FatalDiagnostic "TB-02" (after a hint that lists the header's columns); a
// dropped id column otherwise leaves the id kNoColumn.
Columns assignColumns(const Header& header, const TableOptions& options, const Notices& notices);

// The first column named `name`, which `option` gave. A column that is not
// there throws FatalDiagnostic "TB-02" (after a hint that lists the
// header's columns and names the one that differs only in case, or else the
// nearest within two edits, case aside).
std::size_t findColumn(const Header& header, std::string_view option, std::string_view name,
                       const Notices& notices);

// Warns of species columns without a name, and of names that several species
// columns have.
void checkSpeciesNames(const Header& header, const Columns& columns, const Notices& notices);

// `--option=NAME` as a shell takes it: quoted where the name holds more than
// letters, digits and a few marks, escaped where it holds more than printable
// ASCII.
std::string optionWith(std::string_view option, std::string_view name);

}  // namespace jkspecies
