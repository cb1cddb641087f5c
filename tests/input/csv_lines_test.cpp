// The table reader against libcsv's strict reading, which it replaced: the
// same cells, row ends, line numbers and failures on random tables of every
// shape RFC 4180 allows (and a few it does not), whatever the reads.
#include "input/csv_lines.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/csv_events.h"

namespace jkspecies {
namespace {

// Random tables: cells plain (digits, words, blanks around them, empty) or
// quoted (with doubled quotes, delimiters, CR, LF and CR LF inside), rows
// ended by LF or CR LF (or nothing, last), blank lines between them, at
// times a byte-order mark before the header, and now and then a quote out of
// place or one never closed.
class RandomTables {
 public:
  explicit RandomTables(std::uint32_t seed) : random_(seed) {}

  std::string table(char delimiter) {
    std::string text;
    if (chance(10)) text += "\xEF\xBB\xBF";
    const int rows = pick(0, 12);
    const int width = pick(1, 8);
    for (int row = 0; row < rows; ++row) {
      if (chance(10)) text += chance(2) ? "\n" : "  \r\n";
      const int cells = chance(15) ? pick(1, 9) : width;
      for (int c = 0; c < cells; ++c) {
        if (c > 0) text += delimiter;
        text += cell(delimiter);
      }
      if (row + 1 < rows || chance(2)) text += chance(3) ? "\r\n" : "\n";
    }
    if (!chance(40)) return text;
    const auto at = static_cast<std::size_t>(pick(0, static_cast<int>(text.size())));
    std::string strayQuote(text, 0, at);
    strayQuote += '"';
    strayQuote.append(text, at);
    return strayQuote;
  }

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int oneIn) { return pick(1, oneIn) == 1; }

 private:
  std::string cell(char delimiter) {
    static const char* const kWords[] = {"0", "1", "12", "007", "3.0", "NA", "sp 1", "x", ""};
    if (chance(4)) {
      std::string quoted;
      if (chance(5)) quoted += ' ';
      quoted += '"';
      const int parts = pick(0, 4);
      for (int p = 0; p < parts; ++p) {
        switch (pick(0, 6)) {
          case 0:
            quoted += "\"\"";
            break;
          case 1:
            quoted += delimiter;
            break;
          case 2:
            quoted += "\n";
            break;
          case 3:
            quoted += "\r\n";
            break;
          case 4:
            quoted += " ";
            break;
          default:
            quoted += kWords[pick(0, 8)];
        }
      }
      quoted += '"';
      if (chance(5)) quoted += ' ';
      return quoted;
    }
    std::string plain;
    if (chance(6)) plain += ' ';
    plain += kWords[pick(0, 8)];
    if (chance(6)) plain += chance(2) ? '\t' : ' ';
    // Long runs of one-digit cells, as presence tables have them.
    if (chance(8)) {
      for (int i = pick(20, 80); i > 0; --i) {
        plain += delimiter;
        plain += chance(2) ? '1' : '0';
      }
    }
    return plain;
  }

  std::mt19937 random_;
};

TEST(CsvLinesTest, ReadsRandomTablesAsLibcsvDoes) {
  RandomTables tables(20240611);
  const std::size_t kReadSizes[] = {1, 3, 7, 64, 4096};
  const char kDelimiters[] = {',', ';', '\t'};
  for (int i = 0; i < 10000; ++i) {
    const char delimiter = kDelimiters[tables.pick(0, 2)];
    const std::string table = tables.table(delimiter);
    const std::optional<char> forced =
        tables.chance(4) ? std::optional<char>(delimiter) : std::nullopt;
    const std::size_t readSize = kReadSizes[tables.pick(0, 4)];
    const CsvEvents expected = readWithLibcsv(table, forced, readSize);
    const CsvEvents read = readWithCsvLines(table, forced, readSize);
    ASSERT_EQ(firstDifference(read, expected), "") << "table " << i << ":\n" << table;
    // Other reads, and the feed stopped at row ends, change nothing.
    const CsvEvents again = readWithCsvLines(table, forced, kReadSizes[tables.pick(0, 4)],
                                             static_cast<std::size_t>(tables.pick(1, 3)));
    ASSERT_EQ(firstDifference(again, expected), "") << "table " << i << ":\n" << table;
  }
}

struct EdgeCase {
  std::string name;
  std::string table;
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class CsvLinesEdgeTest : public testing::TestWithParam<EdgeCase> {};

TEST_P(CsvLinesEdgeTest, ReadsAsLibcsvDoes) {
  const EdgeCase& c = GetParam();
  for (const std::size_t readSize : {std::size_t{1}, std::size_t{5}, std::size_t{1} << 18}) {
    const CsvEvents expected = readWithLibcsv(c.table, std::nullopt, readSize);
    EXPECT_EQ(firstDifference(readWithCsvLines(c.table, std::nullopt, readSize), expected), "")
        << "reads of " << readSize;
  }
}

const std::size_t kMebibyte = CsvLines::kMaxCellLength;

// The parts one after another.
std::string joined(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& part : parts) text += part;
  return text;
}

// A header of 200 columns and 30 rows of one-digit cells, ending in LF and
// CR LF by turns.
std::string presenceTable() {
  std::string table = "s";
  table.append(200, ',');
  table += '\n';
  for (int r = 0; r < 30; ++r) {
    table += 'r';
    table += std::to_string(r);
    for (int i = 0; i < 200; ++i) table += (i + r) % 3 == 0 ? ",1" : ",0";
    table += r % 2 ? "\r\n" : "\n";
  }
  return table;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CsvLinesEdgeTest,
    testing::Values(EdgeCase{"Empty", ""}, EdgeCase{"BlankLinesOnly", "\n  \r\n\t\n"},
                    EdgeCase{"QuotedHeaderWithLineEnds", "\"a\nb\",\"c\r\nd\"\n1,2\n"},
                    EdgeCase{"BlanksAfterAClosingQuote", "a,b\n\"x\"  ,\"y\" \t\n"},
                    EdgeCase{"QuoteAfterBlanksAfterAClosingQuote", "a,b\n\"x\" \"\n"},
                    EdgeCase{"TextAfterAClosingQuote", "a\n\"x\"y\n"},
                    EdgeCase{"QuoteNeverClosed", "a\n\"x\n\n"},
                    EdgeCase{"TabsDelimitSpacesAreBlanks", "a\tb\n 1 \t\t2\t\n"},
                    EdgeCase{"DigitRunsAcrossReadsAndRows", presenceTable()},
                    EdgeCase{"UnquotedCellOfAMebibyte",
                             joined({"a\n", std::string(kMebibyte, '7'), "\n"})},
                    EdgeCase{"UnquotedCellOfAMebibyteAndABlank",
                             joined({"a\n", std::string(kMebibyte, '7'), " \n"})},
                    EdgeCase{"UnquotedCellOfAMebibyteAndOneByte",
                             joined({"a\n1,2\n", std::string(kMebibyte + 1, 'x'), "\n"})},
                    EdgeCase{"QuotedCellOfAMebibyteAndBlanks",
                             joined({"a\n\"", std::string(kMebibyte, 'q'), "\"  \n"})},
                    EdgeCase{"QuotedLineEndsOfAMebibyte",
                             joined({"a\n\"", std::string(kMebibyte - 1, '\n'), "x\"\n"})}));

}  // namespace
}  // namespace jkspecies
