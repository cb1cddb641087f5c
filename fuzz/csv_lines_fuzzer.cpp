// Fuzz target: the table reader against libcsv's strict reading on the same
// bytes. The first byte chooses the delimiter (from the header, or a comma,
// a semicolon or a tab forced), the size of the reads and the rows after
// which the feed stops; the rest is the table. Checks that both readers give
// every cell, row end, line number and failure alike, and that the program's
// reader gives the same with reads of another size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "support/csv_events.h"

namespace {

[[noreturn]] void broken(const std::string& property) {
  std::fprintf(stderr, "property broken: %s\n", property.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view table(reinterpret_cast<const char*>(data + 1), size - 1);
  constexpr char kForced[] = {',', ';', '\t'};
  const std::optional<char> delimiter =
      (choice & 3) == 0 ? std::nullopt : std::optional<char>(kForced[(choice & 3) - 1]);
  const std::size_t readSize = 1 + std::size_t{(choice >> 2) & 15u} * 5;
  const std::size_t stopEvery = std::size_t{choice} >> 6;

  const jkspecies::CsvEvents expected = jkspecies::readWithLibcsv(table, delimiter, readSize);
  const jkspecies::CsvEvents read = jkspecies::readWithCsvLines(table, delimiter, readSize);
  std::string difference = jkspecies::firstDifference(read, expected);
  if (!difference.empty()) broken("the reader differs from libcsv: " + difference);
  const jkspecies::CsvEvents again = jkspecies::readWithCsvLines(table, delimiter, 4096, stopEvery);
  difference = jkspecies::firstDifference(again, expected);
  if (!difference.empty()) broken("reads of 4096 bytes differ: " + difference);
  return 0;
}
