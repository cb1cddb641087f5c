/*
 * Runs a table reader over bytes held in memory and writes what it delivers as a flat list of text
 * events, so that two readers can be compared with == or searched for their first difference. Both
 * read functions keep one order: start, copy the delimiter and the UTF-16 mark, feed until it
 * returns false, then add a closing event. A FatalDiagnostic becomes that closing event, so
 * failures are compared too. Cells reach the list through Recorder for CsvLines, and through C
 * callbacks for libcsv.
 */
#include "support/csv_events.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "console_io/fatal_diagnostic.h"
#include "input/csv_lines.h"
#include "support/libcsv_lines.h"
#include "support/memory_streams.h"

namespace jkspecies {

namespace {

std::string cellEvent(std::int64_t line, std::string_view text) {
  return "cell " + std::to_string(line) + " " + std::string(text);
}

std::string rowEvent(std::int64_t line) { return "row " + std::to_string(line); }

// Takes the runs too, cell by cell, so that the reader's paths for them are
// compared as well.
class Recorder {
 public:
  Recorder(CsvLines& lines, CsvEvents& events, std::size_t stopEvery)
      : lines_(lines), events_(events), stopEvery_(stopEvery) {}

  void cell(std::string_view text) {
    events_.events.push_back(cellEvent(lines_.lineNumber(), text));
  }
  // Cells said to hold digits alone are checked to.
  void plainCells(const char* text, std::span<const std::uint32_t> ends, bool digitsOnly) {
    // ends[i] is the offset just past cell i, and the next cell starts one byte later, after the
    // separator. For "12,7,0" with ends 2, 4, 6 the cells are [0,2), [3,4) and [5,6).
    for (std::size_t i = 0, from = 0; i < ends.size(); from = ends[i++] + 1) {
      const std::string_view cellText(text + from, ends[i] - from);
      // The extra event has no counterpart in the libcsv log, so a wrong digitsOnly shows up as a
      // difference. An empty cell passes.
      if (digitsOnly && cellText.find_first_not_of("0123456789") != std::string_view::npos) {
        events_.events.push_back("not digits alone: " + std::string(cellText));
      }
      cell(cellText);
    }
  }
  // Every other run of lone 0s is refused, so that it comes again as plain
  // cells.
  bool sparseDigitCells(const char* text, std::size_t count, std::span<const DigitCell> others) {
    // Runs 1, 3, 5 are taken and 2, 4, 6 refused. The refusal has to come before anything is
    // recorded, or the cells would be logged twice.
    if (++sparseRuns_ % 2 == 0) return false;
    std::size_t next = 0;
    for (std::size_t i = 0; i < count; ++i) {
      // Merges the listed cells into the zeros, which needs `others` in ascending index order: a
      // count of 4 with "15" at index 2 gives 0, 0, 15, 0. An entry out of order is not matched,
      // and `next` then stays short of the end.
      if (next < others.size() && others[next].index == i) {
        cell(std::string_view(text + others[next].from, others[next].to - others[next].from));
        ++next;
      } else {
        cell("0");
      }
    }
    if (next != others.size()) events_.events.push_back("cells listed out of order");
    return true;
  }
  void digitCells(const char* digits, std::size_t count, std::uint64_t nonzero) {
    std::uint64_t expected = 0;
    for (std::size_t i = 0; i < count; ++i) {
      cell(std::string_view(digits + 2 * i, 1));
      // Digits stand at even offsets, and bit 2*i marks cell i as not 0: "0,3,0,1" sets bits 2 and
      // 6, which is 68. The shift is defined for at most 32 cells.
      if (digits[2 * i] != '0') expected |= std::uint64_t{1} << (2 * i);
    }
    if (nonzero != expected) events_.events.push_back("the cells not 0 marked wrongly");
  }
  bool rowEnd() {
    events_.events.push_back(rowEvent(lines_.lineNumber()));
    // Zero is tested first, which also avoids a remainder by zero. With stopEvery 2, rows 2, 4, 6
    // return false.
    return stopEvery_ == 0 || ++rows_ % stopEvery_ != 0;
  }

 private:
  CsvLines& lines_;
  CsvEvents& events_;
  std::size_t stopEvery_;
  std::size_t rows_ = 0;
  std::size_t sparseRuns_ = 0;
};

struct LibcsvContext {
  LibcsvLines* lines;
  CsvEvents* events;
};

void onLibcsvCell(void* text, std::size_t length, void* context) {
  auto& c = *static_cast<LibcsvContext*>(context);
  c.events->events.push_back(
      cellEvent(c.lines->lineNumber(), std::string_view(static_cast<const char*>(text), length)));
}

// The terminator is ignored, so the log does not depend on which character ended the row.
void onLibcsvRow(int /*terminator*/, void* context) {
  auto& c = *static_cast<LibcsvContext*>(context);
  c.events->events.push_back(rowEvent(c.lines->lineNumber()));
}

std::string failureEvent(const FatalDiagnostic& failure) {
  return "failure " + failure.tag() + " " + failure.sentence();
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const CsvEvents& events) {
  // Printed as a number so that a tab is visible, as 9; it is 0 if start() failed before the
  // delimiter was copied.
  out << "delimiter " << static_cast<int>(events.delimiter) << (events.utf16Mark ? ", UTF-16" : "")
      << "\n";
  for (const std::string& event : events.events) out << "  " << event << "\n";
  return out;
}

std::string firstDifference(const CsvEvents& a, const CsvEvents& b) {
  if (a.delimiter != b.delimiter) return "delimiters differ";
  if (a.utf16Mark != b.utf16Mark) return "UTF-16 marks differ";
  // The shared part is compared first, so a differing event is reported in preference to a mere
  // difference in count.
  const std::size_t common = std::min(a.events.size(), b.events.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a.events[i] != b.events[i]) {
      return "event " + std::to_string(i) + ": \"" + a.events[i] + "\" against \"" + b.events[i] +
             "\"";
    }
  }
  if (a.events.size() != b.events.size()) {
    return "events " + std::to_string(a.events.size()) + " against " +
           std::to_string(b.events.size());
  }
  return "";
}

CsvEvents readWithLibcsv(std::string_view bytes, std::optional<char> delimiter,
                         std::size_t readSize) {
  MemorySource source(bytes, readSize);
  LibcsvLines lines(source, delimiter);
  CsvEvents events;
  LibcsvContext context{&lines, &events};
  try {
    lines.start();
    events.delimiter = lines.delimiter();
    events.utf16Mark = lines.beganWithUtf16Mark();
    while (lines.feed(&onLibcsvCell, &onLibcsvRow, &context)) {
    }
    events.events.push_back("end " + std::to_string(lines.lineNumber()));
  } catch (const FatalDiagnostic& failure) {
    events.events.push_back(failureEvent(failure));
  }
  return events;
}

CsvEvents readWithCsvLines(std::string_view bytes, std::optional<char> delimiter,
                           std::size_t readSize, std::size_t stopEvery) {
  MemorySource source(bytes, readSize);
  CsvLines lines(source, delimiter);
  CsvEvents events;
  Recorder recorder(lines, events, stopEvery);
  try {
    lines.start();
    events.delimiter = lines.delimiter();
    events.utf16Mark = lines.beganWithUtf16Mark();
    while (lines.feed(recorder)) {
    }
    events.events.push_back("end " + std::to_string(lines.lineNumber()));
  } catch (const FatalDiagnostic& failure) {
    // Events logged before the failure stay, so both readers must also agree on how far they got.
    events.events.push_back(failureEvent(failure));
  }
  return events;
}

}  // namespace jkspecies
