/*
 * Checks how LineReader cuts a stream of bytes into lines and how it fills fixed-length titles.
 * The splitting table is run with several read sizes through readAllLines, since the result must
 * not depend on where a read happens to end. Further tests cover line numbers, the mark on lines
 * that were cut, the end of input and a source that fails. Input ends either where the source has
 * no more bytes or at a 0x1A byte.
 */
#include "console_io/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

// Collects lines until readLine returns null, which marks the end of input; an empty line is not
// null and is collected as an empty string.
std::vector<std::string> readAllLines(const std::string& input, std::size_t chunkSize = 4096) {
  MemorySource source(input, chunkSize);
  LineReader reader(source);
  std::vector<std::string> lines;
  while (const InputLine* line = reader.readLine()) lines.emplace_back(line->text());
  return lines;
}

struct LinesCase {
  // Becomes the text GoogleTest prints for the row, by way of PrintTo.
  std::string name;
  std::string input;
  std::vector<std::string> lines;
};

void PrintTo(const LinesCase& c, std::ostream* out) { *out << c.name; }

class LineSplittingTest : public testing::TestWithParam<LinesCase> {};

// Enough lines, some longer than the cut, that reads of 4096 bytes end inside
// lines, inside a carriage return and line feed, and inside a cut line.
LinesCase manyLines() {
  LinesCase c{"ManyLinesOverSeveralReads", "", {}};
  for (int i = 0; i < 700; ++i) {
    std::string line = "line " + std::to_string(i);
    if (i % 97 == 5) line += std::string(1500 + static_cast<std::size_t>(i), 'x');
    c.input += line + (i % 3 == 0 ? "\r\n" : "\n");
    // The line end is left out and the text cut as the reader should cut it; substr returns a
    // shorter line whole.
    c.lines.push_back(line.substr(0, 1024));
  }
  return c;
}

// Lines of every length up to a few words, of the bytes that differ from a
// line feed in one bit (0x8A only in the high one), so that a line feed is
// found at every place in a word and no other byte is taken for one.
LinesCase linesOfEveryLength() {
  LinesCase c{"LinesOfEveryLengthOfBytesNearALineFeed", "", {}};
  const std::string nearLineFeeds = "\x8A\x0B\x08\x0E\x02\x1A";
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string line;
    // The index stays below 5, which keeps the final 0x1A of the string out of the lines; it would
    // end the input there. Adding the length shifts the pattern from line to line: length 3 takes
    // indexes 3, 4 and 0, that is 0x0E, 0x02 and 0x8A.
    for (std::size_t i = 0; i < length; ++i) line += nearLineFeeds[(length + i) % 5];
    c.input += line + "\n";
    c.lines.push_back(line);
  }
  return c;
}

TEST_P(LineSplittingTest, SplitsTheSameWhateverTheReadSize) {
  const LinesCase& c = GetParam();
  // Reads of one byte separate each carriage return from its line feed, and the sizes 7, 8 and 9
  // let reads end just before, at and just after eight bytes.
  for (const std::size_t chunk :
       {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{8},
        std::size_t{9}, std::size_t{4096}, std::size_t{1} << 20}) {
    EXPECT_EQ(readAllLines(c.input, chunk), c.lines) << "reads of " << chunk << " bytes";
  }
}

// A carriage return is dropped only directly before a line feed, and only one of them, so "A\r" at
// the end of input keeps it. Text before a 0x1A still forms a line, but a 0x1A at the start of a
// line adds none. The rest of a cut line is skipped up to its line feed, so "B" comes next and not
// the surplus. Literals are split after \x1A because a following A, B or C would be read as part
// of the escape.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineSplittingTest,
    testing::Values(
        LinesCase{"Empty", "", {}}, LinesCase{"OneLine", "ABC\n", {"ABC"}},
        LinesCase{"LastLineWithoutLineFeed", "A\nB", {"A", "B"}},
        LinesCase{"EmptyLines", "\n\n", {"", ""}},
        LinesCase{"CarriageReturnLineFeedDropped", "A\r\nB\r\n", {"A", "B"}},
        LinesCase{"OnlyTheLastCarriageReturnDropped", "AB\r\r\n", {"AB\r"}},
        LinesCase{"CarriageReturnAloneIsText", "A\rB\n", {"A\rB"}},
        LinesCase{"CarriageReturnAtEndOfInputIsText", "A\r", {"A\r"}},
        LinesCase{"EndMarkerFirst",
                  "\x1A"
                  "ABC\n",
                  {}},
        LinesCase{"EndMarkerInside",
                  "AB\x1A"
                  "C\nD\n",
                  {"AB"}},
        LinesCase{"EndMarkerAtLineStart",
                  "A\n\x1A"
                  "B\n",
                  {"A"}},
        LinesCase{"EndMarkerAtEnd", "A\x1A", {"A"}},
        LinesCase{"EndMarkerAfterCarriageReturn", "A\r\x1A\n", {"A\r"}},
        LinesCase{"OtherBytesAsTheyCome",
                  std::string("\0\t\x7F\xFF\n", 5),
                  {std::string("\0\t\x7F\xFF", 4)}},
        LinesCase{"CutAt1024", std::string(1500, 'x') + "\nB\n", {std::string(1024, 'x'), "B"}},
        LinesCase{"Exactly1024WithCarriageReturn",
                  std::string(1024, 'x') + "\r\nB\n",
                  {std::string(1024, 'x'), "B"}},
        LinesCase{"Exactly1025WithCarriageReturnIsCut",
                  std::string(1025, 'x') + "\r\nB\n",
                  {std::string(1024, 'x'), "B"}},
        manyLines(), linesOfEveryLength()));

TEST(LineReaderTest, NotesLineNumbersAndCuts) {
  // The three lines sit around the limit: 1024 characters fit, 1025 are cut, and 1024 followed by
  // a carriage return fit because the dropped byte does not count.
  MemorySource source(std::string(1024, 'a') + "\n" + std::string(1025, 'b') + "\n" +
                      std::string(1024, 'c') + "\r\n");
  LineReader reader(source);
  // Before the first read the number is 0, so the first line gets number 1.
  EXPECT_EQ(reader.lineNumber(), 0);
  const std::vector<bool> expectedCuts = {false, true, false};
  for (std::int64_t number = 1; number <= 3; ++number) {
    const InputLine* line = reader.readLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->number, number);
    // A cut line has the same length as one that fits exactly, so only the truncated mark tells
    // them apart.
    EXPECT_EQ(line->length, kRecordCapacity);
    EXPECT_EQ(line->truncated, expectedCuts[static_cast<std::size_t>(number - 1)]);
  }
  // The line feed that ends the third line does not open an empty fourth one.
  EXPECT_EQ(reader.readLine(), nullptr);
}

struct TitleCase {
  std::string name;
  std::string input;
  // Must be written out in full, blanks included, since the whole title is compared.
  std::string title;  // the first kTitleLength characters expected
};

void PrintTo(const TitleCase& c, std::ostream* out) { *out << c.name; }

class ReadTitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(ReadTitleTest, FillsEightyCharacters) {
  const TitleCase& c = GetParam();
  MemorySource source(c.input);
  LineReader reader(source);
  Title title;
  // Filled with a character no row expects, so that the blanks after a short title must have been
  // written by readTitle.
  title.fill('#');
  ASSERT_TRUE(reader.readTitle(title));
  EXPECT_EQ(std::string(title.data(), title.size()), c.title);
}

// Shorter lines are padded with blanks to 80 and longer ones lose their end: 60 a and 40 b leave
// 60 a and 20 b. An empty line is a valid title of 80 blanks, unlike the end of input.
INSTANTIATE_TEST_SUITE_P(
    Titles, ReadTitleTest,
    testing::Values(TitleCase{"Short", "ABC\n", "ABC" + std::string(77, ' ')},
                    TitleCase{"Empty", "\n", std::string(80, ' ')},
                    TitleCase{"Long", std::string(60, 'a') + std::string(40, 'b') + "\n",
                              std::string(60, 'a') + std::string(20, 'b')},
                    TitleCase{"CarriageReturnKept", "AB\r\r\n", "AB\r" + std::string(77, ' ')},
                    TitleCase{"TabsKept", "\tA\t\n", "\tA\t" + std::string(77, ' ')},
                    TitleCase{"AtEndOfInputWithoutLineFeed", "X", "X" + std::string(79, ' ')}));

// Covers both ways of ending, no bytes at all and a 0x1A in first place. The title must still hold
// its 80 marks afterwards, so a caller keeps what it had when false is returned.
TEST(ReadTitleTest, ReportsTheEndOfInputAndLeavesTheTitle) {
  for (const std::string& input : {std::string(""), std::string("\x1A"
                                                                "ABC\n")}) {
    MemorySource source(input);
    LineReader reader(source);
    Title title;
    title.fill('#');
    EXPECT_FALSE(reader.readTitle(title));
    EXPECT_EQ(std::string(title.data(), title.size()), std::string(80, '#'));
  }
}

TEST(LineReaderTest, ReadsNothingMoreOnceTheInputHasEnded) {
  MemorySource source("A\n");
  LineReader reader(source);
  ASSERT_NE(reader.readLine(), nullptr);
  EXPECT_EQ(reader.readLine(), nullptr);
  // Taken after the first null result, so the reads needed to discover the end are not counted. At
  // a terminal, one more read could wait for typing again after the user had ended the input.
  const std::size_t reads = source.readCount();
  EXPECT_EQ(reader.readLine(), nullptr);
  EXPECT_EQ(source.readCount(), reads);
}

// Fails on the first read, before the reader has any bytes.
class FailingSource : public ByteSource {
 public:
  std::size_t read(std::span<char>) override { throw InputError("Input/output error"); }
};

// The reader must turn the source's InputError into a FatalDiagnostic that carries the error's
// text in its sentence.
TEST(LineReaderTest, ReadFailureIsFatal) {
  FailingSource source;
  LineReader reader(source);
  try {
    reader.readLine();
    // Reached only if readLine returns normally. Without it a reader that swallowed the error
    // would pass, as the checks below run only in the handler.
    FAIL() << "expected a diagnostic";
  } catch (const FatalDiagnostic& diagnostic) {
    EXPECT_EQ(diagnostic.tag(), "IO-09");
    EXPECT_EQ(diagnostic.sentence(), "cannot read standard input: Input/output error");
  }
}

}  // namespace
}  // namespace jkspecies
